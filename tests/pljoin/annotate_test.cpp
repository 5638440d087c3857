// The annotation language: each command's drawing in the merged plot and
// its records in ERRORS.GKS, the comment and escape rules, the decoding of
// fields, the second-level file, and the lines the tables cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "pljoin_test_util.hpp"
#include "programs/pljoin/annotate.hpp"
#include "support/box_recorder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace {

using pljointest::Lines;

// The left operand is taken by value, so a chain such as pen(1) + line(...) + pen(1) grows a
// temporary copy and leaves its operands unchanged.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A pen selection takes two lines of the plot, code 6 and then the pen number, so pen(4) is "6",
// "4".
Lines pen(int p) { return {"6", std::to_string(p)}; }
// A two-point line as GPL writes it, the points in their written form.
Lines line(const std::string& a, const std::string& b) { return {"3", a, "1", a, "2", b}; }
// Six points are expected: a code 3 and a code 1 on the lower left corner, then code 2 round by
// the upper left, upper right and lower right and back to the start.
Lines square(const std::string& lo, const std::string& hi) {
    return {"3", lo + "," + lo, "1", lo + "," + lo, "2", lo + "," + hi, "2", hi + "," + hi,
            "2", hi + "," + lo, "2", lo + "," + lo};
}

struct Drawn {
    Lines plot;    // the merged plot after the pen 1 selection every file starts with
    Lines errors;  // ERRORS.GKS
    // These go in as the caller's offsets and hold what DOANNOT left in them afterwards.
    float xoff = 0, yoff = 0;
};

// The file's lines drawn by one annotator into a fresh merged plot; an
// older ERRORS.GKS is there before.
Drawn annotated(const Lines& lines, float pscale = 1.0f, float xoff = 0.0f, float yoff = 0.0f,
                pljoin::MergeRun* run = nullptr) {
    // The old message must be gone from the result. A case that expects an empty error list
    // therefore also proves that the list is replaced when nothing goes wrong.
    support::write_lines("ERRORS.GKS", {"an older run's message"});
    support::write_lines("NOTES.ANN", lines);
    pljoin::MergeRun local;
    // A test that looks at the run afterwards, such as at its window, passes its own; otherwise a
    // fresh run keeps cases apart.
    pljoin::MergeRun& r = run ? *run : local;
    pljoin::Annotator ann(r);
    Drawn d;
    d.xoff = xoff, d.yoff = yoff;
    d.plot = pljointest::written(r, [&] { ann.DOANNOT("NOTES.ANN", pscale, r.out, d.xoff, d.yoff); });
    // DOANNOT leaves the error list open so that later calls can add to it, so it has to be closed
    // before it is read back.
    fortio::channels().close(pljoin::kErrorChannel);
    d.errors = support::read_lines("ERRORS.GKS");
    // One leading pen 1 selection is removed, and only if it is there. A second one, as in the
    // SCALE and TEXT cases, stays and must be in the expected list.
    if (d.plot.size() >= 2 && d.plot[0] == "6" && d.plot[1] == "1") d.plot.erase(d.plot.begin(), d.plot.begin() + 2);
    return d;
}

// With a factor of 50 and offsets 100, 200, the point 10,10 goes to 10*50+100 = 600 and 10*50+200
// = 700. An OFFSET is scaled before it is added: factor 2 and OFFSET 1 -1 turn 10,10 into 12,8.
// Reported command lines show the line as decoding left it: a number without a point has its
// backslash overwritten by one, so LINE\1\2 comes back as LINE\1.2, while 0.1 keeps its backslash.
TEST(PljoinAnnotate, CommandsDrawAndReport) {
    support::ScratchDir dir;
    const std::string long_text(81, 'T');
    // In the expected plots, LINE, BOX and RECTA put a pen selection after their drawing, while
    // TEXT and POLY put it before. A refused command can still leave a pen selection, but a line
    // refused before its command is known leaves nothing.
    struct Case {
        const char* what;
        Lines file;
        float pscale, xoff, yoff;
        Lines plot, errors;
    } cases[] = {
        {"offsets, then plot inches", {"LINE\\0\\0\\10\\10\\", "SCALE\\I\\", "LINE\\0\\0\\10\\10\\"}, 50, 100, 200,
         line("100.,200.", "110.,210.") + pen(1) + pen(1) + line("100.,200.", "600.,700.") + pen(1), {}},
        {"unterminated last parameter", {"LINE\\1\\2\\3\\4"}, 1, 0, 0, pen(1),
         {" Bad LINE parameters LINE\\1.2.3.4"}},
        {"RECTA of four parameters: pen 1, nothing drawn", {"PEN\\4\\", "RECTA\\0\\10\\0\\5\\"}, 1, 0, 0,
         pen(4) + pen(1), {}},
        {"RECTA in pen 3", {"RECTA\\0\\10\\0\\5\\3\\"}, 1, 0, 0, Lines{"6", "3", "15", "0.,0.", "10.,5."} + pen(3),
         {}},
        {"RECTA of two parameters", {"PEN\\4\\", "RECTA\\0\\10\\"}, 1, 0, 0, pen(4) + pen(4),
         {" Bad RECTA parameters RECTA\\0.10."}},
        {"two factors multiply", {"SCALE\\X\\2\\", "SCALE\\x\\2\\", "LINE\\0\\0\\1\\1\\"}, 1, 0, 0,
         pen(1) + pen(1) + line("0.,0.", "4.,4.") + pen(1), {}},
        {"a bad scale", {"SCALE\\Q\\", "SCALE\\X\\z\\"}, 1, 0, 0, pen(1) + pen(1),
         {" Bad SCALE parameters SCALE\\Q\\", " Error decoding z. as F", " BAD SCALE COMMANDSCALE\\X\\z."}},
        {"OFFSET 0 0 clears the offsets passed in", {"OFFSET\\0\\0\\", "LINE\\0\\0\\1\\1\\"}, 1, 100, 200,
         pen(1) + line("0.,0.", "1.,1.") + pen(1), {}},
        {"OFFSET adds scaled", {"SCALE\\X\\2\\", "OFFSET\\1\\-1\\", "LINE\\0\\0\\1\\1\\"}, 1, 10, 10,
         pen(1) + pen(1) + line("12.,8.", "14.,10.") + pen(1), {}},
        {"text with an escaped mark and a trailing blank", {"TEXT\\1\\2\\0.1\\ A|B \\"}, 1, 0, 0,
         pen(1) + Lines{"8", "0.1", "4", "1.,2.", "90.", " A!B"}, {}},
        {"text of the wrong field count", {"TEXT\\1\\2\\0.1\\AB"}, 1, 0, 0, pen(1),
         {" TEXT parameter error TEXT\\1.2.0.1\\AB"}},
        {"comment columns",
         {"     !LINE\\0\\0\\1\\1\\", "! LINE\\0\\0\\1\\1\\ ! cut here", "LINE\\0\\0\\1\\1\\ ! a note", "       !"},
         1, 0, 0, pen(1) + line("0.,0.", "1.,1.") + pen(1),
         {" Command matches *NOTHING!* ! LINE\\0\\0\\1\\1\\", " Command decode error "}},
        {"words compare exactly", {"line\\0\\0\\1\\1\\", "BOXFILL\\1\\3\\"}, 1, 0, 0, pen(1) + pen(1),
         {" Command matches *NOTHING!* line\\0\\0\\1\\1\\", " Bad BOXFIL parameters BOXFILL\\1.3\\"}},
        {"PEN of a bad number", {"PEN\\4\\", "PEN\\x\\"}, 1, 0, 0, pen(4) + pen(1), {" Error decoding x as I"}},
        {"PFILL with an outline", {"PFILL\\3\\5\\", "0 0", "10,0", "10", "10"}, 1, 0, 0,
         pen(1) + Lines{"16", "3", "0.,0.", "10.,0.", "10.,10."} + pen(5) +
             Lines{"3", "0.,0.", "1", "0.,0.", "2", "10.,0.", "2", "10.,10."} + pen(1),
         {}},
        {"PFILL without an outline", {"PFILL\\3\\5\\9\\", "0 0", "10 0", "10 10"}, 1, 0, 0,
         pen(1) + Lines{"16", "3", "0.,0.", "10.,0.", "10.,10."}, {}},
        {"PFILL short of its points", {"PFILL\\3\\", "0 0", "10 0"}, 1, 0, 0, pen(1), {" Bad PFILL parameters PFILL\\3\\"}},
        {"nested boxes", {"BOX\\0\\10\\0\\10\\1\\2\\"}, 1, 0, 0,
         square("0.", "10.") + square("1.", "9.") + square("2.", "8.") + pen(1), {}},
        {"a blank line", {""}, 1, 0, 0, {}, {" Command decode error "}},
        {"alignment codes", {"SETTXT\\90\\X\\Q\\"}, 1, 0, 0, pen(1),
         {" Unknown horizontal aligment code X", " Unknown vertical aligment code Q"}},
        // Lines the tables cannot hold are refused whole.
        {"ten backslashes", {"LINE\\0\\0\\1\\1\\\\\\\\\\\\"}, 1, 0, 0, {},
         {" Command decode error LINE\\0\\0\\1\\1\\\\\\\\\\\\"}},
        {"more points than the table holds", {"POLY\\1001\\"}, 1, 0, 0, pen(1), {" Bad POLY parameters POLY\\1001\\"}},
        {"a text longer than the buffer", {"TEXT\\1\\2\\3\\" + long_text + "\\"}, 1, 0, 0, pen(1),
         {" TEXT parameter error TEXT\\1.2.3." + long_text + "\\"}},
    };
    for (const Case& c : cases) {
        // The annotator and the run are new for each case, so a scale, pen or offset set by one
        // case cannot reach the next.
        const Drawn d = annotated(c.file, c.pscale, c.xoff, c.yoff);
        EXPECT_EQ(d.plot, c.plot) << c.what;
        EXPECT_EQ(d.errors, c.errors) << c.what;
    }
}

TEST(PljoinAnnotate, TextWidensTheWindowOverAllItsCharacters) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    // Starting from the inverted window, the limits checked below can come only from the text.
    r.WINSAVE = pljointest::empty_window();
    annotated({"TEXT\\1\\2\\0.1\\ A|B \\"}, 1, 0, 0, &r);
    EXPECT_EQ(r.WINSAVE.xmin, 1.0f);
    // The width counts five characters, the leading and trailing blanks included, although the
    // plot receives only " A!B": 5 * 0.1 * 0.857 puts xmax at about 1.429. The height of the text
    // does not widen the window in y.
    EXPECT_FLOAT_EQ(r.WINSAVE.xmax, 1.0f + 5 * 0.1f * 0.8571429f);
    EXPECT_EQ(r.WINSAVE.ymin, 2.0f);
    EXPECT_EQ(r.WINSAVE.ymax, 2.0f);
}

// An OFFSET in the file adds to the caller's own variables: 1+5 = 6 and 2+6 = 8. A caller that
// needs the old offsets must keep a copy.
TEST(PljoinAnnotate, OffsetsComeBackChanged) {
    support::ScratchDir dir;
    const Drawn d = annotated({"OFFSET\\5\\6\\"}, 1, 1, 2);
    EXPECT_EQ(d.xoff, 6.0f);
    EXPECT_EQ(d.yoff, 8.0f);
}

TEST(PljoinAnnotate, SecondLevelFile) {
    support::ScratchDir dir;
    support::write_lines("SUB.ANN", {"FILE\\OTHER.ANN\\", "POLY\\2\\", "0 0", "5 5"});
    // This file exists, so its line to 9,9 is absent from the plot because of the nesting limit
    // and not because the file is missing. The rest of SUB.ANN is still carried out after the
    // refusal.
    support::write_lines("OTHER.ANN", {"LINE\\0\\0\\9\\9\\"});
    const Drawn d = annotated({"FILE\\SUB.ANN\\", "LINE\\0\\0\\1\\1\\", "FILE\\NONE.ANN\\"});
    // A pen selection for each of the FILE lines and POLY, then the line after.
    EXPECT_EQ(d.plot, pen(1) + pen(1) + pen(1) + line("0.,0.", "5.,5.") + line("0.,0.", "1.,1.") + pen(1) + pen(1));
    EXPECT_EQ(d.errors, (Lines{" Second level file already open ", " DOANNOT Could not open secondary input file"}));
}

TEST(PljoinAnnotate, MissingFileAndBlankName) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    // One annotator and one run serve the three calls below, which is what lets the second missing
    // file add to the list started by the first.
    pljoin::Annotator ann(r);
    float x = 0, y = 0;
    support::write_lines("ERRORS.GKS", {"an older run's message"});
    const Lines plot = pljointest::written(r, [&] {
        ann.DOANNOT(std::string(512, ' '), 1, r.out, x, y);  // nothing to do, the list untouched
        // This has to be checked between the calls, because the next DOANNOT replaces the file.
        EXPECT_EQ(support::read_lines("ERRORS.GKS"), Lines{"an older run's message"});
        ann.DOANNOT("GONE.ANN", 1, r.out, x, y);
        ann.DOANNOT("GONE.ANN", 1, r.out, x, y);  // the list stays open and goes on
    });
    fortio::channels().close(pljoin::kErrorChannel);
    // A file that cannot be opened leaves no trace in the plot, not even the opening pen
    // selection.
    EXPECT_TRUE(plot.empty());
    EXPECT_EQ(support::read_lines("ERRORS.GKS"), (Lines{" %DOANNOT-F-FOPEN Could not open input file",
                                                        " %DOANNOT-F-FOPEN Could not open input file"}));
}

TEST(PljoinAnnotate, FieldDecoding) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    pljoin::Annotator ann(r);
    support::write_lines("ERRORS.GKS", {});
    // PFDCOD reports to this channel, and without a DOANNOT call the test has to open it itself.
    fortio::channels().open_text(pljoin::kErrorChannel, "ERRORS.GKS", fortio::Status::Replace);
    // Pads the text with blanks to the full line length, puts it in CMLINE and returns the number
    // of fields. PFDCOD then takes fields by number, where field 1 is the command word.
    const auto line_of = [&](std::string text) {
        text.resize(pljoin::kLineLength, ' ');
        ann.CMLINE = text;
        return ann.split_fields();
    };
    bool bad = false;
    // Four backslashes make five fields: the word, " -12 ", "7", an empty one, and "x", which has
    // no closing backslash.
    EXPECT_EQ(line_of("A\\ -12 \\7\\\\x"), 5);
    ann.PFDCOD('I', bad, 2);
    EXPECT_FALSE(bad);
    EXPECT_EQ(ann.INT_VALU, -12);
    ann.PFDCOD('F', bad, 3);  // "7" becomes "7." over its backslash
    EXPECT_FALSE(bad);
    EXPECT_EQ(ann.REAL_VALU, 7.0f);
    EXPECT_EQ(ann.CMLINE.substr(0, 12), "A\\ -12 \\7.\\x");
    ann.PFDCOD('F', bad, 4);  // empty field: silent
    EXPECT_TRUE(bad);
    ann.PFDCOD('C', bad, 5);  // unterminated: silent
    EXPECT_TRUE(bad);
    // The two calls before failed, so this also shows that a good field sets the flag back to
    // false. The same field was read as an integer above, and that left its text unchanged.
    ann.PFDCOD('F', bad, 2);  // the point goes after the last non-blank, inside the field
    EXPECT_FALSE(bad);
    EXPECT_EQ(ann.REAL_VALU, -12.0f);
    EXPECT_EQ(ann.CMLINE.substr(0, 8), "A\\ -12.\\");
    // The closing backslash starts one more field, so five backslashes count as six.
    EXPECT_EQ(line_of("W\\   \\1.5E2\\2.5\\ABCDEFGHIJKL\\"), 6);
    ann.PFDCOD('I', bad, 2);  // all blank
    EXPECT_FALSE(bad);
    EXPECT_EQ(ann.INT_VALU, 0);
    ann.PFDCOD('F', bad, 3);
    EXPECT_EQ(ann.REAL_VALU, 150.0f);
    ann.PFDCOD('I', bad, 4);
    EXPECT_TRUE(bad);
    ann.PFDCOD('C', bad, 5);
    // Twelve letters are cut to ten, and blanks fill the value up to 50 characters.
    EXPECT_EQ(ann.CHAR_VALU, "ABCDEFGHIJ" + std::string(40, ' '));
    fortio::channels().close(pljoin::kErrorChannel);
    // Only the integer read of 2.5 is reported; the empty and the unterminated field set the flag
    // without a message.
    EXPECT_EQ(support::read_lines("ERRORS.GKS"), Lines{" Error decoding 2.5 as I"});
}

}  // namespace
