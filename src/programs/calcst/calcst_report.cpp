/*
 * Turns a run's answers, test values and tallies into the text lines of the report. The
 * constructor settles the input count and the label descriptions once, and the listing, the test
 * blocks and the statistics table all reuse them, so an input carries the same description
 * throughout. Most lines are built either from a format parsed once and shared, or as
 * list-directed text with a leading blank, and RunReport sends them through one private writer to
 * its channel. The class holds no running state: each section depends on the answers and its
 * arguments, so the order of the report is the order of the caller's calls.
 */
#include "programs/calcst/calcst_report.hpp"

#include <algorithm>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"

namespace calcst {

using fortio::Format;
using fortio::pad;
using fortio::rtrim;
using fortio::trim;

namespace {

// A list-directed line of text: one blank, then the text.
std::string listed(std::string_view text) { return fortio::FreeLine().text(text).str(); }

// Indent for titles and category names. It is added after trimming, since trimming the joined text
// could take the indent away.
const std::string kFive(5, ' ');

// The model window, rows first, then columns, then levels, each minimum
// before its maximum: the indices alone in a rotated project, with the edge
// coordinate in an unrotated one.
enum class Axis { Row, Column, Level };
// One printed line of the window: the answer that holds the index, the axis that picks cell size
// and origin, and the side of the cell whose edge is shown.
struct WindowLine {
    const char* answer;
    Axis axis;
    bool maximum;
    const char* rotated;    // format with the index
    const char* unrotated;  // format with the index and the coordinate
};
constexpr std::array<WindowLine, 6> kWindow{{
    {"IR1", Axis::Row, false, "(1X,'   Minimum Row = ',I4)", "(1X,'   Minimum Row/Northing =',I4,1X,F15.3)"},
    {"IR2", Axis::Row, true, "(1X,'   Maximum Row = ',I4)", "(1X,'   Maximum Row/Northing =',I4,1X,F15.3)"},
    {"IC1", Axis::Column, false, "(1X,'Minimum Column = ',I4)", "(1X,' Minimum Column/Easting =',I4,1X,F15.3)"},
    {"IC2", Axis::Column, true, "(1X,'Maximum Column = ',I4)", "(1X,' Maximum Column/Easting =',I4,1X,F15.3)"},
    {"IL1", Axis::Level, false, "(1X,' Minimum Level = ',I4)", "(1X,'Minimum Level/Elevation =',I4,1X,F15.3)"},
    {"IL2", Axis::Level, true, "(1X,' Maximum Level = ',I4)", "(1X,'Maximum Level/Elevation =',I4,1X,F15.3)"},
}};

// The report's formats, each parsed once.
struct Formats {
    Format rock_codes{"(5X,10I5)"};
    Format category_value{"(A,' (',A,')')"};
    Format input_formula{"(2X,A30,A6,' : ',A)"};
    Format input_name{"(2X,A30,A6)"};
    Format missing_set{"(2X,A,F15.5,A)"};
    Format intermediate{"(2X,A6,' : ',A)"};
    Format final_name{"(2X,A,A)"};
    Format final_formula{"(11X,A)"};
    Format out_miss{"(/,A,F15.5)"};
    Format test_head{"(/,A,/)"};
    Format test_set{"(/,A,I1)"};
    Format test_input{"(A,I1,1X,A30,':',F15.5)"};
    Format test_result{"('RESULT: ',F15.5)"};
    Format statistics{"(1X,A30,2I10,3F15.3)"};
    Format nonfinite{"(A,I10)"};
};

// Built on the first call and kept for the rest of the program, so no format is parsed during
// static initialization.
const Formats& fmt() {
    static const Formats f;
    return f;
}

// Spaced by hand to match the statistics format: one blank and 30 characters of label, two columns
// of 10, then three of 15. The headings therefore end at columns 41, 51, 66, 81 and 96; a change
// of width there has to be made in both headers too.
constexpr const char* kInputHeader =
    "    Input Label                  #Missing    #Valid        Minimum        Maximum        Average";
constexpr const char* kOutputHeader =
    "   Output Label                  #Missing    #Valid        Minimum        Maximum        Average";

// MODLABEL writes into the text it is handed, so the buffer starts as 30 blanks. The result is
// kept at 30 characters for the A30 fields of the listing, test and statistics lines.
std::string description(int type, int label, int sub) {
    std::string text(30, ' ');
    frame::MODLABEL(type, label, sub, "Rock  ", text);
    return pad(text, 30);
}

// With no valid value the three figures print as -1, which avoids a division by zero and keeps the
// tally's starting bounds of 1.0e11 and -1.0e11 off the page. Otherwise the average is the sum
// over the valid count alone: a sum of 7.5 from 3 valid and 2 missing values gives 2.5.
std::string statistics_line(const std::string& desc, const Tally& t) {
    double lo = -1.0, hi = -1.0, avg = -1.0;
    if (t.valid > 0) {
        lo = t.min;
        hi = t.max;
        avg = t.sum / static_cast<double>(t.valid);
    }
    return fmt().statistics.line({desc, t.missing, t.valid, lo, hi, avg});
}

}  // namespace

// The input count is held to 0 to 8 because descriptions and statistics slots have nine places,
// with 0 taken by the output. The loops over inputs rely on this bound.
RunReport::RunReport(const store::Project& p, const frame::AnswerRecord& answers, int channel)
    : p_(p), a_(answers), channel_(channel), kind_(kind_of(p.ITYPE)),
      nvars_(std::clamp(answers.get_int("NUMVARS"), 0, 8)) {
    desc_[0] = description(p.ITYPE, a_.get_int("OUTLAB"), a_.get_int("OUTICODE"));
    for (int i = 1; i <= nvars_; ++i)
        desc_[static_cast<std::size_t>(i)] = description(p.ITYPE, a_.get_int("LAB", i), a_.get_int("ICODE", i));
}

void RunReport::line(std::string_view s) const { fortio::channels().text(channel_).write_line(s); }

void RunReport::kind_line() const { line(listed(kind_text(kind_))); }

// Any nonzero rotation selects the index-only lines, as a row or column edge then has no single
// northing or easting.
void RunReport::model_window() const {
    line("");
    line(" Manipulations are limited to values falling within the following model limits:");
    const bool rotated = p_.rotation != 0.0f;
    for (const WindowLine& w : kWindow) {
        const int index = a_.get_int(w.answer);
        if (rotated) {
            line(Format(w.rotated).line({index}));
            continue;
        }
        // Row values are the default; the two tests below replace size and origin together for
        // columns and levels.
        float size = p_.row_size;
        double origin = p_.origin_north;
        if (w.axis == Axis::Column) size = p_.col_size, origin = p_.origin_east;
        if (w.axis == Axis::Level) size = p_.lev_size, origin = p_.origin_elev;
        // The edge: the product in 4 bytes, the sum in 8.
        const float offset = static_cast<float>(w.maximum ? index : index - 1) * size;
        // Indices count from 1, so a minimum takes the near edge of its cell and a maximum the far
        // edge. With a size of 25 and an origin of 1000, index 3 prints 1050.000 as a minimum and
        // 1075.000 as a maximum.
        line(Format(w.unrotated).line({index, static_cast<double>(offset) + origin}));
    }
}

void RunReport::rock_types() const {
    line("");
    line(" Manipulations are limited to the following rock types:");
    const RockList rocks = rock_list(a_);
    std::vector<fortio::Value> codes(rocks.used().begin(), rocks.used().end());
    // The format holds ten codes a line and starts again for the rest, so 23 codes give lines of
    // 10, 10 and 3.
    for (const std::string& l : fmt().rock_codes.write(codes)) line(l);
}

// Label 0 stands for the rock code itself and has no entry to look up, hence the fixed name. Only
// entries whose USESUB is exactly 1 are listed; a name ORE with code 12 prints as "ORE (12)" after
// the indent.
void RunReport::category() const {
    const int label = a_.get_int("SUBCATLABEL");
    const std::string name =
        label == 0 ? std::string("ROCK") : std::string(trim(store::label_name(label_names(p_, kind_), label)));
    line("");
    line(" Manipulations are limited to data matching category " + name + " values:");
    const int ncat = std::clamp(a_.get_int("NCAT"), 0, 10);
    for (int i = 1; i <= ncat; ++i) {
        if (a_.get_int("USESUB", i) != 1) continue;
        const std::string value(trim(fortio::fmt_i(a_.get_int("SUBROCK", i), 6)));
        line(fmt().category_value.line({kFive + std::string(trim(a_.get_text("NAMESUB", i))), value}));
    }
}

// Each input takes two lines: its description and name, with the formula if one is in use, then
// what happens when its value is missing.
void RunReport::inputs_and_formulas() const {
    line("");
    line(listed("Input Variable Names and Equations:"));
    for (int i = 1; i <= nvars_; ++i) {
        const std::string& desc = input_description(i);
        const std::string name = a_.get_text("VARNAME", i);
        if (a_.get_int("USEVARFORMULA", i) == 1)
            line(fmt().input_formula.line({desc, name, trim(a_.get_text("VARFORMULA", i))}));
        else
            line(fmt().input_name.line({desc, name}));
        if (a_.get_int("CALCMISSING", i) != 0)
            line(fmt().missing_set.line(
                {"(IF MISSING, VALUE IS SET TO ", a_.get_real("VMISS", i), " BEFORE CALCULATION)"}));
        else
            line("  (RESULT IS MISSING IF THIS LABEL IS MISSING)");
    }
    // At zero the whole section is left out, heading included.
    const int nint = std::clamp(a_.get_int("NUMINTVARS"), 0, 2);
    if (nint >= 1) {
        line("");
        line(listed("Intermediate Variable Names and Equations:"));
        for (int j = 1; j <= nint; ++j)
            line(fmt().intermediate.line({a_.get_text("INTVARNAME", j), trim(a_.get_text("INTFORMULA", j))}));
    }
    line("");
    line(listed("Final Equation:"));
    line(fmt().final_name.line({trim(output_description()), " ="}));
    line(fmt().final_formula.line({trim(a_.get_text("MAINFORMULA"))}));
    // The leading slash in the format yields an empty record before the text, so write returns
    // several lines and each is sent separately.
    if (a_.get_int("USEOUTMISS") == 1)
        for (const std::string& l :
             fmt().out_miss.write(std::vector<fortio::Value>{"IF CALULATED RESULT IS MISSING, IT IS SAVED AS ",
                                                            a_.get_real("OUTMISS")}))
            line(l);
}

void RunReport::listing(const ListingSources& sources) const {
    const bool rock_limit = a_.get_int("USEROCKLIMIT") == 1;
    if (a_.get_int("USEMODLIMIT") == 1) model_window();
    if (rock_limit) rock_types();
    // The note needs both answers: an alternate label without the rock limit prints nothing here.
    if (a_.get_int("ALTROCKLABEL") != 0 && rock_limit) {
        line("");
        line("Note: Alternate Rock label used for ROCK: " +
             pad(store::label_name(label_names(p_, kind_), a_.get_int("ALTROCKLABEL")), 64));
    }
    if (a_.get_int("SUBCATEGORY") == 1) category();
    if (a_.get_int("USEPOLYLIMIT") == 1) {
        line("");
        line(" Manipulations are limited to values falling within the following polygon file limit:");
        line(kFive + std::string(trim(sources.polygon_title)));
    }
    if (a_.get_int("KVRPITLIMIT") == 1) {
        line("");
        line(" Manipulations are limited to values falling within the KVR mined out pit shell.");
    }
    if (a_.get_int("USESURFACELIMIT") == 1) {
        // A pit number outside 0 to 99 has no title in the array, so its line shows the indent
        // alone instead of reading past the end.
        auto title = [&](const char* answer) {
            const int pit = a_.get_int(answer);
            const std::string_view t =
                pit >= 0 && pit <= 99 ? std::string_view(sources.surfaces[static_cast<std::size_t>(pit)]) : "";
            return kFive + std::string(trim(t));
        };
        line("");
        line(" Manipulations are limited to data between topo surfaces:");
        line(title("TOPSURFACE"));
        line(title("BOTTOMSURFACE"));
    }
    inputs_and_formulas();
}

void RunReport::component_missing() const {
    line(listed(" *** ERROR: USP Expression Parser DLL not Registered ***"));
}

void RunReport::input_parse_error(int i) const {
    line(fortio::FreeLine(fortio::FreeLine::Numbers::Listed)
             .text(" ERROR parsing formula for Input Variable ")
             .num(i)
             .str());
}

void RunReport::intermediate_parse_error(int j) const {
    line(fortio::FreeLine(fortio::FreeLine::Numbers::Listed)
             .text(" ERROR parsing formula for Intermediate Variable ")
             .num(j)
             .str());
}

void RunReport::test_mode_head() const {
    for (const std::string& l :
         fmt().test_head.write(std::vector<fortio::Value>{"*** TEST MODE ONLY - NO ACTUAL MANIPULATIONS ***"}))
        line(l);
}

// Joins the two steps for a caller that already has the result; the output is the same as calling
// them in turn.
void RunReport::test_set(int t, std::span<const float> inputs, float result) const {
    test_inputs(t, inputs);
    test_result(result);
}

void RunReport::test_inputs(int t, std::span<const float> inputs) const {
    for (const std::string& l : fmt().test_set.write(std::vector<fortio::Value>{"*** Test Data Set #", t})) line(l);
    // The smaller count keeps the loop inside a span shorter than the number of inputs. The span
    // starts at 0, so input 1 is inputs[0], unlike the descriptions and statistics slots, where 0
    // is the output.
    const int n = std::min(nvars_, static_cast<int>(inputs.size()));
    for (int i = 1; i <= n; ++i)
        line(fmt().test_input
                 .line({" Input Variable ", i, input_description(i), inputs[static_cast<std::size_t>(i - 1)]}));
}

void RunReport::test_result(float result) const { line(fmt().test_result.line({result})); }

// Descriptions and tallies share one numbering, so slot i must have been counted for input i.
// Inputs come first and the output, slot 0, gets a table of its own.
void RunReport::successful_end(const RunStatistics& stats) const {
    line("");
    line(listed("Program ran to successful completion "));
    line("");
    line(listed("Input/Output Statistics:"));
    line("");
    line(kInputHeader);
    for (int i = 1; i <= nvars_; ++i)
        line(statistics_line(input_description(i), stats.slot[static_cast<std::size_t>(i)]));
    line("");
    line(kOutputHeader);
    line(statistics_line(output_description(), stats.slot[RunStatistics::kOutput]));
    if (stats.nonfinite > 0) {
        line("");
        line(fmt().nonfinite.line({" Non-finite formula results stored as missing:", stats.nonfinite}));
    }
}

// A free function that goes through PRNMSG and not a report's channel, so it can be called where
// no RunReport exists.
void write_error_end() { PRNMSG(listed(" *** ERRORS *** Program did not complete")); }

}  // namespace calcst
