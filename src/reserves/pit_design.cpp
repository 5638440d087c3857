/*
 * Turns the current record of the pit-design file into a typed object. One static table gives each
 * field its name, type and byte offset; read_pit_design uses its length to open the file, follows
 * the pointer in record 1 and hands the bytes to PitDesign. The accessors then look fields up by
 * name at each call, choosing between the scalar fields of process 1 and the arrays of the others.
 * counts condenses the record into the dimensions of the reserve tables.
 */
#include "reserves/pit_design.hpp"

#include <algorithm>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"

namespace reserves {

namespace ans = frame::ans;

// The fields lie end to end from byte 4: each offset is the one before plus that field's size, up
// to ILOWCUT_PROC at 8400, whose 16 bytes end at the record length 8416. The offsets are literals
// while several array sizes are constants, so changing such a constant means moving every later
// offset and the length. The table is built once, on the first call, and its address serves as its
// identity in the PitDesign constructor.
const frame::AnswerTable& pit_design_answers() {
    static const frame::AnswerTable t{"KVR", kPitDesignRecordLength, {
        ans::text("TITLE", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("NMINS", 72).no_batch(),
        ans::integer("IGRD", 76).array(kMaxGradeItems).no_batch(),
        ans::integer("IBASE", 108).no_batch(),
        ans::integer("NCUTS", 112).no_batch(),
        ans::real("CUTOFF", 116).array(kMaxCutoffs).no_batch(),
        ans::integer("IORECUT", 196).no_batch(),
        ans::integer("ILOWCUT", 200).no_batch(),
        ans::logical("ITHOU", 204),
        ans::real("DENS", 208).array(kMaxRocks).no_batch(),
        ans::text("RES2208", 2208, 6).array(2).no_batch(),
        ans::logical("NODETAIL", 2220),
        ans::logical("RES2224", 2224),
        ans::real("SLPRCK", 2228).array(kMaxRocks + 1).first_index(0).no_batch(),
        ans::real("RES4232", 4232).array(4).no_batch(),
        ans::integer("NRCKS", 4248).no_batch(),
        ans::integer("IRPT", 4252).array(kMaxRocks).no_batch(),
        ans::integer("IDP", 6252).array(kMaxGradeItems).no_batch(),
        ans::text("POLYTITLE", 6284, 64).no_batch(),
        ans::logical("NODETFILE", 6348),
        ans::integer("RES6352", 6352).no_batch(),
        ans::integer("NDEC", 6356).array(kMaxGradeItems).no_batch(),
        ans::integer("VARDENS", 6388).no_batch(),
        ans::integer("IVOID", 6392).no_batch(),
        ans::integer("RES6396", 6396).no_batch(),
        ans::integer("DENSLABEL", 6400).no_batch(),
        ans::integer("VOIDLABEL", 6404).no_batch(),
        ans::integer("DENSKIND", 6408).no_batch(),
        ans::integer("VOIDKIND", 6412).no_batch(),
        ans::integer("RES6416", 6416).no_batch(),
        ans::integer("IVOLMODE", 6420).no_batch(),
        ans::integer("IOREIND", 6424).no_batch(),
        ans::integer("OREINDLABEL", 6428).no_batch(),
        ans::integer("OREINDKIND", 6432).no_batch(),
        ans::text("RES6436", 6436, 988).no_batch(),
        ans::integer("PROCLABEL", 7424).no_batch(),
        ans::integer("PROCMODEL", 7428).no_batch(),
        ans::integer("IPROCS", 7432).no_batch(),
        ans::integer("NUMPROC", 7436).no_batch(),
        ans::text("PROCNAME", 7440, 32).array(kMaxProcesses).no_batch(),
        // Processes 2..5: subscript 1 is process 2.
        ans::integer("USESEPCAT", 7600).array(4).no_batch(),
        ans::integer("SEPCATMODEL", 7616).array(4).no_batch(),
        ans::integer("SEPCATLABEL", 7632).array(4).no_batch(),
        ans::integer("IGRD_PROC", 7648).array(4, kMaxGradeItems).no_batch(),
        ans::integer("IDP_PROC", 7776).array(4, kMaxGradeItems).no_batch(),
        ans::integer("NDEC_PROC", 7904).array(4, kMaxGradeItems).no_batch(),
        ans::real("CUTOFF_PROC", 8032).array(4, kMaxCutoffs).no_batch(),
        ans::integer("NMINS_PROC", 8352).array(4).no_batch(),
        ans::integer("NCUTS_PROC", 8368).array(4).no_batch(),
        ans::integer("IORECUT_PROC", 8384).array(4).no_batch(),
        ans::integer("ILOWCUT_PROC", 8400).array(4).no_batch(),
    }};
    return t;
}

int MDX(int kind) {
    switch (kind) {
        case 0: return 3;
        case 1: return 1;
        case 2: return 5;
        case 3: return 6;
        default: return 0;
    }
}

PitDesign::PitDesign(frame::AnswerRecord rec) : rec_(std::move(rec)) {
    // Compares addresses, so a table with equal contents but built elsewhere is refused. It asks
    // rec_, not rec, because rec has been moved from by now. The accessors rely on this check for
    // their field names.
    if (&rec_.table() != &pit_design_answers()) throw std::logic_error("PitDesign of another table");
}

// With IPROCS = 0 a NUMPROC of 3 left in the record is ignored and the answer is 1.
int PitDesign::processes() const { return processes_used() ? rec_.get_int("NUMPROC") : 1; }

// The process number is not compared with processes(): nmins(3) reads NMINS_PROC(2) even when only
// one process is in use, so callers limit p themselves.
int PitDesign::nmins(int p) const { return p == 1 ? rec_.get_int("NMINS") : rec_.get_int("NMINS_PROC", p - 1); }
int PitDesign::ncuts(int p) const { return p == 1 ? rec_.get_int("NCUTS") : rec_.get_int("NCUTS_PROC", p - 1); }
// The process comes first in the two-subscript fields: cutoff(4, 7) reads CUTOFF_PROC(3, 7).
float PitDesign::cutoff(int p, int j) const {
    return p == 1 ? rec_.get_real("CUTOFF", j) : rec_.get_real("CUTOFF_PROC", p - 1, j);
}
int PitDesign::grade_label(int p, int m) const {
    return p == 1 ? rec_.get_int("IGRD", m) : rec_.get_int("IGRD_PROC", p - 1, m);
}
int PitDesign::grade_kind(int p, int m) const {
    return p == 1 ? rec_.get_int("IDP", m) : rec_.get_int("IDP_PROC", p - 1, m);
}
int PitDesign::decimals(int p, int m) const {
    return p == 1 ? rec_.get_int("NDEC", m) : rec_.get_int("NDEC_PROC", p - 1, m);
}
int PitDesign::ore_cut(int p) const {
    return p == 1 ? rec_.get_int("IORECUT") : rec_.get_int("IORECUT_PROC", p - 1);
}
int PitDesign::low_cut(int p) const {
    return p == 1 ? rec_.get_int("ILOWCUT") : rec_.get_int("ILOWCUT_PROC", p - 1);
}
// Takes p unshifted, since PROCNAME has an entry for process 1 as well.
std::string PitDesign::process_name(int p) const { return rec_.get_text("PROCNAME", p); }
// Process 1 has no entry in the SEPCAT fields: p = 1 would ask for subscript 0 here and in the two
// methods below. Only the value 1 means yes, whereas processes_used accepts anything but 0.
bool PitDesign::own_category(int p) const { return rec_.get_int("USESEPCAT", p - 1) == 1; }
int PitDesign::category_model(int p) const { return rec_.get_int("SEPCATMODEL", p - 1); }
int PitDesign::category_label(int p) const { return rec_.get_int("SEPCATLABEL", p - 1); }

// Item counts of 2, 4, 3 and cut-off counts of 5, 3, 6 over three processes give NMINSMAX 4 and
// NCUTSMAX 6. The two maxima may come from different processes, so a table of this shape has
// places that a smaller process does not fill. With one process in use the loop does not run and
// the values of process 1 stand.
ReserveCounts PitDesign::counts() const {
    ReserveCounts c;
    c.NUMPROC = processes();
    c.NMINSMAX = nmins(1);
    c.NCUTSMAX = ncuts(1);
    for (int p = 2; p <= c.NUMPROC; ++p) {
        c.NMINSMAX = std::max(c.NMINSMAX, nmins(p));
        c.NCUTSMAX = std::max(c.NCUTSMAX, ncuts(p));
    }
    c.VARDENS = VARDENS();
    c.NRCKS = NRCKS();
    return c;
}

std::optional<PitDesign> read_pit_design(int channel) {
    const frame::AnswerTable& table = pit_design_answers();
    auto& ch = fortio::channels();
    if (!fortio::find_existing(kPitDesignFile)) return std::nullopt;
    try {
        ch.open_direct(channel, kPitDesignFile, fortio::Status::Old, table.record_length());
    } catch (const fortio::FileError&) {
        return std::nullopt;
    }
    auto& f = ch.direct(channel);
    frame::AnswerRecord rec(table);
    // Record 1 serves twice, as the holder of the pointer and as a possible parameter set. A
    // pointer of 1 means the bytes just read are the wanted ones; a pointer of 3 has record 3 read
    // over them, which is why n is taken out first.
    f.read_or_throw(1, rec.bytes());
    const std::int32_t n = rec.pointer();
    if (n != 1) {
        // Catches zero and negative pointers; one beyond the end of the file is left to the read
        // below.
        if (n < 1) throw fortio::FileError(f.path(), "no pit-design record " + std::to_string(n));
        f.read_or_throw(n, rec.bytes());
    }
    ch.close(channel);
    return PitDesign(std::move(rec));
}

}  // namespace reserves
