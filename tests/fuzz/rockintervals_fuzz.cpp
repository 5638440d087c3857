// The rock interval file of HOLITH: any file, in any of the three layouts,
// is checked to its end or refused as fatal; the work file holds records
// of known holes, no more intervals than the file's lines give, finite
// values, and after a check without a fatal error each hole's intervals run
// from depth 0 without gaps, with rock codes of 0 to 9999 (and, in a seam
// project, seam codes in order). Intervals
// written with full precision come back in the work file unchanged.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "programs/holith/rock_intervals.hpp"
#include "support/defs_builder.hpp"

namespace {

constexpr int kInput = 21, kWork = 22, kReport = 5;
const std::array<std::string, 4> kNames = {"DH001       ", "DH002       ", "Q 7         ", "DH001       "};

struct Interval {
    float from, to, code;
};
struct Hole {
    std::int32_t index;
    std::vector<Interval> intervals;
};

std::string num(float v) {
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}

std::vector<Hole> run_check(const holith::CheckInput& ci, bool& fatal) {
    auto& ch = fortio::channels();
    fortio::TextFile& report = ch.open_text(kReport, "HOLITH.PRN", fortio::Status::Replace);
    fortio::SeqFile& work = ch.open_seq(kWork, holith::kWorkFile, fortio::Status::Scratch);
    fatal = holith::CODCHK(ci, report, kInput, work);
    std::vector<Hole> holes;
    std::vector<std::byte> rec;
    while (work.read_record(rec)) {
        FUZZ_CHECK(rec.size() == 12, "a hole record of another length");
        Hole h{fortio::get_i32(rec, 0), {}};
        const std::int32_t n = fortio::get_i32(rec, 4);
        FUZZ_CHECK(h.index >= 1 && h.index <= static_cast<std::int32_t>(ci.names.size()), "a record of no hole");
        FUZZ_CHECK(n >= 1, "a hole record without intervals");
        for (std::int32_t i = 0; i < n; ++i) {
            FUZZ_CHECK(work.read_record(rec) && rec.size() == 12, "an interval record missing");
            h.intervals.push_back({fortio::get_f32(rec, 0), fortio::get_f32(rec, 4), fortio::get_f32(rec, 8)});
        }
        holes.push_back(std::move(h));
    }
    return holes;
}

void any_file(fuzz::Session& s, fuzz::Input& in) {
    const std::array<float, 4> bottoms = {static_cast<float>(in.range(-1, 300)), static_cast<float>(in.range(-1, 50)),
                                          -1.0f, 12.5f};
    holith::CheckInput ci;
    ci.infile = "ROCK.DAT";
    ci.names = kNames;
    ci.bottoms = bottoms;
    ci.defval = static_cast<float>(in.range(-20, 10020)) * 0.5f;
    ci.valtype = static_cast<std::int32_t>(in.byte() & 1);
    ci.fileform = static_cast<std::int32_t>(in.range(0, 3));
    // A seam project: its codes 3, 4 and 10 in order.
    ci.seam_mode = ci.defval > 4000 ? 1 : 0;
    if (ci.seam_mode == 1)
        support::write_defs("SEAMDEF.ANS", std::vector{support::seam_hierarchy({{3, 1, "TOP"}, {4, 0, "PARTING"}, {10, 1, "BASE"}})});
    const std::string_view file = in.rest();
    s.write("ROCK.DAT", file);
    std::size_t lines = 1;
    for (char c : file) lines += c == '\n' || c == '\r';
    bool fatal = false;
    const std::vector<Hole> holes = run_check(ci, fatal);
    std::size_t intervals = 0;
    for (const Hole& h : holes) {
        intervals += h.intervals.size();
        float old_to = 0, prior_seam = -1;
        const float fill = ci.valtype == 0 ? std::trunc(ci.defval + 0.5f) : ci.defval;
        for (const Interval& v : h.intervals) {
            FUZZ_CHECK(std::isfinite(v.from) && std::isfinite(v.to) && std::isfinite(v.code),
                       "an interval of the work file is not finite");
            if (fatal) continue;
            FUZZ_CHECK(v.from == old_to, "a gap or overlap left in a hole checked without fatal errors");
            FUZZ_CHECK(v.to >= v.from, "an interval upside down in a hole checked without fatal errors");
            if (ci.valtype == 0) FUZZ_CHECK(v.code >= 0 && v.code <= 9999, "a rock code outside 0 to 9999 taken");
            // Seams known and not decreasing; the default fills gaps untested.
            if (ci.seam_mode == 1 && v.code != fill) {
                FUZZ_CHECK(v.code == 3 || v.code == 4 || v.code == 10, "an unknown seam code taken");
                FUZZ_CHECK(v.code >= prior_seam, "seam codes decreasing in a hole taken");
                prior_seam = v.code;
            }
            old_to = v.to;
        }
    }
    // Each interval line gives at most itself and a gap, each block a bottom.
    FUZZ_CHECK(intervals <= 3 * lines, "more intervals than the file's lines give");
}

// Holes of intervals from depth 0, touching, written in the layout asked
// for: no fatal error, and the work file holds them as written.
void written(fuzz::Session& s, fuzz::Input& in) {
    holith::CheckInput ci;
    ci.infile = "ROCK.DAT";
    ci.names = kNames;
    const std::array<float, 4> bottoms = {0, 0, 0, 0};
    ci.bottoms = bottoms;
    ci.defval = 1;
    ci.valtype = static_cast<std::int32_t>(in.byte() & 1);
    ci.fileform = static_cast<std::int32_t>(in.range(0, 2));
    const char sep = ci.fileform == 2 ? '\t' : ',';
    std::string text;
    std::vector<Hole> want;
    while (in.size() >= 3 && want.size() < 3) {
        const auto hole = static_cast<std::int32_t>(1 + in.byte() % 3);
        text += "! hole\n";
        text += hole == 3 ? "\"Q 7\"" : std::string(fortio::rtrim(kNames[static_cast<std::size_t>(hole - 1)]));
        text += std::string(1, sep) + "name line\n";
        Hole h{hole == 1 ? 4 : hole, {}};  // the last hole of a name takes its intervals
        float depth = 0;
        const unsigned n = in.byte() % 6;
        for (unsigned k = 0; k < n && in.size() >= 8; ++k) {
            float len = std::fabs(in.f32());
            if (!(len < 1e6f)) len = 1.5f;
            float code = in.f32();
            if (!(std::fabs(code) < 1e9f)) code = 7;
            if (ci.valtype == 0) code = static_cast<float>(static_cast<std::int64_t>(std::fabs(code)) % 10000);
            const Interval v{depth, depth + len, code};
            h.intervals.push_back(v);
            depth = v.to;
            if (ci.fileform == 0)
                text += num(v.from) + " " + num(v.to) + (k % 2 ? "\n " : " ") + num(v.code) + "\n";
            else
                text += num(v.from) + sep + num(v.to) + sep + num(v.code) + "\n";
        }
        text += " ***\n";
        if (!h.intervals.empty()) want.push_back(std::move(h));
    }
    s.write("ROCK.DAT", text);
    bool fatal = false;
    const std::vector<Hole> holes = run_check(ci, fatal);
    FUZZ_CHECK(!fatal, "intervals written in order were refused:\n" + text);
    FUZZ_CHECK(holes.size() == want.size(), "holes written and prepared differ:\n" + text);
    for (std::size_t j = 0; j < want.size(); ++j) {
        FUZZ_CHECK(holes[j].index == want[j].index, "a hole's intervals went to another hole");
        FUZZ_CHECK(holes[j].intervals.size() == want[j].intervals.size(), "a hole's interval count differs");
        for (std::size_t k = 0; k < want[j].intervals.size(); ++k) {
            const Interval& a = holes[j].intervals[k];
            const Interval& b = want[j].intervals[k];
            FUZZ_CHECK(a.from == b.from && a.to == b.to && a.code == b.code, "an interval reads back differently:\n" + text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    try {
        if (in.byte() & 1)
            written(s, in);
        else
            any_file(s, in);
    } catch (const platform::ProgramStop&) {
    } catch (const fortio::FileError&) {
    }
    fortio::channels().close_all();
    return 0;
}
