/*
 * Translates a plot file into HP-GL/2 output, one plot after another. The command line is read
 * first, then start gathers the answers, length unit and scale extents into a Run record, and only
 * then is the plot file opened. Each pass of the loop in run turns the answers into a PlotSetup,
 * lets lay_out compute scale and page size, opens the output with HPINIT and hands the reader to
 * Translation. The answer record carries state between passes: the next output name is stored in
 * it, and an interactive run shows the screen again before the next plot.
 */
#include "programs/pendraft/pendraft.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/anspick.hpp"
#include "frame/standalone.hpp"
#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "platform/window/window.hpp"
#include "plot/titblock.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace pendraft {

namespace {

// Longer than every field, so that a name too long for its field is seen.
constexpr std::size_t kArgumentLength = 1024;
constexpr std::size_t kPlotNameLength = 125, kUnitNameLength = 15;
constexpr char kAnswerError[] = "Error: Could not open PENDRAFT.ANS";
constexpr char kScaleError[] = "Error reading scale file.  No plot created";
constexpr char kPlotError[] = "Error reading plot file.  No plot created";
constexpr char kPlotErrorTitle[] = "Plot Error";

std::string trimmed(std::string_view s) { return std::string(fortio::rtrim(s)); }

void note(const std::string& line) { platform::kit().backend().note(line); }

// The run's failure boxes; after a beep in an interactive run, a note on
// stderr in an unattended one.
void plot_failure(bool interactive, const char* text) {
    auto& k = platform::kit();
    if (!interactive) {
        note(text);
        return;
    }
    k.beep_switch(true);
    k.beep();
    plot_box(text, kPlotErrorTitle);
}

// Answer record n of the open answer file, or the error box.
bool read_record(int n, frame::AnswerRecord& rec) {
    if (fortio::channels().direct(kAnswerChannel).read(n, rec.bytes())) return true;
    plot_box("Error: Could not read answer set " + std::to_string(n) + " of PENDRAFT.ANS", kErrorTitle);
    return false;
}

// The answers of an interactive run saved in record n, record 1 pointing at
// it, record n read back; the answer file is closed.
bool save_answers(frame::AnswerRecord& rec, int n) {
    auto& ch = fortio::channels();
    try {
        fortio::DirectFile& f = ch.direct(kAnswerChannel);
        // Record n is written before record 1 is pointed at it, so the pointer never leads to
        // answers not yet stored. With n = 3, record 3 gets pointer 3, then record 1 is read,
        // given pointer 3 and rewritten with its own answers otherwise unchanged. The final read
        // leaves rec holding what the file holds.
        rec.set_pointer(n);
        f.write(n, rec.bytes());
        frame::AnswerRecord first(pendraft_answers());
        if (!read_record(1, first)) return false;
        first.set_pointer(n);
        f.write(1, first.bytes());
        if (!read_record(n, rec)) return false;
    } catch (const fortio::FileError& e) {
        plot_box("Error: Could not write answer set " + std::to_string(n) + " of PENDRAFT.ANS: " + e.reason(),
                 kErrorTitle);
        return false;
    }
    ch.close(kAnswerChannel);
    return true;
}

// The current answer set of an unattended run.
bool read_current(int reclen, frame::AnswerRecord& rec) {
    auto& ch = fortio::channels();
    const std::optional<std::string> path = fortio::find_existing(kAnswerFile);
    bool ok = false;
    if (path) try {
            ch.open_direct(kAnswerChannel, *path, fortio::Status::Old, static_cast<std::size_t>(reclen));
            ok = ch.direct(kAnswerChannel).read(1, rec.bytes());
        } catch (const fortio::FileError&) {
        }
    // A missing file, a failed open and an unreadable first record all end here with the same box.
    if (!ok) {
        ch.close_quietly(kAnswerChannel);
        plot_box(kAnswerError, kErrorTitle);
        return false;
    }
    // Record 1 names the current set. A pointer of 1 means the record just read is that set; any
    // other number costs a second read, which replaces the contents of rec.
    const std::int32_t n = rec.pointer();
    if (n != 1 && !read_record(n, rec)) return false;
    ch.close(kAnswerChannel);
    return true;
}

// The length unit: six characters of the first line of the unit file, or
// the project's.
bool read_unit(const CommandLine& cl, std::string& unit) {
    if (!cl.unit_given) {
        store::PROJLOAD();
        unit = store::project().unit;
        return true;
    }
    auto& ch = fortio::channels();
    bool ok = false;
    if (const auto path = fortio::find_existing(cl.unit_file)) try {
            ok = ch.open_text(kUnitChannel, *path, fortio::Status::Old).read_line(unit);
        } catch (const fortio::FileError&) {
        }
    ch.close_quietly(kUnitChannel);
    if (!ok) {
        plot_box("Error: Could not read the length unit from " + cl.unit_file, kErrorTitle);
        return false;
    }
    // Padding first makes the cut valid for short lines. "FEET" becomes "FEET" and two blanks,
    // while "METERS" followed by more text is reduced to exactly the word that start compares
    // with.
    unit = fortio::pad(unit, 6).substr(0, 6);
    return true;
}

// The title-block allowance of TITBLOCK.ANS: items 19 and 20 when the title
// block is on, 0 without the file.
bool titblock_allowance(float& allowance) {
    plot::TitleBlock t;
    switch (plot::read_titblock(t)) {
        case plot::TitBlockRead::Missing: allowance = 0; return true;
        case plot::TitBlockRead::Ok: allowance = t.title_on != 0 ? t.right_w + t.left_w : 0.0f; return true;
        case plot::TitBlockRead::Failed: break;
    }
    plot_box("Error: Could not read the title block answers of TITBLOCK.ANS", kErrorTitle);
    return false;
}

// A page dimension as an integer, held to the 4-byte range.
std::int64_t truncated(float v) {
    // std::clamp passes NaN through and casting it to an integer is undefined, so it is turned
    // into 0 beforehand.
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(v, -2.0e9f, 2.0e9f));
}

std::string three_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

std::string plot_title(const CommandLine& cl, int number) {
    std::string t = "Plot " + trimmed(cl.plot_file) + " to HP750C";
    if (number > 1) t += ", plot #" + three_digits(number);
    return t;
}

struct Run {
    CommandLine cl;
    frame::AnswerRecord rec = new_answers();
    bool metric = false;
    plot::ScaleExtents extent;
    // Set when the scale file itself supplied the allowance. While it is false, run takes the
    // value from the title-block answers on each pass.
    bool have_allowance = false;
    float allowance = 0;
    bool skip_first = false;  // Skip Plot on the first screen
};

// The answers, the unit and the scale file; false when the run ends here.
bool start(frame::Standalone& s, Run& r) {
    const CommandLine& cl = r.cl;
    if (!cl.too_long.empty()) {
        plot_box("Error: The name is too long: " + cl.too_long, kErrorTitle);
        return false;
    }
    if (cl.interactive) {
        s.window.flags = 3;
        s.window.x = s.window.y = -1;
        s.window.title = kWindowTitle;
        s.open_window();
    }
    const int reclen = store::RECL4(static_cast<int>(kAnswerRecordLength));
    int n = 0;
    if (cl.interactive) {
        bool existing = false;
        frame::ANSPICK(kAnswerChannel, kAnswerFile, reclen, n, existing, kPickTitle);
        // A set number of 0 means the user quit the pick. Otherwise an existing set is read from
        // the file, and a new one keeps the defaults that Run started with.
        if (n == 0) {
            fortio::channels().close_quietly(kAnswerChannel);
            note(std::string(kPickTitle) + ": Quit, no plot created");
            return false;
        }
        if (existing && !read_record(n, r.rec)) return false;
    } else if (!read_current(reclen, r.rec)) {
        return false;
    }

    std::string unit;
    if (!read_unit(cl, unit)) return false;
    r.metric = unit == "METERS";
    // Put into the record ahead of the screen call, so that an interactive run enters its screen
    // with the unscaled type. A scale of 1 makes one plot unit one inch in lay_out.
    if (cl.unscaled) {
        r.rec.set_int("PLTYPE", kUnscaled);
        r.rec.set_real("PSCALE", 1.0f);
    }

    if (cl.interactive) {
        const ScreenEnd end = HPSCREEN(plot_title(cl, 1), r.rec, r.metric);
        if (end == ScreenEnd::quit) {
            fortio::channels().close_quietly(kAnswerChannel);
            note(plot_title(cl, 1) + ": Quit, no plot created");
            return false;
        }
        // Skipping does not end the preparation: the answers are still saved and the scale file
        // read, and run then passes over the first plot.
        r.skip_first = end == ScreenEnd::skip;
        // Done before the save, so a palette name that cannot be found is not stored with the
        // answer set. Unattended runs do not come through here; for them write_palette falls back
        // to its built-in colours.
        if (!fortio::find_existing(trimmed(r.rec.get_text("PALFILE")))) r.rec.set_text("PALFILE", default_palette());
        if (!save_answers(r.rec, n)) return false;
    }

    auto& ch = fortio::channels();
    bool scale_ok = false;
    if (const auto path = fortio::find_existing(cl.scale_file)) try {
            fortio::TextFile& f = ch.open_text(kScaleChannel, *path, fortio::Status::Old);
            // The extents are required, the allowance is optional. It is read from the same open
            // file, so it has to follow the extents. If it is not there the run goes on with
            // have_allowance false, but a file error in either read fails the whole step.
            scale_ok = plot::read_scale_extents(f, r.extent) == plot::PlotRead::ok;
            if (scale_ok) r.have_allowance = plot::read_scale_allowance(f, r.allowance) == plot::PlotRead::ok;
        } catch (const fortio::FileError&) {
            scale_ok = false;
        }
    ch.close_quietly(kScaleChannel);
    if (!scale_ok) {
        plot_failure(cl.interactive, kScaleError);
        return false;
    }
    return true;
}

}  // namespace

CommandLine read_command_line() {
    CommandLine cl;
    const int count = frame::WINFOQ(2);
    std::string arg(kArgumentLength, ' ');
    // Keeps the first name over its limit for start to report; a name of exactly the limit is
    // accepted. The caller then leaves the option unset and moves on to the next argument.
    auto refuse_long = [&](std::string_view name, std::size_t limit) {
        if (name.size() <= limit) return false;
        if (cl.too_long.empty()) cl.too_long = std::string(name);
        return true;
    };
    for (int i = 1; i <= count; ++i) {
        frame::WINFOS(i, arg);
        const std::string_view a = fortio::rtrim(arg);
        const std::string_view key = a.substr(0, 3);
        if (key == "IX=") {
            cl.interactive = true;
        } else if (key == "FN=") {
            const std::string name(a.substr(3));
            if (refuse_long(name, kPlotNameLength)) continue;
            // The extension is what follows the last "." of the file's own
            // name, not of a folder above it.
            const std::size_t slash = name.find_last_of("/\\");
            // "sec1.dat" keeps its name and gets the scale file "sec1.SCL". In "out.d/sec1" the
            // dot comes before the slash, so the names become "out.d/sec1.PLT" and
            // "out.d/sec1.SCL".
            const std::size_t dot = name.find_last_of('.');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
                cl.plot_file = name;
                cl.scale_file = name.substr(0, dot) + ".SCL";
            } else {
                cl.plot_file = name + ".PLT";
                cl.scale_file = name + ".SCL";
            }
        } else if (key == "OF=") {
            const std::string name(a.substr(3));
            if (refuse_long(name, kPathLength)) continue;
            cl.output_given = true;
            cl.output = name;
        } else if (key == "TS=") {
            const std::string name(a.substr(3));
            if (refuse_long(name, kUnitNameLength)) continue;
            cl.unit_given = true;
            cl.unit_file = name;
        } else if (!a.empty() && a[0] == 'U') {
            cl.unscaled = true;
        } else if (!a.empty() && a[0] == 'R') {
            cl.rotation_given = true;
            cl.rotation = kRotated;
        } else if (!a.empty() && a[0] == 'N') {
            cl.rotation_given = true;
            cl.rotation = kNormal;
        } else if (!a.empty() && a[0] >= '0' && a[0] <= '9') {
            // Only an argument starting with a digit counts as a scale, so "0.5" is taken and ".5"
            // ignored. Text that does not decode leaves the scale of the answers in force.
            float v = 0;
            if (fortio::decode_real(a, 0, nullptr, &v)) {
                cl.scale_given = true;
                cl.scale = v;
            }
        }
    }
    return cl;
}

// Finds the scale s, in inches per plot unit, and the shifts that place a plot point at x * s +
// x0, y * s + y0 on the page. The page size in plotter units follows from the same numbers, so a
// change to the placement has to be carried into length and width.
Layout lay_out(const PlotSetup& p, const plot::ScaleExtents& e) {
    Layout out;
    out.drawn = e;
    float s = 0, x0 = 0, y0 = 0;
    float xoff = p.xoff, yoff = p.yoff;
    if (p.type == kReportSized) {
        const float allowance = p.allowance;
        const float w = e.xmax - e.xmin, h = e.ymax - e.ymin;
        // The tighter direction decides, and 1.01 leaves a little room. With no allowance, 1000 by
        // 500 units give sx 0.0101 and sy 0.0148, so s is 0.01; with both minimums 0 the centring
        // then yields x0 = 0.1 and y0 = 1.6.
        const float sx = (10.1f - allowance) / w, sy = 7.4f / h;
        s = std::min(sx, sy) / 1.01f;
        x0 = (10.1f - allowance - w * s) * 0.5f + 0.05f - e.xmin * s;
        y0 = (7.4f - h * s) * 0.5f + 0.4f - e.ymin * s;
        // The direction with more room is extended by half its spare space, because centring moved
        // the drawing that far. In the same example ymax grows from 500 to 620, and 6.2 plus the
        // 0.4 offset reaches 6.6 inches, the top of the drawing at 1.6 + 5.
        if (sy > sx)
            out.drawn.ymax = e.ymax + (7.4f - h * s) * 0.5f / s;
        else
            out.drawn.xmax = e.xmax + (10.1f - allowance - w * s) * 0.5f / s;
        // The page holds the drawn area and its lower-left margins.
        xoff = 0.05f;
        yoff = 0.4f;
    } else {
        float v = p.value;
        // A metric value is a ratio: 1000 means 1:1000, and as an inch is 0.0254 m, that is 25.4 m
        // per inch and s is about 0.0394. Otherwise the value is already plot units per inch, so
        // 100 gives 0.01.
        if (p.metric && p.type != kUnscaled) v = v * 0.0254f;
        s = 1.0f / v;
        x0 = xoff - e.xmin * s;
        y0 = yoff - e.ymin * s;
    }
    out.where = {s, x0, y0};
    const plot::ScaleExtents& d = out.drawn;
    // 1016 plotter units make an inch, with 1 spare unit in length and 10 in width: 20 inches long
    // by 10 wide gives 20321 and 10170.
    out.length = ((d.xmax - d.xmin) * s + xoff + p.allowance) * 1016.0f + 1.0f;
    out.width = ((d.ymax - d.ymin) * s + yoff) * 1016.0f + 10.0f;
    return out;
}

std::string clip_message(float compared) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%10lld", static_cast<long long>(truncated(compared)));
    std::string m = std::string(kClipped) + " Plot length: " + buf;
    std::snprintf(buf, sizeof buf, "%10d", static_cast<int>(kPlotterSize));
    return m + " Plotter Size: " + buf;
}

// Expects the plot number in the three characters before a four-character ending: "PLOT001.OUT"
// after plot 1 becomes "PLOT002.OUT". A name whose digits are not the finished number stays as it
// is, and HPINIT then appends the next plot to the file it still holds. The length test keeps
// size() - 7 from wrapping below zero, and 999 is the last number because 1000 would not fit.
std::string next_output(std::string_view name, int finished) {
    std::string out = trimmed(name);
    if (out.size() < 7 || finished < 0 || finished >= 999) return out;
    const std::size_t at = out.size() - 7;
    if (out.compare(at, 3, three_digits(finished)) == 0) out.replace(at, 3, three_digits(finished + 1));
    return out;
}

namespace {

bool run(frame::Standalone& s, Run& r) {
    auto& k = platform::kit();
    auto& ch = fortio::channels();
    k.use_program_dialogs({screen_template()});
    r.cl = read_command_line();
    if (!start(s, r)) return false;
    const CommandLine& cl = r.cl;

    const auto plot_path = fortio::find_existing(cl.plot_file);
    if (!plot_path) {
        note("ERROR: Plot file " + cl.plot_file + " does not exist; no plot created");
        return false;
    }
    // Reader and translation live outside the loop: each plot is read from where the one before it
    // ended, and the writer keeps its channel and pen table between plots.
    plot::PlotReader reader(ch.open_text(kPlotChannel, *plot_path, fortio::Status::Old));
    Translation t;
    bool skip = r.skip_first;
    for (int number = 1;; ++number) {
        frame::AnswerRecord& a = r.rec;
        PlotSetup p;
        p.metric = r.metric;
        if (a.get_int("IOFFSET") == 1) {
            p.xoff = a.get_real("XOFF");
            p.yoff = a.get_real("YOFF");
            // Metric offsets are in centimetres while lay_out works in inches, so 5.08 becomes 2.
            if (r.metric) p.xoff = p.xoff / 2.54f, p.yoff = p.yoff / 2.54f;
        }
        p.type = a.get_int("PLTYPE");
        if (p.type == kUnscaled) a.set_real("PSCALE", 1.0f);
        p.value = a.get_real("PSCALE");
        // The answer counts from 0 and the rotation states from 1: 0 is kNormal, 1 is kRotated.
        int rotation = a.get_int("IROTATE") + 1;
        // These options apply to unattended runs only; in an interactive one the screen's answers
        // stand. "U" wins over a scale given as a number. The output name is set again on every
        // pass, so it replaces the one next_output stored.
        if (!cl.interactive) {
            if (cl.rotation_given) rotation = cl.rotation;
            if (cl.unscaled)
                p.value = 1.0f;
            else if (cl.scale_given)
                p.value = cl.scale;
            if (cl.output_given) a.set_text("OUTFILE", cl.output);
        }
        if (!r.have_allowance && !titblock_allowance(r.allowance)) return false;
        p.allowance = r.allowance;

        const Layout lay = lay_out(p, r.extent);
        const std::string output = trimmed(a.get_text("OUTFILE"));
        if (!skip) {
            // A rotated plot has its length compared with the plotter size, any other its width.
            // Exceeding the size only brings up a box; the plot is still written.
            const float compared = rotation == kRotated ? lay.length : lay.width;
            if (compared > kPlotterSize) {
                if (cl.interactive) {
                    k.beep();
                    plot_box(clip_message(compared), kErrorTitle);
                } else {
                    plot_box(kClipped, kInfoTitle);
                }
            }
            try {
                t.writer().HPINIT(kOutChannel, output, rotation, lay.length, lay.width,
                                  trimmed(a.get_text("PALFILE")));
            } catch (const fortio::FileError& e) {
                plot_box("Error: Could not write " + output + ": " + e.reason(), kErrorTitle);
                return false;
            }
        }
        PlotEnd end = PlotEnd::unreadable;
        try {
            // Called for a skipped plot too, since the reader has to get past it to reach the next
            // one. HPINIT was not called in that case, so no output file was opened for it.
            end = t.plot(reader, lay.where, skip);
        } catch (const fortio::FileError& e) {
            plot_box("Error: Could not write " + output + ": " + e.reason(), kErrorTitle);
            return false;
        }
        switch (end) {
            case PlotEnd::next_plot: break;
            case PlotEnd::end_of_file:
                if (cl.interactive) plot_box("HP750 Plot to " + output + " is complete.", "Plot Complete");
                return true;
            case PlotEnd::end_of_run:
                note("ERROR: The plot file ends the run before its end (code 9); " + output + " is not complete");
                return false;
            case PlotEnd::unreadable: plot_failure(cl.interactive, kPlotError); return false;
            case PlotEnd::bad_point:
            case PlotEnd::bad_code: return false;  // the translation showed its boxes
        }
        // Only next_plot gets this far, as the other ends return above. The number also advances
        // over a skipped plot, which keeps the file names in step with the plot numbers.
        a.set_text("OUTFILE", next_output(output, number));
        // A skip covers one plot; in an interactive run the screen below decides anew for the
        // next.
        skip = false;
        if (cl.interactive) {
            const std::string title = plot_title(cl, number + 1);
            const ScreenEnd se = HPSCREEN(title, a, r.metric);
            if (se == ScreenEnd::quit) {
                note(title + ": Quit, the plots from this one on are not written");
                return false;
            }
            skip = se == ScreenEnd::skip;
        }
    }
}

}  // namespace

int PENDRAFT(int argc, char** argv) {
    // Only an interactive run ("IX=") opens a window.
    bool interactive = false;
    // The arguments are scanned here ahead of read_command_line because the window backend has to
    // be chosen before run_standalone starts, and read_command_line runs only inside it. Both look
    // for the same "IX=" prefix and must stay in agreement.
    for (int i = 1; i < argc; ++i) interactive = interactive || std::string_view(argv[i]).starts_with("IX=");
    frame::StandaloneInfo info;
    if (interactive) info.window_backend = platform::window::make_window_backend;
    return frame::run_standalone(argc, argv, info, [](frame::Standalone& s) {
        Run r;
        return run(s, r);
    });
}

}  // namespace pendraft
