/*
 * Runs the scheduling dialog as a loop over periods, each fed by commands until one of them
 * finishes it. A command comes from the journal, from a standing request to finish everything, or
 * from the user, and is parsed, journalled if new, and then carried out on the schedule. Undo
 * keeps no saved states: it drops the last journal line, restarts the schedule and replays the
 * remaining lines from the first period. The journal lines and the replay position are therefore
 * the state that everything else is rebuilt from.
 */
#include "programs/stepplan/dialog.hpp"

#include <optional>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/runframe.hpp"
#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace stepplan {

namespace {

constexpr std::size_t kMaxJournal = 15000;
constexpr std::size_t kLineWidth = 132;
constexpr std::size_t kFieldWidth = 64;  // the command field, and a journal line
// Stands for "all available" in place of a tonnage. A typed tonnage has at most 9 digits before
// the point, so it cannot reach this or kRequired.
constexpr float kAll = 1.0e20f;
constexpr float kRequired = 1.0e21f;

constexpr int kMenuExit = 29004;
constexpr int kMenuFinishAll = 29005;
constexpr int kMenuFinish = 29007;
constexpr int kMenuHelp = 29008;

// Any other character separates tokens, so "3,2" and "3 2" give the same two tokens.
bool token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

// More than 9 digits before the point: a number the decoders refuse.
bool too_long(const std::string& token) {
    std::size_t digits = 0;
    for (char c : token) {
        if (c == '.') break;
        if (c >= '0' && c <= '9') ++digits;
    }
    // Leading zeros count as digits, decimals do not: "123456789.5" passes and "1234567890" is
    // refused.
    return digits > 9;
}

// An integer token decoded as DECINT does.
void decode_int(int& value, const std::string& token, int& error) {
    // Tested before decoding, so an oversized number never reaches DECINT and leaves value as it
    // was.
    if (too_long(token)) {
        error = 1;
        return;
    }
    std::string field = fortio::pad(token, kFieldWidth);
    frame::DECINT(value, field, error);
}

// A command as the journal keeps it: the blank that the cleared command
// field holds, and whatever else stands before the command, left out, so
// that a command typed into the window reads as the same command given as a
// line.
std::string journal_line(const std::string& command) {
    // A blank command finds no character, and the minimum turns that result into the length of the
    // text, so substr gives an empty line instead of throwing.
    const std::size_t at = std::min(command.find_first_not_of(' '), command.size());
    return std::string(fortio::rtrim(command.substr(at, kFieldWidth)));
}

// Period goes on to the next period, Return leaves the dialog, and Undo starts again at the first
// period.
enum class Outcome { Period, Return, Undo };

// Holds the journal, the replay position and the last command, while the tonnages live in the
// Schedule it refers to. The Schedule and the error flag belong to the caller and must outlive it.
class Scheduler {
public:
    Scheduler(Schedule& s, int& IERRFL) : s_(s), IERRFL_(IERRFL) {}

    void run() {
        if (!journal_question()) return;
        for (;;) {
            s_.start_schedule();
            // Must be reset for each pass, because a set flag blocks the journal and the replay
            // after an undo would not start.
            interactive_ = false;
            bool undo = false;
            for (s_.IPER = 1; s_.IPER <= s_.NPER; ++s_.IPER) {
                if (!set_up_period()) return;
                const Outcome o = commands();
                if (o == Outcome::Return) return;
                if (o == Outcome::Undo) {
                    undo = true;
                    // Leaves before end_period, so the abandoned period writes no closing report
                    // lines.
                    break;
                }
                end_period();
            }
            if (!undo) return;
        }
    }

private:
    // The journal of an earlier run: used, replaced or left alone.
    bool journal_question() {
        const std::string name(fortio::rtrim(s_.answers().JOUFILE));
        IREPLAY_ = 0;
        // Without a journal the replay position stays 0, so nothing is replayed and the first
        // command comes from the user.
        if (!fortio::find_existing(name)) return true;
        const int b = platform::YESNOCANCEL(
            platform::kYes, "Journal File " + name + " currently" + " exists. " + "\r" +
                                " Press YES to use, or NO to start from scratch." + "\r" +
                                " Press CANCEL to exit the program without disturbing this file.");
        if (b == platform::kCancel) {
            IERRFL_ = 1;
            return false;
        }
        // On NO the old file is left alone for now. rewrite_ is still true, so the first accepted
        // command replaces it.
        if (b != platform::kYes) return true;
        auto& ch = fortio::channels();
        try {
            auto& f = ch.open_text(kJournalUnit, *fortio::find_existing(name), fortio::Status::Old);
            std::string line;
            while (JOULINE_.size() < kMaxJournal && f.read_line(line))
                JOULINE_.push_back(std::string(fortio::rtrim(line.substr(0, std::min(line.size(), kFieldWidth)))));
            ch.close(kJournalUnit);
        } catch (const fortio::FileError&) {
            return journal_failed();
        }
        IREPLAY_ = 1;
        // The file already holds these lines, so new commands are appended to it.
        rewrite_ = false;
        return true;
    }

    // The journal file rewritten whole (append = false) or the last line
    // appended; false after the error box.
    bool write_journal(bool append) {
        const std::string name(fortio::rtrim(s_.answers().JOUFILE));
        auto& ch = fortio::channels();
        try {
            // The file is opened and closed at each write, so the accepted commands are on disk
            // even if the run ends abruptly later.
            auto& f = ch.open_text(kJournalUnit, name, append ? fortio::Status::Append : fortio::Status::Replace);
            if (append)
                f.write_line(JOULINE_.back());
            else
                for (const std::string& line : JOULINE_) f.write_line(line);
            ch.close(kJournalUnit);
        } catch (const fortio::FileError&) {
            return journal_failed();
        }
        return true;
    }

    // Returns false so that a caller can report the failure and leave in one statement. The
    // channel may or may not be open here, hence the quiet close.
    bool journal_failed() {
        fortio::channels().close_quietly(kJournalUnit);
        platform::ERRBOX("ERROR Opening Journal File");
        IERRFL_ = 1;
        return false;
    }

    bool set_up_period() {
        auto& k = platform::kit();
        const std::string period = s_.answers().PERNAME[static_cast<std::size_t>(s_.IPER - 1)];
        k.dialog_select(platform::kDlgSchedule);
        k.put_string(kPeriodText, period);
        k.dialog_title("STEPPLAN " + std::string(fortio::rtrim(period)));
        s_.set_up_period();
        // Must come before the phases are classified, because classify takes the ore type of a
        // class from the CLASSMAP filled here.
        s_.READCUTMAT(s_.CURCUTFL, IERRFL_);
        if (IERRFL_ == 1) return false;
        s_.period_headings();
        for (int p = 1; p <= s_.NPH; ++p) {
            s_.ADVANCEPHASE(p);
            Phase& ph = s_.phase(p);
            if (ph.LEVNO <= 0) continue;
            // classify adds to these totals. ADVANCEPHASE may just have classified the same level,
            // and without the clearing its tons would count twice.
            ph.AVTON = ph.AVVOL = Types{};
            ph.AVMET = ph.AVGRD = TypeGrades{};
            // Level 1 lies at the toe: with LEVNO 5, a bench height of 40 and a toe elevation of
            // 1000 the level is at 1160.
            ph.LEVEL = static_cast<float>(ph.LEVNO - 1) * ph.BENCHHT + ph.TOEELEV;
            s_.classify(ph);
            s_.PHASEROW(p);
        }
        // One past the last phase, a number that parse refuses, so no phase counts as chosen when
        // a period begins.
        IPHS_ = s_.NPH + 1;
        s_.PHASEROW(0);
        s_.GOALGRID();
        return true;
    }

    void end_period() {
        s_.bench_period_end();
        if (s_.IVOLRPT == 1) s_.bench_volume_period_end();
        s_.rock_period_end();
        if (s_.IVOLRPT == 1) s_.rock_volume_period_end();
    }

    Outcome commands() {
        auto& k = platform::kit();
        for (;;) {
            k.dialog_select(platform::kDlgSchedule);
            k.put_focus(kCommandField);
            std::string command;
            bool replayed = false;
            // The journal is served first, and IREPLAY_ counts its lines from 1. The interactive_
            // test matters after a typed command: that line is added to the journal and IREPLAY_
            // points at it, so without the test it would be carried out a second time.
            if (!interactive_ && IREPLAY_ >= 1 && IREPLAY_ <= static_cast<int>(JOULINE_.size())) {
                command = JOULINE_[static_cast<std::size_t>(IREPLAY_ - 1)];
                ++IREPLAY_;
                replayed = true;
            } else if (IFINALL_) {
                // Once everything is to be finished, each remaining period gets its own F, which
                // is journalled like a typed one so that a later replay ends the periods at the
                // same places.
                command = "F";
                interactive_ = true;
            } else {
                const auto got = wait_command(command);
                if (got) return *got;
                interactive_ = true;
            }
            // A refused command is neither journalled nor carried out. If it came from the
            // journal, the next line is tried.
            if (!parse(command)) continue;
            if (!replayed) {
                // With a full journal the command is still carried out but not recorded.
                if (JOULINE_.size() >= kMaxJournal) {
                    platform::ERRBOX("ERROR: Maxlines Exceeded");
                } else {
                    JOULINE_.push_back(journal_line(command));
                    IREPLAY_ = static_cast<int>(JOULINE_.size());
                    // The line is on disk before the command is carried out. The first write of a
                    // new journal replaces the file, later ones append.
                    if (!write_journal(!rewrite_)) return Outcome::Return;
                    rewrite_ = false;
                }
            }
            if (IPHS_ == 999) return Outcome::Period;
            // Phase 0 is the stockpile. After mining, ADVANCEPHASE moves to the next level if this
            // one is used up and otherwise just redraws the phase's row.
            if (IPHS_ >= 1) {
                s_.MINEPHASE(IPHS_, IORE_, TONS_);
                s_.ADVANCEPHASE(IPHS_);
            } else {
                s_.RECLAIMSTOCK(IORE_, TONS_);
            }
            k.dialog_select(platform::kDlgSchedule);
            s_.GOALGRID();
            s_.PHASEROW(0);
        }
    }

    // Waits until the user gives a command (nullopt, `command` set) or ends
    // the period's loop.
    std::optional<Outcome> wait_command(std::string& command) {
        auto& k = platform::kit();
        for (;;) {
            const platform::Event e = k.wait_event();
            k.dialog_select(platform::kDlgSchedule);
            switch (e.type) {
                case platform::Event::Type::Menu: {
                    const int n = e.value;
                    if (n == kMenuExit) {
                        platform::INFOBOX(" Program will exit now ");
                        // Leaves the error flag alone, whereas the Quit button sets it, so the
                        // caller can tell the two apart.
                        return Outcome::Return;
                    }
                    // The menu numbers carry the phase: 29103 becomes "3 A", and in the next range
                    // 29205 becomes "5 R". parse still refuses a phase beyond NPH.
                    if (n > 29100 && n <= 29116) {
                        command = std::to_string(n - 29100) + " A";
                        return std::nullopt;
                    }
                    if (n > 29200 && n <= 29216) {
                        command = std::to_string(n - 29200) + " R";
                        return std::nullopt;
                    }
                    if (n == kMenuFinish || n == kMenuFinishAll) {
                        // The flag outlasts this command and supplies the F of the following
                        // periods too.
                        if (n == kMenuFinishAll) IFINALL_ = true;
                        command = "F";
                        return std::nullopt;
                    }
                    if (n == kMenuHelp) frame::HELPEDIT("STEPPLAN", "QX");
                    break;
                }
                case platform::Event::Type::PushButton:
                    if (e.value == kEnterButton) {
                        command = fortio::pad(k.get_string(kCommandField), kFieldWidth);
                        k.put_string(kCommandField, " ");
                        return std::nullopt;
                    }
                    if (e.value == kQuitButton) {
                        IERRFL_ = 1;
                        return Outcome::Return;
                    }
                    if (e.value == kOopsButton) {
                        // With no recorded command there is nothing to take back, so the dialog
                        // beeps and goes on waiting.
                        if (JOULINE_.empty()) {
                            k.beep();
                            break;
                        }
                        return undo();
                    }
                    break;
                case platform::Event::Type::Resize:
                case platform::Event::Type::Move:
                    k.dialog_hide();
                    k.dialog_show(5, 62, kCommandField, platform::ShowType::Modeless);
                    break;
                case platform::Event::Type::CloseRequest:
                    // The window's close box ends the run as Exit does.
                    platform::INFOBOX(" Program will exit now ");
                    return Outcome::Return;
                default: break;
            }
        }
    }

    Outcome undo() {
        // The last line may be the F of the period before, in which case the undo reopens that
        // period. If the journal becomes empty, the replay position 1 lies past its end and the
        // user is asked at once.
        JOULINE_.pop_back();
        IREPLAY_ = 1;
        if (!write_journal(false)) return Outcome::Return;
        rewrite_ = false;
        // The replay writes the reports again from the first period, so they are started afresh to
        // keep out the lines of the abandoned pass.
        s_.close_reports();
        s_.open_reports();
        platform::kit().dialog_select(platform::kDlgSchedule);
        s_.GRIDLABELS();
        return Outcome::Undo;
    }

    // Decodes a command into the phase, type and tons; an input error is
    // shown in the command field and changes nothing.
    bool parse(const std::string& command) {
        auto& k = platform::kit();
        std::string line = fortio::pad(command, kLineWidth);
        const std::string t1 = NEXTTOKEN(line), t2 = NEXTTOKEN(line), t3 = NEXTTOKEN(line);
        // Work is done on copies, and the members are set only once the whole command has been
        // accepted.
        int iphs = IPHS_, iore = IORE_, error = 0;
        float tons = TONS_;
        auto refuse = [&](const char* text) {
            k.put_string(kCommandField, text);
            return false;
        };
        // Only the first letter counts, and NEXTTOKEN has made it upper case, so "f" and "Finish"
        // both work. A token is 20 characters long even when blank, so index 0 exists.
        if (t1[0] == 'F') {
            IPHS_ = 999;
            IORE_ = 0;
            TONS_ = 0;
            return true;
        }
        if (t1[0] == 'S') {
            iphs = 0;
        } else {
            decode_int(iphs, std::string(fortio::rtrim(t1)), error);
            if (error || iphs < 1 || iphs > s_.NPH) return refuse("PHASE INPUT ERROR!");
        }
        if (t2[0] == 'A' || t2[0] == 'R') {
            // Type -1 means all types. The third token is not looked at in this form.
            iore = -1;
            tons = t2[0] == 'A' ? kAll : kRequired;
        } else {
            decode_int(iore, std::string(fortio::rtrim(t2)), error);
            // Type 0, waste, can be mined from a phase but not reclaimed from the stockpile, where
            // types start at 1.
            if (error || iore < (iphs == 0 ? 1 : 0) || iore > s_.NORE) return refuse("ORE TYPE INPUT ERROR!");
            if (t3[0] == 'A') {
                tons = kAll;
            } else if (t3[0] == 'R') {
                // The need is taken as it stands now: 1200 still needed gives 1200 tons, while a
                // goal exceeded by 300 gives 0 rather than a negative tonnage.
                const float need = s_.NEED[static_cast<std::size_t>(iore)];
                tons = need > 0.0f ? need : 0.0f;
            } else {
                std::string field = fortio::pad(t3, kFieldWidth);
                // A missing third token leaves tons as the last accepted command set it, so "3 2"
                // after "3 1 1500" takes 1500 tons again.
                DECREAL(tons, field, error);
                // Comes after DECREAL, which clears error on entry and would wipe out an earlier
                // result.
                if (too_long(t3)) error = 1;
                if (error || tons < 0.0f) return refuse("TONNAGE VALUE INPUT ERROR!");
            }
        }
        IPHS_ = iphs;
        IORE_ = iore;
        TONS_ = tons;
        return true;
    }

    Schedule& s_;
    int& IERRFL_;
    std::vector<std::string> JOULINE_;
    // The journal line to be replayed next, counted from 1; 0 when there is no replay.
    int IREPLAY_ = 0;
    bool interactive_ = false;
    bool IFINALL_ = false;
    // The journal is rewritten by the first command when it was not taken
    // from an earlier run (NO at the question, or no journal yet).
    bool rewrite_ = true;
    // IPHS_ is a phase number, 0 for the stockpile or 999 for the end of the period; IORE_ is a
    // type number or -1 for all types.
    int IPHS_ = 0, IORE_ = 0;
    float TONS_ = 0;
};

}  // namespace

std::string NEXTTOKEN(std::string& line) {
    line = fortio::pad(line, kLineWidth);
    std::size_t at = 0;
    while (at < line.size() && !token_char(line[at])) ++at;
    // Blanks of full token length rather than an empty string, so that callers can look at the
    // first character without a test.
    if (at == line.size()) return std::string(20, ' ');
    std::size_t end = at;
    for (; end < line.size() && token_char(line[end]); ++end)
        if (line[end] >= 'a' && line[end] <= 'z') line[end] = static_cast<char>(line[end] - 'a' + 'A');
    // Characters past the 20th are dropped with the token, since the line is cut at its true end.
    // From "3 2 1500" the first call returns "3" and leaves " 2 1500".
    const std::string token = fortio::pad(line.substr(at, std::min<std::size_t>(end - at, 20)), 20);
    line = fortio::pad(line.substr(end), kLineWidth);
    return token;
}

// Reads digit by digit and assigns value only at the blank that ends the number, so a failure
// halfway leaves it unchanged. For "12.5" the number goes 1, 12, then 5 / 10 is added to give
// 12.5.
void DECREAL(float& value, std::string& field, int& error) {
    const std::string t = fortio::pad(field, kFieldWidth);
    field.assign(kFieldWidth, ' ');
    error = 0;
    std::size_t k = t.find_first_not_of(' ');
    if (k == std::string::npos) return;
    bool negative = false;
    if (t[k] == '-') {
        negative = true;
        ++k;
    }
    float number = 0, scale = 10.0f;
    bool fraction = false;
    for (; k < t.size(); ++k) {
        const char c = t[k];
        if (c == ' ') {
            value = negative ? -number : number;
            return;
        }
        if (c == '.') {
            // A second point ends the loop and so leads to the error below.
            if (fraction) break;
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        const float d = static_cast<float>(c - '0');
        if (!fraction) {
            number = number * 10.0f + d;
        } else {
            number += d / scale;
            scale *= 10.0f;
        }
    }
    // Reached on a character that does not fit, and also when the number fills all 64 places and
    // no blank ends it.
    error = 1;
}

// The dialog's state lives only as long as this call, so another call starts with no journal lines
// in memory and looks for the journal file again.
void SCHEDDLG(Schedule& s, int& IERRFL) { Scheduler(s, IERRFL).run(); }

}  // namespace stepplan
