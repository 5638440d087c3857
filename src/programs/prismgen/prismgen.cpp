/*
 * Lets the user pick and edit an answer set, saves it, and converts the plot file it names into
 * rectangles in its output file. The project is loaded first because its origin and rotation place
 * the rectangles, and the window is opened before the dialogs are shown. The answer channel stays
 * open from the choice of a set until the answers are saved or the edit is cancelled. The plot
 * reader, the converter and the rectangle writer then share a single pass over the plot.
 */
#include "programs/prismgen/prismgen.hpp"

#include <optional>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/anspick.hpp"
#include "frame/standalone.hpp"
#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/window/window.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace prismgen {

namespace {

constexpr int kWinInfoChannel = 101;
constexpr std::size_t kArgumentLength = 100;

// The answers saved: record n, then record 1's pointer to it.
void save_answers(frame::AnswerRecord& rec, int n) {
    // For n = 3, record 3 is written with pointer 3, then record 1 is read, given pointer 3 and
    // written back with its other answers unchanged. For n = 1 the first write already does both
    // jobs.
    auto& ch = fortio::channels();
    try {
        fortio::DirectFile& f = ch.direct(kAnswerChannel);
        rec.set_pointer(n);
        f.write(n, rec.bytes());
        if (n >= 2) {
            frame::AnswerRecord first(prismgen_answers());
            if (!f.read(1, first.bytes())) platform::stop_with_error("ERROR: Cannot read answer set 1 of PRISMGEN.ANS");
            first.set_pointer(n);
            f.write(1, first.bytes());
            // The record is read back into the caller's rec, so the run goes on with what the file
            // really holds.
            if (!f.read(n, rec.bytes()))
                platform::stop_with_error("ERROR: Cannot read answer set " + std::to_string(n) + " of PRISMGEN.ANS");
        }
        ch.close(kAnswerChannel);
    } catch (const fortio::FileError& e) {
        platform::stop_with_error("ERROR: Cannot write answer set " + std::to_string(n) + " of PRISMGEN.ANS: " +
                                  e.reason());
    }
}

bool run(frame::Standalone& s) {
    auto& k = platform::kit();
    auto& ch = fortio::channels();
    k.use_program_dialogs({screen_template()});
    store::PROJLOAD();
    const store::Project& P = store::project();
    const Origin origin{P.origin_east, P.origin_north, P.origin_elev, P.rotation};

    int IX = -1, IY = -1;
    read_position(IX, IY);
    s.window.flags = 3;
    s.window.x = IX;
    s.window.y = IY;
    s.window.title = kTitle;
    // Without a readable WININFO.DAT the width and height stay as the window settings had them.
    read_wininfo(platform::program_folder(), s.window.width, s.window.height);
    s.open_window();

    int n = 0;
    bool existing = false;
    frame::ANSPICK(kAnswerChannel, kAnswerFile, store::RECL4(static_cast<int>(kAnswerRecordLength)), n, existing,
                   kTitle);
    if (n == 0) return false;
    // The new set supplies the starting answers; they are replaced only when an existing record
    // was chosen.
    frame::AnswerRecord rec = new_answers();
    if (existing && !ch.direct(kAnswerChannel).read(n, rec.bytes())) {
        ch.close_quietly(kAnswerChannel);
        platform::stop_with_error("ERROR: Cannot read answer set " + std::to_string(n) + " of PRISMGEN.ANS");
    }
    // A cancelled edit closes the channel without writing, so the answer file keeps its former
    // contents.
    if (!PRISMSCR(kTitle, rec)) {
        ch.close_quietly(kAnswerChannel);
        return false;
    }
    // Saved before the files are opened, so the answers are kept even if the output or plot file
    // then turns out to be unusable.
    save_answers(rec, n);

    const std::string out_name(fortio::rtrim(rec.get_text("OUTFILE")));
    const std::string plot_name(fortio::rtrim(rec.get_text("PLTFILE")));
    // Optional so that the writer can be built inside the try block and still be used after it.
    std::optional<store::RectFileWriter> out;
    try {
        out.emplace(fortio::resolve_path(out_name));
    } catch (const fortio::FileError& e) {
        platform::stop_with_error("ERROR: Cannot open output file " + out_name + ": " + e.reason());
    }
    if (!fortio::find_existing(plot_name)) {
        // The output file has already been opened, so it is closed here and remains without
        // rectangles, as the note tells the user.
        out->close();
        k.backend().note("ERROR: Plot file " + plot_name + " does not exist; " + out_name +
                         " holds no rectangles");
        return false;
    }
    fortio::TextFile& plot = ch.open_text(kPlotChannel, plot_name, fortio::Status::Old);
    plot::PlotReader reader(plot);
    // Starts from the project origin; the corner and pen commands in the plot then set the rest as
    // they are read.
    Converter conv(origin);
    convert_plot(reader, *out, conv);
    ch.close(kPlotChannel);
    out->close();
    return true;
}

}  // namespace

void read_position(int& IX, int& IY) { frame::read_window_position(IX, IY, kArgumentLength); }

void read_wininfo(const std::string& folder, int& width, int& height) {
    const std::string path = (folder.empty() ? std::string() : folder + "/") + "WININFO.DAT";
    if (!fortio::find_existing(path)) return;
    auto& ch = fortio::channels();
    try {
        fortio::TextFile& f = ch.open_text(kWinInfoChannel, path, fortio::Status::Old);
        // One read of both: what was read before a value that cannot be
        // read, or before the end of the file, stays.
        std::int32_t w = width, h = height;
        try {
            fortio::list_read(f, {&w, &h});
        } catch (const fortio::ReadError&) {
        }
        // Reached after a partial read too: a file that holds just 800 sets the width to 800 and
        // leaves the height alone.
        width = w;
        height = h;
    } catch (const fortio::FileError&) {
    }
    // Runs on both paths, after a good read and after a file error.
    ch.close_quietly(kWinInfoChannel);
}

int PRISMGEN(int argc, char** argv) {
    // run is passed as a callback, so the window backend has to be set in info before the call.
    frame::StandaloneInfo info;
    info.window_backend = platform::window::make_window_backend;
    return frame::run_standalone(argc, argv, info, run);
}

}  // namespace prismgen
