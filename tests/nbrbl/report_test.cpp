// The parameter summary of NBRBL.PRN line by line, for answers that switch
// on every conditional group: rotated and unrotated grids, block and seam
// projects, the search kinds and shapes, high-grade ranges, anisotropy with
// tilt and rake, code lists, external values and coordinate replacement,
// count models and per-block rotation models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "nbrbl_fixture.hpp"
#include "programs/nbrbl/nbrbl_report.hpp"
#include "store/definitions.hpp"
#include "store/project.hpp"
#include "support/project_builder.hpp"

namespace {

using fortio::pad;
using Lines = std::vector<std::string>;

// Both texts start with a blank of their own, so the two blanks that head() puts between them show
// as three in the expected line.
const std::string kDate = " 8-JUL-2012", kTime = " 3:07 PM";

// The summary of `a` as written to a report file.
Lines summary(const store::Project& p, nbrbl::Answers a, bool& went_on, const store::SeamList* seams = nullptr) {
    // The name is relative, so the caller's ProjectFolder must still exist when the summary is
    // written and read back.
    auto& f = fortio::channels().open_text(8, "NBRBL.PRN", fortio::Status::Replace);
    nbrbl::ReportWriter out(f);
    nbrbl::SummaryInput in;
    in.p = &p;
    // Only ITSORT 1 takes the sample labels; every other value, 3 in the seam test included, takes
    // the composite labels.
    in.LABNAM = a.ITSORT == 1 ? &p.LABSNAM : &p.LABCNAM;
    in.seams = seams;
    in.title = pad(fortio::rtrim(a.ANSNAME), 64);
    in.date = kDate;
    in.time = kTime;
    // The flag comes from the project, not from `seams`, so a test with seam_mode 1 has to pass a
    // seam list as well.
    in.seam = p.seam_mode == 1;
    went_on = nbrbl::write_summary(out, in, a);
    // The channel is closed before the file is read back, so that no line is still waiting in a
    // buffer; it also frees unit 8 for the next test.
    fortio::channels().close(8);
    return support::read_lines("NBRBL.PRN");
}

// The seven lines that open each expected summary. The title is padded to 64 as in summary(),
// because trailing blanks count in the comparison.
Lines head(const std::string& title) {
    return {"", " SUMMARY OF GRADE MODELLING PRESORT PARAMETERS", "", " RUN: " + pad(title, 64), "", "",
            " Date and time started   : " + kDate + "  " + kTime};
}

// Compares by position over the shorter length and checks the sizes last, so a missing or extra
// line shows up first as a row of mismatches from that line on, then as a size difference.
void expect_lines(const Lines& got, const Lines& want) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

TEST(Summary, RotatedBlockProjectWithEveryOption) {
    store::Project p = nbrbl_test::block_project();
    // With a rotated grid, rows and columns are reported by number alone, as they no longer follow
    // north and east; levels keep their elevations.
    p.rotation = 30;
    p.origin_east = 1000;
    p.origin_north = 2000;
    p.origin_elev = 100;
    support::ProjectFolder folder(p);

    nbrbl::Answers a = nbrbl_test::base_answers();
    a.ANSNAME = pad("Rich summary", 64);
    a.INPUTLABEL = 2;
    a.ISECTPT = 12;
    a.SQUARECHECK = 2;
    // Three decimals on purpose: the report rounds to two and must print 123.46.
    a.RANGE = 123.456f;
    a.HICUTRANGE = 1;
    // ABOVE 1 turns the high-grade note to input grades <= HICUT; the seam test leaves ABOVE alone
    // and expects >=.
    a.ABOVE = 1;
    a.HICUT = 2.5f;
    a.HIRANGE = {30, 20, 10};
    a.ISO = 1;
    a.AX = {100, 50, 25};
    // Type 2 names the third angle Rake; the next test keeps type 1 from base_answers and expects
    // Tilt.
    a.TILTTYPE = 2;
    a.AROT = {45, 10, -20};
    // One code more than the 16 that fit on a report line, so 117 has to wrap onto a second line.
    a.NCODE = 17;
    for (int i = 0; i < 17; ++i) a.ICODE[static_cast<std::size_t>(i)] = 101 + i;
    a.MCODE = 2;
    a.JCODE[0] = 3;
    a.JCODE[1] = 12;
    // Names the label whose codes filter the data, here AU, so the heading reads "Data AU codes"
    // instead of "Data rock codes".
    a.INPUTROCKLABEL = 1;
    // Kind 1 uses the external value without replacing a coordinate, so no "USING ... Axis
    // Replacement" line is expected. UKSEARCH adds the two lines about the +/- 0.500 limit.
    a.UKRIGE = 1;
    a.UKLABNUM = 1;
    a.UKSEARCH = 1;
    a.UKSLIM = 0.5f;
    a.UKMODTYPE = 4;
    a.UKMODLAB = 2;
    a.IR1 = 1;
    a.IR2 = 4;
    a.IC1 = 2;
    a.IC2 = 5;
    // Levels are 10 high and start at elevation 100, so levels 1 to 3 span 100 to 100 + 3 * 10 =
    // 130.
    a.IL1 = 1;
    a.IL2 = 3;
    a.MAXPTHOLE = 3;
    a.CHECKSTORENUMSAMP = 1;
    a.LABELNUMSAMP = 2;
    // Model type 3 with label 2 is spelled out as "Inv. Dist. Grade CU", padded to 30.
    a.MODELNUMSAMP = 3;
    a.DOONTHEFLY = 1;
    // Only the per-block models switched on by their USE_ answer are listed: the first angle and
    // the Z/X ratio here, none of the other three.
    a.USE_ROT1 = 1;
    a.ROT1LAB = 1;
    a.ROT1MOD = 1;
    a.USE_AR3 = 1;
    a.AR3LAB = 2;
    a.AR3MOD = 5;
    a.RANGEISOMAX = 200;

    // Starts as false so that the expectation below can pass only if write_summary returned true.
    bool went_on = false;
    const Lines got = summary(p, a, went_on);
    EXPECT_TRUE(went_on);
    Lines want = head("Rich summary");
    const Lines rest = {
        "",
        " Presort is for COMPOSITES",
        "",
        " Label of item to be interpolated: CU    ",
        "",
        " Search type:  Nearest  12 points.",
        "",
        "    Note: Optional DISK Search was Used",
        "",
        " Range specified  :     123.46",
        "",
        " Note: Special option enabled which uses a shorter search for input grades <=      2.500 Ranges (in "
        "rotated and transformed space):",
        "   Primary:      30.00",
        " Secondary:      20.00",
        "  Tertiary:      10.00",
        "",
        " Search anisotropies specified as: ",
        "",
        "     Primary axis =     100.00",
        "   Secondary axis =      50.00",
        "    Tertiary axis =      25.00",
        "",
        " Rotation parameters: ",
        "",
        "    Angle 1 (Azimuth) =  45.00",
        "    Angle 2     (Dip) =  10.00",
        "    Angle 3    (Rake) = -20.00",
        "",
        " Block ROCK codes to interpolate into: ",
        "",
        "       101  102  103  104  105  106  107  108  109  110  111  112  113  114  115  116",
        "       117",
        "",
        " Data AU codes to use: ",
        "",
        "         3   12",
        "",
        " The following universal kriging labels were used: ",
        "",
        "",
        "     AU    ",
        "",
        " Samples selected were limited to those with AU    ",
        " values +/-      0.500 units from that of the block.",
        "",
        " UK 3-D grade model was CU     IDP Error",
        "",
        " Interpolate rows       1 to    4",
        "",
        " Interpolate columns    2 to    5",
        "",
        " Interpolate levels     1 to    3     (      100.0 to       130.0 Elev)",
        "",
        " Maximum Samples from a single drillhole:    3",
        "  Sample count stored in " + pad("Inv. Dist. Grade CU", 30),
        "",
        " On-the-Fly Adjustment was Used for One or More Parameters:",
        "",
        "  First Rotation Angle 3-D file: " + pad("Kriged Grade AU", 30),
        "  Z/X Anisotropy Ratio 3-D file: " + pad("Polygon Grade CU", 30),
        "  Isotropic Presearch Maximum Range:     200.00",
    };
    want.insert(want.end(), rest.begin(), rest.end());
    expect_lines(got, want);
}

TEST(Summary, UnrotatedSamplesWithTiltSquareSearchAndALabelledRockModel) {
    store::Project p = nbrbl_test::block_project();
    p.origin_east = 1000;
    p.origin_north = 2000;
    // A negative origin checks the sign in the elevations: level 2 runs from -50 + 10 = -40 to
    // -30.
    p.origin_elev = -50;
    support::ProjectFolder folder(p);

    nbrbl::Answers a = nbrbl_test::base_answers();
    // Samples get a "Presort is for" line of their own, and label 3 is looked up among the sample
    // labels, giving ROCK.
    a.ITSORT = 1;
    a.INPUTLABEL = 3;
    a.SQUARECHECK = 1;
    a.RANGE = 40;
    a.ISO = 1;
    a.AX = {60, 30, 15};
    a.AROT = {90, 0, 5};
    a.NCODE = 1;
    a.ICODE[0] = 7;
    // A block code model named by label and type replaces the word ROCK in the heading with the
    // model's name. The data codes are left unset, so their group prints ( ALL ).
    a.MODELROCKLABEL = 2;
    a.MODELROCKTYPE = 3;
    // Unrotated rows and columns show coordinates too. Blocks are 20 wide, so rows 2 to 3 run from
    // 2000 + 20 = 2020 to 2000 + 60 = 2060.
    a.IR1 = 2;
    a.IR2 = 3;
    a.IC1 = 1;
    a.IC2 = 2;
    a.IL1 = 2;
    a.IL2 = 2;
    a.MAXPTHOLE = 12;
    // Only the drillhole count is switched on, so the line for the sample count must be absent.
    a.CHECKSTORENUMDH = 1;
    a.LABELNUMDH = 1;
    a.MODELNUMDH = 2;

    bool went_on = false;
    const Lines got = summary(p, a, went_on);
    EXPECT_TRUE(went_on);
    Lines want = head("Block presort test");
    const Lines rest = {
        "",
        " Presort is for SAMPLES",
        "",
        " Label of item to be interpolated: ROCK  ",
        "",
        " Search type:  Nearest   5 points.",
        "",
        "    Note: Optional SQUARE Search was Used",
        "",
        " Range specified  :      40.00",
        "",
        " Search anisotropies specified as: ",
        "",
        "     Primary axis =      60.00",
        "   Secondary axis =      30.00",
        "    Tertiary axis =      15.00",
        "",
        " Rotation parameters: ",
        "",
        "    Angle 1 (Azimuth) =  90.00",
        "    Angle 2     (Dip) =   0.00",
        "    Angle 3    (Tilt) =   5.00",
        "",
        " Block Inv. Dist. Grade CU codes to interpolate into: ",
        "",
        "         7",
        "",
        " Data rock codes to use: ",
        "",
        "     ( ALL )",
        "",
        " Interpolate rows       2 to    3     (     2020.0 to      2060.0 North)",
        "",
        " Interpolate columns    1 to    2     (     1000.0 to      1040.0 East)",
        "",
        " Interpolate levels     2 to    2     (      -40.0 to       -30.0 Elev)",
        "",
        " Maximum Samples from a single drillhole:   12",
        "  Unique Drillhole count stored in " + pad("Kriged Error AU", 30),
    };
    want.insert(want.end(), rest.begin(), rest.end());
    expect_lines(got, want);
}

TEST(Summary, SeamProjectSectorSearchWithAxisReplacement) {
    // Two levels, one for each seam in the list below; in a seam project a level number picks a
    // seam.
    store::Project p = nbrbl_test::block_project(5, 4, 2);
    p.seam_mode = 1;
    p.origin_east = 1000;
    p.origin_north = 2000;
    support::ProjectFolder folder(p);
    store::SeamList seams;
    seams.count = 2;
    // Names are given ready for display and padded to 70, the width at which the report is
    // expected to print them.
    seams.names[0] = pad("Code#   11 UPPER", 70);
    seams.names[1] = pad("Code#   12 LOWER", 70);
    seams.codes[0] = 11;
    seams.codes[1] = 12;

    // As the driver hands them over: code filters off, UKSEARCH 0.
    nbrbl::Answers a = nbrbl_test::base_answers();
    // Kind 3 prints no "Presort is for" line, so the label line follows the head directly.
    a.ITSORT = 3;
    a.IOPT = 2;
    a.ISECTPT = 4;
    a.SQUARECHECK = 1;  // no note for a sector search
    a.RANGE = 75;
    a.HICUTRANGE = 1;
    a.HICUT = 1;
    // One zero length adds the ERROR line, yet the three ranges are still printed and the summary
    // still returns true.
    a.HIRANGE = {10, 0, 5};
    // Kind 3 replaces the Y coordinate, which brings the axis line and the XYZ wording in place of
    // the universal kriging wording of the first test.
    a.UKRIGE = 3;
    a.UKLABNUM = 1;
    a.UKMODTYPE = 2;
    a.UKMODLAB = 1;
    a.IR1 = 2;
    a.IR2 = 3;
    a.IC1 = 1;
    a.IC2 = 2;
    // IL1 and IL2 select seams 1 and 2, so the report prints their names where the other tests
    // expect level numbers and elevations.
    a.IL1 = 1;
    a.IL2 = 2;
    a.MAXPTHOLE = 99;
    a.CHECKSTORENUMDH = 1;
    a.LABELNUMDH = 1;
    a.MODELNUMDH = 2;

    bool went_on = false;
    const Lines got = summary(p, a, went_on, &seams);
    EXPECT_TRUE(went_on);
    Lines want = head("Block presort test");
    const Lines rest = {
        "",
        " Label of item to be interpolated: AU    ",
        "",
        " Search type:  Sector search, maximum of   4 points per sector.",
        "",
        " Range specified  :      75.00",
        "  ERROR: HIGH GRADE RANGE VALUE(S) = ZERO",
        "",
        " Note: Special option enabled which uses a shorter search for input grades >=      1.000 Ranges (in "
        "rotated and transformed space):",
        "   Primary:      10.00",
        " Secondary:       0.00",
        "  Tertiary:       5.00",
        "",
        " Search specified is ISOTROPIC",
        "",
        " The following universal kriging labels were used: ",
        "",
        "",
        "     AU    ",
        " USING Y Axis Replacement",
        "",
        " Sample/Composite XYZ substitution value comes from AU    ",
        "",
        "",
        " XYZ substitution grade model was AU     Kriged Error",
        "",
        " Interpolate rows       2 to    3     (     2020.0 to      2060.0 North)",
        "",
        " Interpolate columns    1 to    2     (     1000.0 to      1040.0 East)",
        "",
        " Interpolate seams  ",
        " " + pad("Code#   11 UPPER", 70),
        "           to ",
        " " + pad("Code#   12 LOWER", 70),
        "",
        " Maximum Samples from a single drillhole:   99",
        "  Unique Drillhole count stored in " + pad("Kriged Error AU", 30),
    };
    want.insert(want.end(), rest.begin(), rest.end());
    expect_lines(got, want);
}

}  // namespace
