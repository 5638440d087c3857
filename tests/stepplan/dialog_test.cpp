// The scheduling dialog on the headless backend: the command grammar, the
// input errors, the menu, the journal with replay and undo, and how each
// way of ending the run treats the flag file.
#include <filesystem>

#include "plan_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using plan::cmd;

class Dialog : public plan::PlanTest {
protected:
    // Runs the script; the command field's text at each wait is kept.
    plan::Result go(const std::string& script, const std::vector<int>& answers = {}) {
        fields.clear();
        return run(script, [this](const platform::Kit& k) {
            const platform::Dialog* d = k.dialog(10430);
            fields.push_back(d ? d->control(1015)->text : "?");
        }, answers);
    }
    // The reports of a run, for comparing runs.
    std::string reports() {
        return slurp("SCHEDBEN.PRN") + "|" + slurp("SCHEDRCK.PRN") + "|" + slurp("SCHEDBEN_VOL.PRN") + "|" +
               slurp("SCHEDRCK_VOL.PRN");
    }
    std::string reports_of(const std::string& script, const std::vector<int>& answers = {}) {
        fs::remove("SCHEDULE.JOU");
        go(script, answers);
        return reports();
    }
    bool field_shown(const std::string& text) const {
        for (const auto& f : fields)
            if (f == text) return true;
        return false;
    }
    int count(const plan::Result& r, const std::string& line) const {
        int n = 0;
        for (const auto& l : r.lines) n += l == line;
        return n;
    }

    std::vector<std::string> fields;
};

TEST_F(Dialog, SpellingsOfOneCommandGiveTheSameSchedule) {
    set.rec.set_int("IVOLRPT", 1);
    struct Case {
        std::string a, b;
    } cases[] = {
        {cmd("1 2 A") + cmd("s 2 r"), cmd("1 2 A") + cmd("S 2 R")},
        {cmd("1,1,100"), cmd("1 1 100")},
        {cmd("1 1 -5"), cmd("1 1 5")},
        {cmd("1 1 100") + cmd(""), cmd("1 1 200")},  // an empty command repeats the last
        {cmd("1 1 1e5") + cmd("1 0 10"), cmd("1 0 10")},  // a rejected command changes nothing
        {cmd("1 1 1234567890") + cmd("1 0 10"), cmd("1 0 10")},
        {cmd("1 2 R"), cmd("1 2 200")},
        {"menu 29101\n", cmd("1 A")},
        {"menu 29201\n", cmd("1 R")},
        {"menu 29007\n" + cmd("1 A"), cmd("F") + cmd("1 A")},
    };
    for (const Case& c : cases) {
        const std::string a = reports_of(c.a + cmd("F")), b = reports_of(c.b + cmd("F"));
        EXPECT_EQ(a, b) << c.a << " / " << c.b;
    }
}

TEST_F(Dialog, InputErrorsAreShownInTheCommandField) {
    set.rec.set_int("NPH", 12);
    for (int p = 2; p <= 12; ++p) {
        set.phase(p, "P" + std::to_string(p) + ".TON", "PH" + std::to_string(p), 3, {10, 20});
        set.process(p, 1, 1, {0.2f, 0.5f, 1.0f});
        support::write_sample_ton("P" + std::to_string(p) + ".TON");
    }
    struct Case {
        std::string script, shown;
    } cases[] = {
        {"menu 29114\n", "PHASE INPUT ERROR!"},  // 14 A with 12 phases
        {cmd(""), "PHASE INPUT ERROR!"},        // the first command of a period
        {cmd("F") + cmd(""), "PHASE INPUT ERROR!"},
        {cmd("0 1 5"), "PHASE INPUT ERROR!"},
        {cmd("1.5 1 5"), "PHASE INPUT ERROR!"},
        {cmd("S 0 100"), "ORE TYPE INPUT ERROR!"},
        {cmd("1 3 100"), "ORE TYPE INPUT ERROR!"},
        {cmd("S A") + cmd(""), "PHASE INPUT ERROR!"},   // repeats only a phase command
        {cmd("1 A") + cmd(""), "ORE TYPE INPUT ERROR!"},  // with a type number
        {cmd("1 1 1e5"), "TONNAGE VALUE INPUT ERROR!"},
        {cmd("1 1 1.2.3"), "TONNAGE VALUE INPUT ERROR!"},
    };
    for (const Case& c : cases) {
        fs::remove("SCHEDULE.JOU");
        go(c.script);
        EXPECT_TRUE(field_shown(c.shown)) << c.script;
        // Rejected commands are not journaled.
        const std::string jou = slurp("SCHEDULE.JOU");
        EXPECT_EQ(jou.find("14 A"), std::string::npos);
        EXPECT_EQ(jou.find("S 0"), std::string::npos) << jou;
    }
    // The prompt over the command field.
    bool prompt = false;
    run("", [&](const platform::Kit& k) {
        prompt = k.dialog(10430)->control(1017)->text ==
                 "?Phase ([F]inish, [S]tock, or #)Type and Tons ([A]ll or Value)";
    });
    EXPECT_TRUE(prompt);
}

TEST_F(Dialog, UndoReplaysTheJournalWithoutTheLastCommand) {
    set.rec.set_int("IVOLRPT", 1);
    const std::string c1 = cmd("1 1 100"), c2 = cmd("1 0 A"), c3 = cmd("1 2 50");
    const std::string want = reports_of(c1 + c2 + cmd("F") + cmd("F"));
    const std::string phase_want = slurp("PHASE.PRN");
    fs::remove("SCHEDULE.JOU");
    const auto r = go(c1 + c2 + c3 + "button 1028\n" + cmd("F") + cmd("F"));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(reports(), want);
    EXPECT_EQ(slurp("PHASE.PRN"), phase_want);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "1 1 100\r\n1 0 A\r\nF\r\nF\r\n");

    // Undo across a period end, and an undo with nothing left only beeps.
    fs::remove("SCHEDULE.JOU");
    const auto u = go(c1 + cmd("F") + "button 1028\nbutton 1028\nbutton 1028\n" + cmd("F") + cmd("F"));
    EXPECT_EQ(count(u, "beep"), 1);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "F\r\nF\r\n");
}

TEST_F(Dialog, AFinishedJournalReplaysWithYes) {
    const std::string want = reports_of(cmd("1 1 100") + cmd("S 1 10") + cmd("F") + cmd("1 A") + cmd("F"));
    const std::string journal = slurp("SCHEDULE.JOU");
    EXPECT_EQ(journal, "1 1 100\r\nS 1 10\r\nF\r\n1 A\r\nF\r\n");
    fs::remove("DONE.FLG");
    const auto r = go("", {platform::kYes});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(reports(), want);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), journal);
    EXPECT_EQ(r.flag, " SCHEDBEN.PRN\r\n");
    bool asked = false, waited = false;
    for (const auto& l : r.lines) {
        asked = asked || l.find("Journal File SCHEDULE.JOU currently exists. \r Press YES to use, or NO to start from "
                                "scratch.\r Press CANCEL to exit the program without disturbing this file.") !=
                             std::string::npos;
        waited = waited || l == "wait: no more events";
    }
    EXPECT_TRUE(asked);
    EXPECT_FALSE(waited);  // the replay finished the schedule

    // A journal that stops in the middle: the user goes on after it.
    support::write_text("SCHEDULE.JOU", "1 1 100\nS 1 10\n");
    go(cmd("F") + cmd("1 A") + cmd("F"), {platform::kYes});
    EXPECT_EQ(reports(), want);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "1 1 100\nS 1 10\nF\r\n1 A\r\nF\r\n");  // new lines appended

    // NO starts from scratch: the journal is replaced by the first command.
    go(cmd("1 1 100") + cmd("F") + cmd("F"), {platform::kNo});
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "1 1 100\r\nF\r\nF\r\n");
}

TEST_F(Dialog, FinishedWithTotalScheduleEndsEveryPeriod) {
    set.rec.set_int("NPER", 3);
    const auto r = go(cmd("1 1 50") + "menu 29005\n");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "1 1 50\r\nF\r\nF\r\nF\r\n");
    EXPECT_EQ(r.flag, " SCHEDBEN.PRN\r\n");
}

TEST_F(Dialog, EndsOfTheRunAndTheFlagFile) {
    struct Case {
        std::string script;
        std::vector<int> answers;
        bool flag;
    } cases[] = {
        {cmd("1 1 100") + "menu 29004\n", {}, true},  // Exit in the middle of a period
        {cmd("1 1 100") + "close\n", {}, true},       // the close box acts as Exit
        {cmd("1 1 100") + "button 2\n", {}, false},   // QUIT
        {cmd("F") + cmd("F"), {}, true},
        {"", {platform::kCancel}, false},             // CANCEL at the journal question
    };
    for (const Case& c : cases) {
        if (c.answers.empty())
            fs::remove("SCHEDULE.JOU");
        else
            support::write_text("SCHEDULE.JOU", "1 1 100\n");
        support::write_text("DONE.FLG", "old");
        const auto r = go(c.script, c.answers);
        EXPECT_EQ(r.rc == 0, c.flag) << c.script;
        EXPECT_EQ(!r.flag.empty(), c.flag) << c.script;
    }
    // CANCEL leaves the journal alone.
    EXPECT_EQ(slurp("SCHEDULE.JOU"), "1 1 100\n");
    // Exit writes no period-end lines for the period it interrupts.
    fs::remove("SCHEDULE.JOU");
    go(cmd("1 1 100") + "menu 29004\n");
    EXPECT_EQ(slurp("SCHEDBEN.PRN").find("TOTAL MINED"), std::string::npos);
}

TEST_F(Dialog, MovesHelpAndLongJournalLines) {
    bool moved = false;
    const std::string longcmd = "1 1 100" + std::string(40, ' ') + "extra words to the end of the field";
    auto r = run("moveto 40 40\nmenu 29008\n" + cmd(longcmd) + cmd("F") + cmd("F"), [&](const platform::Kit& k) {
        const platform::Dialog* d = k.dialog(10430);
        moved = moved || (d->x == 5 && d->y == 62 && d->shown);
    });
    EXPECT_TRUE(moved);
    bool help = false;
    for (const auto& l : r.lines) help = help || l.find("help ") == 0;
    EXPECT_TRUE(help);
    // The journal keeps the command field's 64 characters.
    EXPECT_EQ(slurp("SCHEDULE.JOU").substr(0, 66), longcmd.substr(0, 64) + "\r\n");
}

TEST_F(Dialog, MaxlinesExceededStillCarriesTheCommandOut) {
    set.rec.set_int("NPER", 1);
    std::string journal;
    for (int n = 0; n < 15000; ++n) journal += "1 0 0.01\n";
    support::write_text("SCHEDULE.JOU", journal);
    const auto r = go(cmd("F"), {platform::kYes});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Maxlines Exceeded"}));
    EXPECT_NE(slurp("SCHEDBEN.PRN").find("TOTAL MINED"), std::string::npos);
    EXPECT_EQ(slurp("SCHEDULE.JOU"), journal);
}

}  // namespace

namespace {

class Periods : public plan::PlanTest {};

TEST_F(Periods, ANewCutoffFileReassignsTheRestOfTheLevel) {
    set.rec.set_int("NPER", 3);
    set.rec.set_int("CUTLAST", 1, 1);
    set.rec.set_text("CUTFILE", "CUT2.DAT", 2);
    set.rec.set_int("CUTLAST", 2, 2);  // period 3: no file applies, CUT2.DAT stays
    support::write_text("CUT2.DAT", "10 0.2 999\n20 0.5 999\n");
    std::vector<std::string> type1, type2, period;
    const auto r = run(cmd("1 0 100") + cmd("F") + cmd("F") + cmd("F"), [&](const platform::Kit& k) {
        period.push_back(k.dialog(10430)->control(1030)->text.substr(0, 6));
        type1.push_back(plan::cell(k, 1001, 4, 12));
        type2.push_back(plan::cell(k, 1001, 6, 12));
    });
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.errors.empty());
    // Two waits a command (the field typed, then Enter).
    const std::vector<std::string> four{"YEAR 1", "YEAR 1", "YEAR 1", "YEAR 1"};
    EXPECT_EQ(std::vector<std::string>(period.begin(), period.begin() + 4), four);
    EXPECT_EQ(std::vector<std::string>(period.begin() + 4, period.end()),
              (std::vector<std::string>{"YEAR 2", "YEAR 2", "YEAR 3", "YEAR 3"}));
    EXPECT_EQ(type1, (std::vector<std::string>{"400.0", "400.0", "400.0", "400.0", "700.0", "700.0", "700.0", "700.0"}));
    EXPECT_EQ(type2, (std::vector<std::string>{"300.0", "300.0", "300.0", "300.0", "0.0", "0.0", "0.0", "0.0"}));
}

}  // namespace
