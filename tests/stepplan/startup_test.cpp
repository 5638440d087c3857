// STEPPLAN's start-up and end: window, answer set, headings, grid labels,
// ton-file checks, and the flag file at the end.
#include <filesystem>

#include "plan_fixture.hpp"
#include "programs/stepplan/stepplan_answers.hpp"

namespace {

namespace fs = std::filesystem;
using plan::cell;
using plan::cmd;

// Starts the program inside the test process and checks what it shows at its first wait for an
// event, or how it refuses bad input before it gets that far. Most tests change the fixture's
// answer set or files, then call run() and look at the kit in the callback or at the returned
// messages and flag text. Two tests set up the probe backend themselves, because they need a
// missing answer set or other arguments than run() passes. One decodes the answers directly,
// without a program run.
class Startup : public plan::PlanTest {};

TEST_F(Startup, WindowLabelsAndHeadingsAtTheFirstWait) {
    set.rec.set_int("NPH", 5);
    for (int p = 2; p <= 5; ++p) {
        // Phase 1 comes from the fixture; each further phase needs its own ton file, name, rock
        // list and cut-offs.
        set.phase(p, "P" + std::to_string(p) + ".TON", "PH" + std::to_string(p), 3, {10, 20});
        set.process(p, 1, 1, {0.2f, 0.5f, 1.0f});
        support::write_sample_ton("P" + std::to_string(p) + ".TON");
    }
    set.rec.set_int("NDIGGRD", 9, 1, 1);
    ::setenv("APPDATA", dir.path().c_str(), 1);  // no WININFO.DAT there
    // The callback runs at every wait, but only the first one shows the start-up state. The flag
    // is checked after the run too, since a program that did not wait at all would otherwise pass.
    bool seen = false;
    auto r = run("", [&](const platform::Kit& k) {
        if (seen) return;
        seen = true;
        EXPECT_EQ(k.window().w, 786);
        EXPECT_EQ(k.window().h, 532);
        EXPECT_EQ(k.window().title, "STEPPLAN Schedule test");
        EXPECT_EQ(k.window().menu.id, 29050);
        EXPECT_EQ(k.window().toolbar.size(), 34u);
        const platform::Dialog* d = k.dialog(10430);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, 2);
        EXPECT_EQ(d->y, 62);
        EXPECT_EQ(d->caption, "STEPPLAN YEAR 1");
        // Five phases fill rows 8 to 12.
        for (int row = 1; row <= 7; ++row) EXPECT_EQ(cell(k, 1001, 1, row), "") << row;
        // The phases sit at the bottom of the grid: with five of them phase p is in row 7 + p, so
        // phase 1 is in row 8 and phase 5 in row 12.
        EXPECT_EQ(cell(k, 1001, 1, 8), "#1  WEST");
        EXPECT_EQ(cell(k, 1001, 1, 12), "#5  PH5");
        EXPECT_EQ(cell(k, 1001, 2, 8), "120.0");  // the top level's elevation
        EXPECT_EQ(cell(k, 1001, 3, 8), "800.0");  // waste
        EXPECT_EQ(cell(k, 1001, 4, 8), "400.0");
        EXPECT_EQ(cell(k, 1001, 5, 8), "0.375");  // NDIGGRD(1,1) = 9 became 3
        EXPECT_EQ(cell(k, 2001, 1, 3), "NEEDED");
        EXPECT_EQ(cell(k, 3001, 1, 1), "Stockpile");
        // Ore type t has its heading in control 1017 + t over the phase grid and in 1022 + t over
        // the goal grid, so 1020 is type 3 and 1027 type 5. Names keep their padding to 20
        // characters.
        EXPECT_EQ(d->control(1018)->text, "HIGH GRADE          ");
        EXPECT_EQ(d->control(1023)->text, "HIGH GRADE          ");
        EXPECT_EQ(d->control(1024)->text.substr(0, 9), "LOW GRADE");
        EXPECT_EQ(d->control(1020)->text, " ");  // NORE = 2: types 3..5 blank
        EXPECT_EQ(d->control(1027)->text, " ");
    });
    EXPECT_TRUE(seen);
    // The script's end is a close request: Exit, the flag file names the bench report.
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.infos, (std::vector<std::string>{" Program will exit now"}));
    EXPECT_EQ(r.flag, " SCHEDBEN.PRN\r\n");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST_F(Startup, WindowInfoSizeAndCommonGoalHeadings) {
    const fs::path folder = dir.path() / "Quintvale" / "Strativa8X";
    fs::create_directories(folder);
    support::write_text(folder / "WININFO.DAT", "900, 600\n");
    ::setenv("APPDATA", dir.path().c_str(), 1);
    set.rec.set_int("NORE", 3);
    set.rec.set_int("OTPROC", 1, 3);
    set.rec.set_int("ICOMMON", 1);
    // The index is one more than the ore type: 2, 3 and 4 are types 1, 2 and 3.
    set.rec.set_int("IGOALNO", 1, 2);
    set.rec.set_int("IGOALNO", 1, 3);
    set.rec.set_int("IGOALNO", 2, 4);
    support::write_text("CUTOFF.DAT", "10 0.2 0.5 1.0\n20 0.5 999 -1\n");
    bool seen = false;
    run("", [&](const platform::Kit& k) {
        if (seen) return;
        seen = true;
        EXPECT_EQ(k.window().w, 900);
        // The width is used as the file gives it, but the height comes out 20 larger: 600 becomes
        // 620.
        EXPECT_EQ(k.window().h, 620);
        const platform::Dialog* d = k.dialog(10430);
        EXPECT_EQ(d->control(1023)->text, "Common Goal 1");
        EXPECT_EQ(d->control(1024)->text, "Common Goal 1");
        EXPECT_EQ(d->control(1025)->text, "Common Goal 2");
        // With common goals a COMMON row is put in, which moves NEEDED from row 3 to row 4.
        EXPECT_EQ(cell(k, 2001, 1, 3), "COMMON");
        EXPECT_EQ(cell(k, 2001, 1, 4), "NEEDED");
        // Types 1 and 2 share goal 1 and its target (300, column 1 of the targets).
        EXPECT_EQ(cell(k, 2001, 3, 1), "300.0");
        EXPECT_EQ(cell(k, 2001, 5, 1), "300.0");
        // Type t has its tons in column 2t + 1 of this grid, so type 3 is in column 7, with the
        // target of goal 2.
        EXPECT_EQ(cell(k, 2001, 7, 1), "200.0");
    });
    EXPECT_TRUE(seen);
}

TEST_F(Startup, RecordLengthAndHeaderCountsOfAPhase) {
    // Two processes: 3 and 5 grade items, 4 and 2 cut-offs, no volume item.
    set.process(1, 1, 3, {0.2f, 0.5f, 1.0f, 2.0f});
    set.process(1, 2, 5, {0.3f, 0.6f});
    frame::AnswerRecord rec = set.rec;
    // The schedule is built from a copy of the record in memory, so the fixture's set stays as it
    // was.
    stepplan::Schedule s(stepplan::decode_answers(rec));
    const reserves::ReserveCounts c = s.phase(1).counts();
    // The length fits 4-byte values: three, plus 2 processes x 2 rocks x (5 + 1) items x (4 + 1)
    // cut-offs, makes 123, and 123 x 4 = 492. The 76 bytes of the sample file fit likewise: 3 + 1
    // x 2 x 2 x 4 = 19 values.
    EXPECT_EQ(reserves::ton_record_length(c), 492u);
    const reserves::TonFileHeader h = reserves::ton_header(c);
    // The header holds the largest count over the processes, taken separately: 5 grade items come
    // from process 2 and 4 cut-offs from process 1.
    EXPECT_EQ((std::vector<int>{h.NMINSMAX, h.NCUTSMAX, h.NRCKS, h.VARDENS, h.NUMPROC}),
              (std::vector<int>{5, 4, 2, 0, 2}));
}

TEST_F(Startup, RefusedTonFilesStopBeforeTheDialog) {
    // The two differ only in the last count, 2 rocks against 3, so the "rocks" case fails on that
    // setting alone.
    const reserves::ReserveCounts good{1, 1, 3, 0, 2}, other_rocks{1, 1, 3, 0, 3};
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string error;
    } cases[] = {
        {"missing", [] { fs::remove("P1.TON"); },
         "ERROR: Could not open KVR ton file P1.TON( Could be same name as prior ton file)"},
        {"empty", [] { support::write_text("P1.TON", ""); }, "ERROR: Read error on ton file header P1.TON"},
        {"rocks", [&] { support::TonFileBuilder(good).write("P1.TON", other_rocks); },
         "ERROR: KVR ton file not compatible with current\r settings (NMINS,NCUTS,NRCKS,VARDENS,NUMPROC):\rP1.TON"},
        // Four records of 76 bytes, cut in the last.
        {"cut short", [] { fs::resize_file("P1.TON", 4 * 76 - 30); },
         "ERROR: Ton file P1.TON is 274 bytes long, not whole records of 76 bytes"},
    };
    for (const Case& c : cases) {
        // Each case spoils a whole sample file, so it is written anew first; the cut to 4 x 76 -
        // 30 = 274 bytes relies on its full length of 304.
        support::write_sample_ton("P1.TON");
        c.make();
        // A second phase whose file would be fine is never opened.
        set.rec.set_int("NPH", 2);
        set.phase(2, "P2.TON", "EAST", 3, {10, 20});
        set.process(2, 1, 1, {0.2f, 0.5f, 1.0f});
        support::write_sample_ton("P2.TON");
        // An old flag file is planted to show that a refused run does not leave it behind as a
        // sign of success.
        support::write_text("DONE.FLG", "old");
        auto r = run("");
        EXPECT_NE(r.rc, 0) << c.name;
        // Comparing the whole list also proves that one message was shown and no other followed
        // it.
        EXPECT_EQ(r.errors, (std::vector<std::string>{c.error})) << c.name;
        EXPECT_EQ(r.flag, "") << c.name;
        // The reports keep their title lines only.
        EXPECT_EQ(slurp("SCHEDBEN.PRN"), " Schedule test\r\n") << c.name;
        bool waited = false;
        // Either a handled event or the script's end in the transcript would mean that the program
        // had reached its event loop.
        for (const auto& l : r.lines) waited = waited || l.rfind("event", 0) == 0 || l == "wait: no more events";
        EXPECT_FALSE(waited) << c.name;
    }
}

TEST_F(Startup, MissingShortOrUnusableAnswerSet) {
    set.write();
    fs::remove("STEPPLAN.ANS");
    // run() writes the set first: write it under another name instead.
    auto probe = [&](const std::function<void()>& spoil) {
        spoil();
        auto backend = std::make_unique<plan::Probe>();
        // The kit owns the backend, so this pointer is good only until set_backend replaces it;
        // the transcript has to be read before that.
        auto* p = backend.get();
        platform::kit().set_backend(std::move(backend));
        const int rc = support::run_main("stepplan", {"FL=DONE.FLG"}, [](int argc, char** argv) {
            return frame::run_program(argc, argv, stepplan::program_info(false), stepplan::run_stepplan);
        });
        std::string text;
        for (const auto& l : p->transcript())
            if (l.rfind("modal 10520", 0) == 0) text += l + "\n";
        platform::kit().set_backend(platform::make_unattended_backend());
        fortio::channels().close_all();
        EXPECT_NE(rc, 0);
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        return text;
    };
    EXPECT_NE(probe([] {}).find("ERROR: Answerfile STEPPLAN.ANS does not exist"), std::string::npos);
    // Only some error message is asked for here, not its wording.
    EXPECT_FALSE(probe([] { support::write_text("STEPPLAN.ANS", "short"); }).empty());
    set.rec.set_int("NPH", 40);
    EXPECT_NE(probe([&] { set.write(); }).find("NPH = 40 is outside 1..32"), std::string::npos);
    // Each bad value is put right before the next is set, so that a message can only come from the
    // fault being tested.
    set.rec.set_int("NPH", 1);
    set.rec.set_int("NUMPROC", 6, 1);
    EXPECT_NE(probe([&] { set.write(); }).find("NUMPROC(1) = 6"), std::string::npos);
    set.rec.set_int("NUMPROC", 1, 1);
    set.rec.set_int("ICOMMON", 1);
    set.rec.set_int("IGOALNO", 7, 3);  // IGOALNO(2): a goal no need is kept for
    EXPECT_NE(probe([&] { set.write(); }).find("IGOALNO(2) = 7 is outside 0..5"), std::string::npos);
}

TEST_F(Startup, BatchKeysAreIgnored) {
    set.write();
    auto backend = std::make_unique<plan::Probe>();
    auto* p = backend.get();
    platform::kit().set_backend(std::move(backend));
    const int rc = support::run_main("stepplan", {"TF=BATCH.TPL", "BO=RUN.LOG", "FL=DONE.FLG"}, [](int argc, char** argv) {
        return frame::run_program(argc, argv, stepplan::program_info(false), stepplan::run_stepplan);
    });
    bool waited = false;
    for (const auto& l : p->transcript()) waited = waited || l == "wait: no more events";
    platform::kit().set_backend(platform::make_unattended_backend());
    fortio::channels().close_all();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(waited);  // still interactive
    EXPECT_FALSE(fs::exists("RUN.LOG"));
}

}  // namespace
