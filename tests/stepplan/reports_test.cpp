// The schedule reports of a scripted two-period run with two processes and
// the volume reports: whole files against golden copies, and each row
// format at its exact width.
#include <sstream>

#include "plan_fixture.hpp"
#include "support/golden.hpp"

namespace {

using plan::cmd;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
    for (const auto& l : lines)
        if (l == want) return true;
    return false;
}

class Reports : public plan::PlanTest {
protected:
    Reports() {
        // Process 2: two grade items, one cut-off; ore type 2 is of process 2.
        set.process(1, 2, 2, {0.4f});
        set.rec.set_int("OTPROC", 2, 2);
        set.rec.set_int("IVOLRPT", 1);
        set.rec.set_int("NDIGGRD", 2, 2, 1);
        const reserves::ReserveCounts c{2, 2, 3, 0, 2};
        support::TonFileBuilder ton(c);
        auto& a = ton.rock(3, 1, 10);
        const double tons[4] = {600, 300, 100, 1000}, metal[4] = {380, 290, 150, 420};
        for (int s = 1; s <= 4; ++s) a.set(1, 1, s, tons[s - 1]).set(1, 2, s, metal[s - 1]);
        a.set(2, 1, 4, 1000).set(2, 1, 1, 250).set(2, 2, 4, 300).set(2, 2, 1, 200).set(2, 3, 4, 100).set(2, 3, 1, 80);
        auto& b = ton.rock(3, 2, 20);
        b.set(1, 1, 4, 500).set(1, 1, 1, 200).set(1, 2, 4, 120).set(1, 2, 1, 90);
        b.set(2, 1, 4, 500);
        ton.rock(1, 1, 10).set(1, 1, 4, 200.0).set(2, 1, 4, 200.0);
        ton.write("P1.TON");
        support::write_text("CUTOFF.DAT", "10 0.2 0.4\n20 0.5 999\n");
    }
};

TEST_F(Reports, TwoPeriodsWithStockpileAndVolumes) {
    const auto r = run(cmd("1 1 350") + cmd("1 0 200") + cmd("S 1 20") + cmd("F") + cmd("1 A") + cmd("F"));
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_TRUE(r.errors.empty());
    for (const char* f : {"SCHEDBEN.PRN", "SCHEDRCK.PRN", "PHASE.PRN", "SCHEDBEN_VOL.PRN", "SCHEDRCK_VOL.PRN"})
        support::expect_golden(f, "stepplan", std::string("two_periods_") + f);

    const auto ben = lines_of(slurp("SCHEDBEN.PRN"));
    // Bench row: 59 characters, then the grade columns: type 1 (process 1)
    // shows its grade, process 2's two columns hold dots.
    EXPECT_TRUE(has_line(ben, " WEST               120.0 HIGH GRADE                  350.0   0.633  ......  ......"));
    EXPECT_TRUE(has_line(ben, " WEST               120.0 LOW GRADE                     0.0  ......    0.00   0.000"));
    EXPECT_TRUE(has_line(ben, " WEST               120.0 Waste                       200.0"));
    // The names of the net, total and stock rows as the answer set holds them.
    EXPECT_TRUE(has_line(ben, " NET FROM STOCK             HIGH GRADE                -30.0   0.633  ......  ......"));
    EXPECT_TRUE(has_line(ben, " TOTAL                    Waste                       200.0"));
    EXPECT_TRUE(has_line(ben, " ENDING STOCKPILE           HIGH GRADE                 30.0   0.633  ......  ......"));
    EXPECT_TRUE(has_line(ben, " TOTAL MINED        550.0"));
    EXPECT_TRUE(has_line(ben, " TOTAL RECLAIM       20.0"));
    // The heading: 59 characters and the grade names at the grade columns.
    EXPECT_TRUE(has_line(ben, " PHASE              LEVEL    MATERIAL                  TONS  G11     G21     G22"));
    EXPECT_TRUE(has_line(ben, std::string(59 + 24, '-')));
    const auto rck = lines_of(slurp("SCHEDRCK.PRN"));
    EXPECT_TRUE(has_line(rck, "  ROCK     MATERIAL                 TONS  G11     G21     G22"));
    EXPECT_TRUE(has_line(rck, "   10  LOW GRADE                     0.0  ......    0.00   0.000"));
    EXPECT_TRUE(has_line(rck, "   20  Waste                        93.0"));
    const auto vol = lines_of(slurp("SCHEDBEN_VOL.PRN"));
    EXPECT_TRUE(has_line(vol, " WEST               120.0        100.0               175.0                 0.0"));
    EXPECT_TRUE(has_line(vol, " NET FROM STOCK                  -15.0                 0.0"));
    EXPECT_TRUE(has_line(vol, " TOTAL MINED        275.0"));
    EXPECT_TRUE(has_line(vol, "    10     2.000"));
    const auto phase = lines_of(slurp("PHASE.PRN"));
    EXPECT_EQ(phase[1], "   0,    1");
    EXPECT_TRUE(has_line(phase, "   1,     120.0"));
}

TEST_F(Reports, NothingTakenWritesNothingAndAWasteOnlyLevelStillListsTheTypes) {
    // Period 1: nothing; period 2: the top level's waste, then its ore.
    const auto r = run(cmd("F") + cmd("1 0 A") + cmd("1 1 A") + cmd("1 2 A") + cmd("F"));
    ASSERT_EQ(r.rc, 0);
    const auto ben = lines_of(slurp("SCHEDBEN.PRN"));
    // Between the first period's heading and the second one no phase line.
    std::size_t second = 0;
    for (std::size_t i = 0; i < ben.size(); ++i)
        if (ben[i] == " YEAR 2") second = i;
    for (std::size_t i = 0; i < second; ++i) EXPECT_EQ(ben[i].find(" WEST "), std::string::npos) << ben[i];
    const auto phase = lines_of(slurp("PHASE.PRN"));
    EXPECT_EQ(phase[1], "   0,    1");
    EXPECT_EQ(phase[2], "   0,    2");
}

}  // namespace
