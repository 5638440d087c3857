// TXLOD answer sets and input files for tests.
//
//   support::TxlodSetup s;                                   // OTYPE 1, space delimited
//   s.entries = {{kCol, 1}, {kRow, 2}, {kLev, 3}, {1, 4}};   // label, input column
//   support::write_answer_set("TXLOD.ANS", {s.record()});
//   support::write_text("IN.TXT", {"1 1 1 2.5", "2 1 1 3.5"});
//
// Entries beyond the list are unused (label -9, column 0); NMODELS is the
// number of entries less 3 (at least 0).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/txlod/txlod_answers.hpp"

namespace support {

struct TxlodEntry {
    int label = -9;     // 1.. grade label, 0 rock, -3 -2 -1 coordinates, -6 -5 -4 extents
    int column = 0;     // COLINDEX
    int model = 1;      // model type of a grade label
    float vmiss = -99999.0f;
    int initialize = 0;
    float vint = -999.99f;
    int density = 0;
    int majority = 0;
    int vint_missing = 0;
};

struct TxlodSetup {
    std::string title = "Import test";
    std::string file = "IN.TXT";
    int otype = 1, delimiter = 0;
    std::string format;
    double xoff = 0, yoff = 0, zoff = 0;
    int revlev = 0, revrow = 0, nlevin = 0, nrowin = 0, header = 0;
    std::vector<TxlodEntry> entries;
    float xsub = 0, ysub = 0, zsub = 0;
    int subblocked = 0, volstore = 1, vollabel = 0, volmodel = 1, weighting = 1;
    int nmodels = -1;  // -1: from the entries

    frame::AnswerRecord record() const {
        frame::AnswerRecord r(txlod::txlod_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", title);
        r.set_int("NMODELS", nmodels >= 0 ? nmodels : std::max(0, static_cast<int>(entries.size()) - 3));
        r.set_text("IFILE", file);
        r.set_int("OTYPE", otype);
        r.set_int("DELIMITER", delimiter);
        r.set_text("INPUTFORMAT", format);
        r.set_real8("XOFFSET", xoff), r.set_real8("YOFFSET", yoff), r.set_real8("ZOFFSET", zoff);
        r.set_int("REVLEV", revlev), r.set_int("REVROW", revrow);
        r.set_int("NLEVIN", nlevin), r.set_int("NROWIN", nrowin), r.set_int("HEADERLINE", header);
        for (int i = 1; i <= txlod::kMaxEntries; ++i) {
            const TxlodEntry e = i <= static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(i - 1)]
                                                                       : TxlodEntry{};
            r.set_int("LABEL", e.label, i);
            r.set_int("COLINDEX", e.column, i);
            r.set_int("MODEL", e.model, i);
            r.set_real("VMISS", e.vmiss, i);
            r.set_int("INITIALIZE", e.initialize, i);
            r.set_real("VINT", e.vint, i);
            r.set_int("ISDENSITY", e.density, i);
            r.set_int("MAJORITYCODE", e.majority, i);
            r.set_int("VINTISMISSING", e.vint_missing, i);
        }
        r.set_real("XSUBSIZE", xsub), r.set_real("YSUBSIZE", ysub), r.set_real("ZSUBSIZE", zsub);
        r.set_int("SUBBLOCKED", subblocked), r.set_int("VOLSTORE", volstore);
        r.set_int("VOLLABEL", vollabel), r.set_int("VOLMODEL", volmodel), r.set_int("WEIGHTING", weighting);
        return r;
    }
};

// A text file of these lines, each ended by CR LF (or LF).
inline void write_text(const std::filesystem::path& file, const std::vector<std::string>& lines, bool crlf = true) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& l : lines) out << l << (crlf ? "\r\n" : "\n");
}

}  // namespace support
