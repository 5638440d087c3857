/*
 * Writes the text of the presort report: the parameter summary, the messages that go before a
 * stop, and the completion lines. The functions keep no state and change no answers; they append
 * lines to the open file they are given, and stopping the run is left to the caller. The summary
 * gets label and class names through the pointers of its input, and hands the code and class lists
 * to two local helpers.
 */
#include "programs/nbrpts/nbrpts_report.hpp"

#include <algorithm>

#include "fortio/format.hpp"
#include "fortio/text.hpp"

namespace nbrpts {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

namespace {

// Left margin of the rock code lines and of the universal kriging labels.
const std::string kFive(5, ' ');

// Rock codes twenty to a line, or "( ALL )".
void code_lines(fortio::TextFile& out, const std::array<std::int32_t, kMaxCodes>& codes, int n) {
    // A count of 0 means that no selection by rock code is made, which is why it prints as all
    // codes.
    if (n < 1) {
        out.write_line(kFive + "( ALL )");
        return;
    }
    // Keeps the index inside the array when a record holds a count above 100.
    n = std::min(n, kMaxCodes);
    std::string l = kFive;
    for (int k = 0; k < n; ++k) {
        // A full line is written only when another code follows, so 20 codes give one line and 45
        // codes give lines of 20, 20 and 5. The test for k above 0 prevents a blank first line.
        if (k > 0 && k % 20 == 0) {
            out.write_line(l);
            l = kFive;
        }
        l += fmt_i(codes[static_cast<std::size_t>(k)], 4);
    }
    // At least one code is waiting here, because n is 1 or more and the loop flushes before it
    // adds.
    out.write_line(l);
}

// The selected classes of a class list.
void class_lines(fortio::TextFile& out, const SummaryInput& in, const std::array<std::int32_t, kMaxClasses>& flags) {
    // Class numbers count from 1, as printed; the smaller of the two bounds keeps both arrays in
    // range.
    for (int k = 1; k <= std::min(in.n_classes, kMaxClasses); ++k) {
        // Only a flag of exactly 1 selects a class, the same test the target loop applies to
        // MODDHCLASS.
        if (flags[static_cast<std::size_t>(k - 1)] != 1) continue;
        const std::string& name = (*in.class_names)[static_cast<std::size_t>(k - 1)];
        out.write_line("   " + fmt_i(k, 2) + ")" + pad(name, 50));
    }
}

}  // namespace

// LABNAM must be set, since the item label is printed for every run; class_names is read only when
// a selected class is listed. The caller passes the answers before it caps the points per sector,
// or the warning below could not appear.
void write_summary(fortio::TextFile& out, const SummaryInput& in, const Answers& a) {
    auto empty = [&] { out.write_line(""); };
    auto line = [&](const std::string& s) { out.write_line(s); };

    empty();                                                         // R1
    line(" SUMMARY OF POINT VALIDATION PRESORT PARAMETERS");
    empty();
    line(" RUN: " + pad(in.title, 64));
    empty();
    empty();                                                         // R2
    line(" Date and time started   : " + pad(in.date, 11) + "  " + pad(in.time, 8));
    if (a.ITSORT == 1 || a.ITSORT == 4) {                            // R3
        empty();
        line(a.ITSORT == 1 ? " Presort is for SAMPLES" : " Presort is for COMPOSITES");
    }
    empty();                                                         // R4
    line(" Label of item to be interpolated: " + store::label_name(*in.LABNAM, a.INPUTLABEL));
    if (a.IOPT == 1) {                                               // R5
        empty();
        line(" Search type:  Nearest " + fmt_i(a.ISECTPT, 3) + " points.");
    } else if (a.IOPT == 2) {
        empty();
        line(" Search type:  Sector search, maximum of " + fmt_i(a.ISECTPT, 3) + " points per sector.");
    }
    // With IOPT 2 and ISECTPT 8, the line above shows 8 and this one tells that 5 are used. The
    // test matches the cap that Presort::summary applies afterwards.
    if (a.IOPT != 1 && a.ISECTPT > kMaxPerSector)
        line(" WARNING: The sector search holds at most " + std::to_string(kMaxPerSector) + " points per sector; " +
             std::to_string(kMaxPerSector) + " are used.");
    empty();                                                         // R6
    line(" Range specified  : " + fmt_f(a.RANGE, 10, 2));
    empty();                                                         // R7
    line(" Minimum Range specified : " + fmt_f(a.RANMIN, 12, 3));
    if (a.HICUTRANGE == 1) {
        if (a.HIRANGE[0] <= 0.0f || a.HIRANGE[1] <= 0.0f || a.HIRANGE[2] <= 0.0f)  // R8
            line("  ERROR: HIGH GRADE RANGE VALUE(S) = ZERO");
        // Presort::start turns any other value of ABOVE into 0, so its runs print this note
        // whenever HICUTRANGE is 1.
        if (a.ABOVE == 0 || a.ABOVE == 1) {                          // R9
            empty();
            line(std::string(" Note: Special option enabled which uses a shorter search") +
                 (a.ABOVE == 0 ? " for input grades >= " : " for input grades <= ") + fmt_f(a.HICUT, 10, 3) +
                 " Ranges (in rotated and transformed space):");
            line("   Primary: " + fmt_f(a.HIRANGE[0], 10, 2));
            line(" Secondary: " + fmt_f(a.HIRANGE[1], 10, 2));
            line("  Tertiary: " + fmt_f(a.HIRANGE[2], 10, 2));
        }
    }
    // Axes and angles appear as answered. Dividing the axes by the primary one and taking the
    // project rotation off the azimuth happen later, on a copy.
    if (a.ISO != 0) {                                                // R10
        empty();
        line(" Search anisotropies specified as: ");
        empty();
        line("     Primary axis = " + fmt_f(a.AX[0], 10, 2));
        line("   Secondary axis = " + fmt_f(a.AX[1], 10, 2));
        line("    Tertiary axis = " + fmt_f(a.AX[2], 10, 2));
        if (a.TILTTYPE == 1 || a.TILTTYPE == 2) {                    // R11
            empty();
            line(" Rotation parameters: ");
            empty();
            line("    Angle 1 (Azimuth) = " + fmt_f(a.AROT[0], 6, 2));
            line("    Angle 2     (Dip) = " + fmt_f(a.AROT[1], 6, 2));
            line(std::string(a.TILTTYPE == 1 ? "    Angle 3    (Tilt) = " : "    Angle 3    (Rake) = ") +
                 fmt_f(a.AROT[2], 6, 2));
        }
    } else {
        empty();
        line(" Search specified is ISOTROPIC");
    }
    // When the class set is empty the run has already cleared both class switches, so the
    // unlimited text is printed here and for the sources.
    if (a.MODUSECLASS != 0) {                                        // R12
        empty();
        line(" Target Drillholes must belong to one of these Classes:");
        class_lines(out, in, a.MODDHCLASS);
    } else {
        empty();
        line(" Target drillholes NOT limited by Drillhole Class");
        empty();
    }
    empty();                                                         // R13
    line(" Target rock codes to interpolate: ");
    // Targets are chosen by JCODE with count MCODE, sources by ICODE with count NCODE; the pairs
    // must not be mixed.
    code_lines(out, a.JCODE, a.MCODE);
    empty();                                                         // R14
    empty();
    if (a.INUSECLASS != 0) {
        line(" Source Drillholes must belong to one of these Classes:");
        class_lines(out, in, a.INDHCLASS);
    } else {
        line(" Source Drillholes NOT limited by Drillhole Class");
        empty();
    }
    empty();                                                         // R15
    line(" Source rock codes to use: ");
    code_lines(out, a.ICODE, a.NCODE);
    empty();                                                         // R16
    if (a.UKRIGE == 1) {                                             // R17
        empty();
        line(" The following universal kriging labels were used: ");
        empty();
        empty();
        // There is a single UKLABNUM, so a higher count would repeat the same label; check_answers
        // refuses counts above 1 when UKRIGE is 1.
        for (int i = 1; i <= a.NUMUKLAB; ++i) line(kFive + pad(store::label_name(*in.LABNAM, a.UKLABNUM), 6));
        if (a.UKSEARCH == 1) {
            empty();
            line(" Samples selected were limited to those with " + pad(store::label_name(*in.LABNAM, a.UKMODLAB), 6));
            line(" values +/- " + fmt_f(a.UKSLIM, 10, 3) + " units from that of the block.");
        }
    }
    // The upper limits printed here have already been cut to the size of the project grid.
    empty();                                                         // R18
    line(" Interpolate rows    " + fmt_i(a.IR1, 4) + " to " + fmt_i(a.IR2, 4));
    empty();
    line(" Interpolate columns " + fmt_i(a.IC1, 4) + " to " + fmt_i(a.IC2, 4));
    empty();
    line(" Interpolate levels  " + fmt_i(a.IL1, 4) + " to " + fmt_i(a.IL2, 4));
    empty();
    line(" Maximum Samples from a single drillhole: " + fmt_i(a.MAXPTHOLE, 4));
}

// The number is formatted one column wide, which suits a single digit; the run passes 1.
void write_uk_label_error(fortio::TextFile& out, int i) {
    out.write_line(" Current label same as universal kriging label " + fmt_i(i, 1));
    out.write_line(" Cannot continue.  Please reset current label.");
    out.write_line(" Cannot use same label for grade and U.K.");
    out.write_line("");
}

void write_no_data(fortio::TextFile& out) { out.write_line(" *** NO DATA FOUND.  CHECK YOUR INPUT PARAMETERS ***"); }

// The limit gets 8 columns and the count 10, so the default limit of 5000000 fits with one blank
// to spare.
void write_limit_text(fortio::TextFile& out, std::int64_t count, std::int64_t limit) {
    out.write_line("");
    out.write_line(" MAXIMUM NUMBER OF SAMPLES THAT CAN BE PROCESSED AT ONCE ");
    out.write_line(" FOR THIS PROGRAM IS " + fmt_i(limit, 8));
    out.write_line("");
    out.write_line(" YOUR SEARCH PARAMETERS SELECT " + fmt_i(count, 10) + " SAMPLES.");
    out.write_line("");
    out.write_line(" YOU MUST LIMIT THE NUMBER OF SAMPLES FOUND BY:");
    out.write_line("");
    out.write_line("     1) COMPOSITING TO A LARGER COMPOSITE SIZE.");
    out.write_line("     2) MODELLING ONE ROCK UNIT AT A TIME.");
    out.write_line("     3) MODELLING BY SUBSETS OF THE ENTIRE MODEL");
    out.write_line("        BY USING ROW/COLUMN/LEVEL LIMITS.");
}

// Uses the same widths as the start line of the summary, so that both dates and times stand in the
// same columns.
void write_completion(fortio::TextFile& out, std::string_view date, std::string_view time) {
    out.write_line("");
    out.write_line(" Date and time completed : " + pad(date, 11) + "  " + pad(time, 8));
}

}  // namespace nbrpts
