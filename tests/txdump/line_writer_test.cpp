// VALOUT and the line writer on hand-made items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "programs/txdump/line_writer.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using txdump::LineItems;
using txdump::VALOUT;

// Checks the text of single numbers through VALOUT, then whole lines through WRITEME_TX. The
// tables use M for a missing value. Writer opens an output and a report file, hands the items
// over, closes both and returns the output's bytes, so the expected strings include the line end.
constexpr double M = static_cast<double>(store::kMissing);

TEST(Valout, DecimalsPointsAndOverflow) {
    // Decimals 0 keeps the point and -1 drops it. 1e20 with two decimals needs 24 characters, more
    // than the 16 of the result, and turns into stars. -2.25 is exact in binary, so -2.3 shows
    // that a half rounds away from zero.
    const struct {
        double v;
        int d;
        const char* want;
    } cases[] = {{7, 0, "7."}, {7, -1, "7"}, {0.5, 3, "0.500"}, {1e20, 2, "****************"},
                 {-2.25, 1, "-2.3"}, {1.5, 2, "1.50"}, {M, 2, "-999.99"}};
    for (const auto& c : cases) EXPECT_EQ(VALOUT(c.v, c.d), fortio::pad(c.want, 16)) << c.v << " " << c.d;
}

// One line of the given layout, read back from the text file.
struct Writer {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    txdump::LineWriter w;
    int status = -1;
    std::string report;
    std::string line(std::vector<double> v, std::vector<int> ndig, int layout, std::vector<int> blank = {},
                     std::vector<int> width = {}) {
        const auto n = v.size();
        // Lists left out or too short are filled up, with no blanking and width 10, so a case
        // names only what it tests.
        blank.resize(n, 0);
        width.resize(n, 10);
        auto& ch = fortio::channels();
        auto& out = ch.open_text(3, "OUT.TXT", fortio::Status::Replace);
        auto& rep = ch.open_text(2, "REP.PRN", fortio::Status::Replace);
        // LineItems takes the widths before the blank flags, the reverse of this method's
        // parameters.
        status = w.WRITEME_TX(LineItems{v, ndig, width, blank, static_cast<int>(n)}, layout, out, rep);
        // Both channels are closed before the files are read back by name.
        ch.close(3);
        ch.close(2);
        report = fortio::read_all_text("REP.PRN");
        return fortio::read_all_text("OUT.TXT");
    }
};

TEST(WritemeTx, DelimitedLayouts) {
    Writer w;
    const struct {
        std::vector<double> v;
        std::vector<int> ndig;
        int layout;
        std::vector<int> blank;
        const char* want;
    } cases[] = {
        {{1.5, M, 7}, {2, 2, -1}, txdump::Comma, {0, 1, 0}, "1.50,,7"},
        {{1.5, 2.25, M}, {2, 2, 2}, txdump::Comma, {0, 0, 1}, "1.50,2.25,"},
        {{M, 2.25, 7}, {2, 2, -1}, txdump::Comma, {1, 0, 0}, ",2.25,7"},
        {{1.5}, {2}, txdump::Comma, {}, "1.50,"},
        {{1.5}, {2}, txdump::Space, {}, "1.50"},
        {{1.5, M, 7}, {2, 2, 0}, txdump::Space, {0, 1, 0}, "1.50  7."},
        {{1.5, 2.25, M}, {2, 2, 2}, txdump::Space, {0, 0, 1}, "1.50 2.25"},
        {{1.5, 2.25, M}, {2, 2, 2}, txdump::Tab, {0, 0, 1}, "1.50\t2.25\t"},
        {{1.5, M, 7}, {2, 2, -1}, txdump::Tab, {0, 1, 0}, "1.50\t\t7"},
        {{M, 3}, {2, 0}, txdump::Comma, {0, 0}, "-999.99,3."},  // BLANKMISS 0: the value as given
    };
    // A lone item still gets a comma after it. An empty last item keeps its comma or tab, while
    // the space layout drops the trailing blank; in the middle both separators stay, as in "1.50
    // 7.".
    for (const auto& c : cases) {
        EXPECT_EQ(w.line(c.v, c.ndig, c.layout, c.blank), std::string(c.want) + "\r\n") << c.want;
        EXPECT_EQ(w.status, 0);
    }
}

TEST(WritemeTx, FixedWidthFieldsAndTheWidthError) {
    Writer w;
    // Fields of 6, 9 and 3 characters, right-aligned with nothing between them. The blank flag of
    // the second item has no effect in this layout: -999.99 is written.
    EXPECT_EQ(w.line({1.5, M, 7}, {2, 2, -1}, txdump::Fixed, {0, 1, 0}, {6, 9, 3}), "  1.50  -999.99  7\r\n");
    EXPECT_EQ(w.line({123.5}, {1}, txdump::Fixed, {}, {5}), "123.5\r\n");  // the value may fill its field
    // 123.5 needs five characters. With four the whole line is withheld, status is 1, and both a
    // box and the report tell of it.
    EXPECT_EQ(w.line({123.5}, {1}, txdump::Fixed, {}, {4}), "");
    EXPECT_EQ(w.status, 1);
    EXPECT_EQ(w.boxes.errors().back(), " Column Width for column  1 not wide enough for value 123.5");
    EXPECT_EQ(w.report, " FATAL ERROR: Bad column width for fixed format\r\n\r\n");
    EXPECT_EQ(w.line({0}, {-1}, txdump::Fixed, {}, {0}), "");  // width 0 never fits
    EXPECT_EQ(w.status, 1);

    // 48 fields of 30 characters: 1440 characters, none cut.
    std::vector<double> v(48, 12345.5);
    const std::string line = w.line(v, std::vector<int>(48, 3), txdump::Fixed, {}, std::vector<int>(48, 30));
    EXPECT_EQ(line.size(), 48u * 30u - 0u + 2u);
    // The last field starts at 47 * 30 = 1410; 12345.500 takes 9 of its 30 characters, which
    // leaves 21 blanks.
    EXPECT_EQ(line.substr(1410, 30), std::string(21, ' ') + "12345.500");
}

}  // namespace
