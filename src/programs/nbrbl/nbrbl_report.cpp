/*
 * Turns the decoded answers and project data of a block presort run into the text of its report.
 * write_summary does most of the work: it walks through the answers from top to bottom and uses
 * the small helpers above it for model labels, code lists and seam names, while the other writers
 * add short fixed passages. All text goes through the ReportWriter, so lines appear in the order
 * of the calls. The summary is more than a printout: for the inside-block search it changes ISO,
 * AROT and RANGE in the caller's answers, so it has to run before a search takes its settings from
 * them.
 */
#include "nbrbl_report.hpp"

#include <algorithm>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"

namespace nbrbl {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The 30-character text of a model label (grade type 5).
std::string model_text(int label, int type, std::string_view name = "") {
    // MODLABEL fills in a buffer that already has its full 30 characters, so it must not be passed
    // an empty string here.
    std::string text = blanks(30);
    frame::MODLABEL(5, label, type, name, text);
    return pad(text, 30);
}

// " Kriged", " Kriged Error", ... by model type 1..5.
const char* model_kind(int type) {
    // There is no range check: type 1 reads entry 0 and type 5 entry 4, so callers must test for 1
    // to 5 first, as write_summary does with UKMODTYPE.
    static constexpr const char* kKinds[5] = {" Kriged", " Kriged Error", " IDP", " IDP Error", " Polygon"};
    return kKinds[type - 1];
}

// Prints the first n codes, 16 to a line, each five wide after an indent of five. With n = 20 the
// first line holds codes 0 to 15 and the second the last four; n = 0 writes nothing. n must not
// exceed 20, the size of the array.
void code_lines(ReportWriter& out, const std::array<std::int32_t, 20>& codes, int n) {
    for (int first = 0; first < n; first += 16) {
        std::string l = blanks(5);
        for (int k = first; k < std::min(n, first + 16); ++k) l += fmt_i(codes[static_cast<std::size_t>(k)], 5);
        out.line(l);
    }
}

// k counts from 1, as the seam answers do. A number outside the list gives 70 blanks, so the
// report keeps its line and nothing is read past the names.
std::string seam_name(const store::SeamList& s, int k) {
    if (k < 1 || k > static_cast<int>(s.names.size())) return blanks(70);
    return pad(s.names[static_cast<std::size_t>(k - 1)], 70);
}

}  // namespace


// The texts carry a blank of their own and free() adds another, so they stand two columns in.
void write_cap_warning(ReportWriter& out) {
    out.free(" **************************************");
    out.free(" WARNING: ISECTPT on input capped at 5!");
    out.free(" Check your batch file parameters!");
    out.free(" **************************************");
}

// in.p and in.LABNAM must be set, and in.seams too when in.seam is true, since they are
// dereferenced without a test. On a false return the report already holds everything up to the
// drillhole and sample count lines.
bool write_summary(ReportWriter& out, const SummaryInput& in, Answers& a) {
    const store::Project& p = *in.p;
    const store::LabelTable& LABNAM = *in.LABNAM;
    // Rock codes and rotation angles are reported for block runs only; a seam run leaves them out.
    const bool block = !in.seam;

    out.empty();
    out.line(" SUMMARY OF GRADE MODELLING PRESORT PARAMETERS");
    out.empty();
    out.line(" RUN: " + pad(in.title, 64));
    out.empty();
    out.empty();
    out.line(" Date and time started   : " + pad(in.date, 11) + "  " + pad(in.time, 8));
    if (a.ITSORT == 1) {
        out.empty();
        out.line(" Presort is for SAMPLES");
    } else if (a.ITSORT == 4) {
        out.empty();
        out.line(" Presort is for COMPOSITES");
    }
    out.empty();
    out.line(" Label of item to be interpolated: " + store::label_name(LABNAM, a.INPUTLABEL));
    if (a.IOPT == 1) {
        out.empty();
        out.line(" Search type:  Nearest " + fmt_i(a.ISECTPT, 3) + " points.");
        // Entry 0 is a null placeholder so that SQUARECHECK can index the table directly; the test
        // for 1 to 3 keeps it from being read.
        static constexpr const char* kNotes[4] = {nullptr, "    Note: Optional SQUARE Search was Used",
                                                  "    Note: Optional DISK Search was Used",
                                                  "    Note: Optional Inside current 3-D block Search was Used"};
        if (a.SQUARECHECK >= 1 && a.SQUARECHECK <= 3) {
            out.empty();
            out.line(kNotes[a.SQUARECHECK]);
        }
    }
    if (a.IOPT == 2) {
        out.empty();
        out.line(" Search type:  Sector search, maximum of " + fmt_i(a.ISECTPT, 3) + " points per sector.");
    }
    // Has to come before the range line and the anisotropy part: they then show the derived radius
    // and, through ISO = 0, the isotropic text instead of the axes held in the answers.
    if (a.IOPT == 1 && a.SQUARECHECK == 3) {
        // The block itself is the search shape: grid-aligned, radius reaching
        // the block's corners.
        a.ISO = 0;
        a.AROT = {p.rotation, 0.0f, 0.0f};
        // Half the longest side times the square root of 2: a block of 20 by 20 by 10 gives 20 *
        // 0.5 * 1.4142135, about 14.14.
        a.RANGE = std::max({p.col_size, p.row_size, p.lev_size}) * 0.5f * 1.4142135f;
    }
    out.empty();
    out.line(" Range specified  : " + fmt_f(a.RANGE, 10, 2));

    if (a.HICUTRANGE == 1) {
        // The negated comparisons also catch NaN, which a plain test for <= 0 would let through.
        // This is a message only; the summary goes on after it.
        if (!(a.HIRANGE[0] > 0.0f) || !(a.HIRANGE[1] > 0.0f) || !(a.HIRANGE[2] > 0.0f))
            out.free(" ERROR: HIGH GRADE RANGE VALUE(S) = ZERO");
        if (a.ABOVE == 0 || a.ABOVE == 1) {
            out.empty();
            out.line(std::string(" Note: Special option enabled which uses a shorter search for input grades ") +
                     (a.ABOVE == 0 ? ">= " : "<= ") + fmt_f(a.HICUT, 10, 3) +
                     " Ranges (in rotated and transformed space):");
            out.line("   Primary: " + fmt_f(a.HIRANGE[0], 10, 2));
            out.line(" Secondary: " + fmt_f(a.HIRANGE[1], 10, 2));
            out.line("  Tertiary: " + fmt_f(a.HIRANGE[2], 10, 2));
        }
    }

    if (a.ISO != 0) {
        out.empty();
        out.line(" Search anisotropies specified as: ");
        out.empty();
        out.line("     Primary axis = " + fmt_f(a.AX[0], 10, 2));
        out.line("   Secondary axis = " + fmt_f(a.AX[1], 10, 2));
        out.line("    Tertiary axis = " + fmt_f(a.AX[2], 10, 2));
        // TILTTYPE decides whether the angles are shown at all and what the third is called: Tilt
        // for 1, Rake for 2.
        if (block && (a.TILTTYPE == 1 || a.TILTTYPE == 2)) {
            out.empty();
            out.line(" Rotation parameters: ");
            out.empty();
            out.line("    Angle 1 (Azimuth) = " + fmt_f(a.AROT[0], 6, 2));
            out.line("    Angle 2     (Dip) = " + fmt_f(a.AROT[1], 6, 2));
            out.line(std::string(a.TILTTYPE == 1 ? "    Angle 3    (Tilt) = " : "    Angle 3    (Rake) = ") +
                     fmt_f(a.AROT[2], 6, 2));
        }
    } else {
        out.empty();
        out.line(" Search specified is ISOTROPIC");
    }

    if (block) {
        out.empty();
        // A count below 1 means that no code was given, which the report shows as all codes; the
        // same holds for MCODE below.
        if (a.NCODE < 1) {
            out.line(" Block rock codes to interpolate into: ");
            out.empty();
            out.line(blanks(5) + "( ALL )");
        } else {
            // The label text comes back padded to 30 characters; without the trim a gap would
            // stand before the word codes.
            out.line(" Block " + std::string(fortio::rtrim(model_text(a.MODELROCKLABEL, a.MODELROCKTYPE, "R200"))) +
                     " codes to interpolate into: ");
            out.empty();
            code_lines(out, a.ICODE, a.NCODE);
        }
        out.empty();
        if (a.MCODE < 1) {
            out.line(" Data rock codes to use: ");
            out.empty();
            out.line(blanks(5) + "( ALL )");
        } else {
            int label = a.INPUTROCKLABEL;
            std::string text = blanks(30);
            frame::MODLABEL(a.ITSORT, label, 1, "ROCK", text);
            out.line(" Data " + std::string(fortio::rtrim(text)) + " codes to use: ");
            out.empty();
            code_lines(out, a.JCODE, a.MCODE);
        }
    }

    // The three UKRIGE tests overlap. A value of 1 prints this part only, 2 to 4 print all three
    // parts, and a value above 4 leaves out the axis line.
    if (a.UKRIGE >= 1) {
        out.empty();
        out.line(" The following universal kriging labels were used: ");
        out.empty();
        out.empty();
        out.line(blanks(5) + store::label_name(LABNAM, a.UKLABNUM));
        if (a.UKSEARCH == 1) {
            out.empty();
            out.line(" Samples selected were limited to those with " + store::label_name(LABNAM, a.UKLABNUM));
            out.line(" values +/- " + fmt_f(a.UKSLIM, 10, 3) + " units from that of the block.");
        }
        if (block && a.UKMODTYPE >= 1 && a.UKMODTYPE <= 5) {
            out.empty();
            out.line(" UK 3-D grade model was " + store::label_name(p.LABGNAM, a.UKMODLAB) + model_kind(a.UKMODTYPE));
        }
    }
    if (a.UKRIGE >= 2 && a.UKRIGE <= 4) {
        static constexpr const char* kAxis[3] = {"USING X Axis Replacement", "USING Y Axis Replacement",
                                                 "USING Z Axis Replacement"};
        // UKRIGE 2, 3 and 4 map to entries 0, 1 and 2, so 3 names the Y axis.
        out.free(kAxis[a.UKRIGE - 2]);
    }
    if (a.UKRIGE >= 2) {
        out.empty();
        out.line(" Sample/Composite XYZ substitution value comes from " + store::label_name(LABNAM, a.UKLABNUM));
        out.empty();
        if (a.UKMODTYPE >= 1 && a.UKMODTYPE <= 5) {
            out.empty();
            out.line(" XYZ substitution grade model was " + store::label_name(p.LABGNAM, a.UKMODLAB) +
                     model_kind(a.UKMODTYPE));
        }
    }

    const std::string rows = " Interpolate rows    " + fmt_i(a.IR1, 4) + " to " + fmt_i(a.IR2, 4);
    const std::string cols = " Interpolate columns " + fmt_i(a.IC1, 4) + " to " + fmt_i(a.IC2, 4);
    out.empty();
    // In a rotated grid the rows and columns do not run along north and east, so a coordinate
    // range would mean nothing and only the numbers are printed.
    if (p.rotation != 0.0f) {
        out.line(rows);
        out.empty();
        out.line(cols);
    } else {
        // The range runs from the near edge of the first row to the far edge of the last, hence
        // IR1 - 1 but plain IR2. With origin 1000, row size 10 and rows 3 to 5 it is 1000 + 2 * 10
        // = 1020 to 1000 + 5 * 10 = 1050. The product is formed in float and widened before the
        // origin is added, so a change of type here can change printed digits.
        const double n1 = p.origin_north + static_cast<double>(static_cast<float>(a.IR1 - 1) * p.row_size);
        const double n2 = p.origin_north + static_cast<double>(static_cast<float>(a.IR2) * p.row_size);
        const double e1 = p.origin_east + static_cast<double>(static_cast<float>(a.IC1 - 1) * p.col_size);
        const double e2 = p.origin_east + static_cast<double>(static_cast<float>(a.IC2) * p.col_size);
        out.line(rows + blanks(5) + "(" + fmt_f(n1, 11, 1) + " to " + fmt_f(n2, 11, 1) + " North)");
        out.empty();
        out.line(cols + blanks(5) + "(" + fmt_f(e1, 11, 1) + " to " + fmt_f(e2, 11, 1) + " East)");
    }
    out.empty();
    if (in.seam) {
        out.line(" Interpolate seams  ");
        out.line(" " + seam_name(*in.seams, a.IL1));
        out.line(blanks(10) + " to ");
        out.line(" " + seam_name(*in.seams, a.IL2));
    } else {
        // Levels count upward from origin_elev: level 1 begins at that elevation and level IL2
        // ends IL2 level heights above it.
        const double z1 = p.origin_elev + static_cast<double>(static_cast<float>(a.IL1 - 1) * p.lev_size);
        const double z2 = p.origin_elev + static_cast<double>(static_cast<float>(a.IL2) * p.lev_size);
        out.line(" Interpolate levels  " + fmt_i(a.IL1, 4) + " to " + fmt_i(a.IL2, 4) + blanks(5) + "(" +
                 fmt_f(z1, 11, 1) + " to " + fmt_f(z2, 11, 1) + " Elev)");
    }
    out.empty();
    out.line(" Maximum Samples from a single drillhole: " + fmt_i(a.MAXPTHOLE, 4));
    if (a.CHECKSTORENUMDH == 1)
        out.free(" Unique Drillhole count stored in " + model_text(a.LABELNUMDH, a.MODELNUMDH));
    if (a.CHECKSTORENUMSAMP == 1) out.free(" Sample count stored in " + model_text(a.LABELNUMSAMP, a.MODELNUMSAMP));

    // Only UKRIGE = 1 is refused for a shared label; the axis replacements from 2 up may take
    // their values from the grade label. The caller has to act on the false return, as nothing
    // here stops the run.
    if (a.UKRIGE == 1 && a.UKLABNUM == a.INPUTLABEL) {
        out.line(" Current label same as universal kriging label " + fmt_i(1, 1));
        out.line(" Cannot continue.  Please reset current label.");
        out.line(" Cannot use same label for grade and U.K.");
        out.empty();
        return false;
    }

    if (a.DOONTHEFLY == 1) {
        out.empty();
        out.line(" On-the-Fly Adjustment was Used for One or More Parameters:");
        out.empty();
        // Each row ties a use flag to its label, model type and title, so one loop writes the
        // lines in a fixed order. A parameter needs a flag of exactly 1 to be listed.
        const struct {
            std::int32_t use, label, type;
            const char* title;
        } models[5] = {
            {a.USE_ROT1, a.ROT1LAB, a.ROT1MOD, "  First Rotation Angle 3-D file: "},
            {a.USE_ROT2, a.ROT2LAB, a.ROT2MOD, " Second Rotation Angle 3-D file: "},
            {a.USE_ROT3, a.ROT3LAB, a.ROT3MOD, "  Third Rotation Angle 3-D file: "},
            {a.USE_AR2, a.AR2LAB, a.AR2MOD, "  Y/X Anisotropy Ratio 3-D file: "},
            {a.USE_AR3, a.AR3LAB, a.AR3MOD, "  Z/X Anisotropy Ratio 3-D file: "},
        };
        for (const auto& m : models)
            if (m.use == 1) out.line(m.title + model_text(m.label, m.type));
        out.line("  Isotropic Presearch Maximum Range: " + fmt_f(a.RANGEISOMAX, 10, 2));
    }
    return true;
}

// Writes the text only; ending the run is left to the caller. The count is 64-bit because the
// selection can be larger than the 32-bit limit it is compared with.
void write_limit_text(ReportWriter& out, std::int64_t count, std::int32_t limit) {
    out.empty();
    out.line(" MAXIMUM NUMBER OF SAMPLES THAT CAN BE PROCESSED AT ONCE ");
    out.line(" FOR THIS PROGRAM IS " + fmt_i(limit, 8));
    out.empty();
    out.line(" YOUR SEARCH PARAMETERS SELECT " + fmt_i(count, 10) + " SAMPLES.");
    out.empty();
    out.line(" YOU MUST LIMIT THE NUMBER OF SAMPLES FOUND BY:");
    out.empty();
    out.line("     1) COMPOSITING TO A LARGER COMPOSITE SIZE.");
    out.line("     2) MODELLING ONE ROCK UNIT AT A TIME.");
    out.line("     3) MODELLING BY SUBSETS OF THE ENTIRE MODEL");
    out.line("        BY USING ROW/COLUMN/LEVEL LIMITS.");
}

// The wording and the padding match the start line of write_summary, so the two times stand under
// each other.
void write_completion(ReportWriter& out, std::string_view date, std::string_view time) {
    out.empty();
    out.line(" Date and time completed : " + pad(date, 11) + "  " + pad(time, 8));
}

}  // namespace nbrbl
