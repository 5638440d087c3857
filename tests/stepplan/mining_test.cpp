// Mining from a phase and reclaiming from the stockpile: the tolerance, the
// split between mill and stockpile, needs shared by a goal, the stockpile
// per rock, and the cells of the three grids.
#include <cmath>

#include "engine.hpp"

namespace {

constexpr float kAll = 1.0e20f, kRequired = 1.0e21f;

class Mining : public plan::EngineTest {
protected:
    // Rock 10 classes 1..3 and rock 20 classes 1..3 all of type 1: 800 t.
    void one_rich_type() { support::write_text("CUTOFF.DAT", "10 0.2 999\n20 0.2 999\n"); }
};

TEST_F(Mining, WithinATenthOfATonTheTypeIsEmptied) {
    ASSERT_TRUE(start());
    s->MINEPHASE(1, 2, 200.0f);  // 100 t of type 2 left
    EXPECT_NEAR(ph().AVTON[2], 100.0f, 1e-3f);
    s->MINEPHASE(1, 2, 99.95f);
    EXPECT_EQ(ph().AVTON[2], 0.0f);
    EXPECT_EQ(ph().AVGRD[2][0], 0.0f);
    EXPECT_NEAR(ph().LVTON[2], 300.0f, 1e-3f);

    ASSERT_TRUE(start());
    s->MINEPHASE(1, 2, 200.0f);
    s->MINEPHASE(1, 2, 99.8f);
    EXPECT_NEAR(ph().AVTON[2], 0.2f, 1e-3f);
    // The grade of what is left does not change with the tons taken.
    EXPECT_NEAR(ph().AVGRD[2][0], 290.0f / 300.0f, 1e-4f);
}

TEST_F(Mining, ExcessOverTheNeedGoesToTheStockpile) {
    one_rich_type();
    set.rec.set_real("PERTARG", 0.0f, 1, 1);  // no waste target
    ASSERT_TRUE(start());
    s->MINEPHASE(1, 1, 500.0f);
    EXPECT_EQ(s->SCHTON[1], 300.0f);
    EXPECT_EQ(s->STKTON[1], 200.0f);
    EXPECT_EQ(s->NETTON[1], -200.0f);
    EXPECT_EQ(s->NEED[1], 0.0f);
    EXPECT_EQ(s->NEED[0], -200.0f);
    EXPECT_EQ(s->MINTON, 500.0f);
    EXPECT_FLOAT_EQ(s->STKVOL[1], 100.0f);  // 200 t over the factor 2
    // The stockpile is kept by rock: 500 of 800 t taken evenly from both rocks.
    const auto& r10 = s->rock_stock[0];
    const auto& r20 = s->rock_stock[1];
    EXPECT_FLOAT_EQ(r10.RSTON[1] + r20.RSTON[1], 200.0f);
    EXPECT_FLOAT_EQ(r10.RSTON[1] / r20.RSTON[1], 600.0f / 200.0f);
    s->GOALGRID();
    s->PHASEROW(0);
    EXPECT_EQ(at(3001, 2, 1), "200.0");
    EXPECT_EQ(at(2001, 2, 3), "-200.0");  // waste need in row 3
    // Waste taken beyond its need makes the need negative, never stock.
    s->MINEPHASE(1, 0, 100.0f);
    EXPECT_EQ(s->NEED[0], -300.0f);
    EXPECT_EQ(s->STKTON[0], 0.0f);
}

TEST_F(Mining, OverMinedTypeSendsEverythingToTheStockpile) {
    set.rec.set_real("PERTARG", -50.0f, 2, 1);
    ASSERT_TRUE(start());
    s->MINEPHASE(1, 1, 100.0f);
    EXPECT_EQ(s->STKTON[1], 100.0f);
    EXPECT_EQ(s->SCHTON[1], 0.0f);
    EXPECT_EQ(s->NEED[1], -50.0f);
    EXPECT_EQ(s->STOCKFR[1], 1.0f);
    // Nothing taken: the stockpile fraction is 0, not 0/0.
    s->MINEPHASE(1, 1, 0.0f);
    EXPECT_EQ(s->STOCKFR[1], 0.0f);
    EXPECT_FALSE(std::isnan(s->STKGRD[1][0]));
    EXPECT_FALSE(std::isnan(s->rock_stock[0].RSTON[1]));
}

TEST_F(Mining, RequiredForEveryTypeSharesTheNeedOfACommonGoal) {
    set.rec.set_int("ICOMMON", 1);
    set.rec.set_int("IGOALNO", 1, 2);
    set.rec.set_int("IGOALNO", 1, 3);
    ASSERT_TRUE(start());
    EXPECT_EQ(s->TARGET[2], 300.0f);  // both types carry goal 1's target
    s->MINEPHASE(1, -1, kRequired);
    EXPECT_EQ(s->SCHTON[0], 500.0f);
    EXPECT_EQ(s->SCHTON[1], 300.0f);
    EXPECT_EQ(s->SCHTON[2], 0.0f);  // type 2 asks for what type 1 left of goal 1
    EXPECT_EQ(s->NEED[1], 0.0f);
    EXPECT_EQ(s->NEED[2], 0.0f);
    s->GOALGRID();
    EXPECT_EQ(at(2001, 3, 3), "300.0");  // COMMON row: the goal's scheduled tons
    EXPECT_EQ(at(2001, 4, 3), "0.375");
    EXPECT_EQ(at(2001, 3, 4), "0.0");   // NEEDED row
}

TEST_F(Mining, ReclaimKeepsTheGradesAndStockRAll) {
    one_rich_type();
    set.rec.set_real("PERTARG", 100.0f, 2, 1);
    ASSERT_TRUE(start());
    s->MINEPHASE(1, 1, 500.0f);  // 100 to the mill, 400 to the stockpile
    const float grade = s->STKGRD[1][0];
    EXPECT_GT(grade, 0.0f);
    s->RECLAIMSTOCK(1, 100.0f);
    EXPECT_EQ(s->STKTON[1], 300.0f);
    EXPECT_FLOAT_EQ(s->STKGRD[1][0], grade);
    EXPECT_EQ(s->RECTON, 100.0f);
    EXPECT_EQ(s->NEED[1], -100.0f);
    EXPECT_EQ(s->NETTON[1], -300.0f);
    // The rows receive the reclaimed tonnage of their rocks.
    EXPECT_FLOAT_EQ(s->rows[0].ROCKTON[1] + s->rows[1].ROCKTON[1], 200.0f);
    // "S R" reclaims every stockpile whole.
    s->RECLAIMSTOCK(-1, kRequired);
    EXPECT_EQ(s->STKTON[1], 0.0f);
    EXPECT_EQ(s->RECTON, 400.0f);
    EXPECT_EQ(s->rock_stock[0].RSTON[1], 0.0f);
    s->PHASEROW(0);
    EXPECT_EQ(at(3001, 2, 1), "0.0");
}

TEST_F(Mining, EveryTypeAllEmptiesTheLevel) {
    ASSERT_TRUE(start());
    s->MINEPHASE(1, -1, kAll);
    EXPECT_EQ(ph().LVLEFT, 0.0f);
    EXPECT_EQ(s->SCHTON[0], 800.0f);
    EXPECT_EQ(s->SCHTON[1], 300.0f);
    EXPECT_EQ(s->STKTON[1], 100.0f);
    EXPECT_EQ(s->STKTON[2], 100.0f);
    // Rock detail: the rows hold what went to the mill.
    float rock_mill = 0;
    for (const auto& row : s->rows) rock_mill += row.ROCKTON[0] + row.ROCKTON[1] + row.ROCKTON[2];
    EXPECT_FLOAT_EQ(rock_mill, 800.0f + 300.0f + 200.0f);
}

}  // namespace
