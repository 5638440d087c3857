/*
 * Reads the composites hole by hole, drops those that fail the value, rock code, seam or box
 * tests, and records the rest twice: in the work file and, while there is room, in the point
 * table. PREP3D_PC does the walk, and the survey position is worked out only for intervals that
 * pass the first two tests. The read state st is carried from hole to hole.
 */
#include "confcode/select.hpp"

#include <array>
#include <cmath>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace confcode {

namespace {

constexpr float kMissing = -999.99f;

bool listed(std::span<const std::int32_t> codes, int n, std::int32_t code) {
    // The count is cut to the span, and a negative one matches nothing.
    const auto m = std::min(static_cast<std::size_t>(std::max(n, 0)), codes.size());
    for (std::size_t k = 0; k < m; ++k)
        if (codes[k] == code) return true;
    return false;
}

bool inside(const presort::Window& b, float u, float v, float w) {
    return b.lo[0] <= u && u <= b.hi[0] && b.lo[1] <= v && v <= b.hi[1] && b.lo[2] <= w && w <= b.hi[2];
}

[[noreturn]] void undefined_seam(float rock) {
    const float t = std::trunc(rock);
    // The range test comes before the integer cast, which is undefined for a float out of range; a
    // value that is not a number fails it and prints as asterisks.
    const std::string code = t >= -2.0e9f && t <= 2.0e9f ? fortio::fmt_i(static_cast<std::int64_t>(t), 4) : "****";
    platform::stop_with_error("ERROR: Composited data base contains seam code\rthat is not a defined seam: " +
                              std::string(fortio::rtrim(code)));
}

}  // namespace

bool data_code(float rock, std::int32_t& code) {
    // Written as a negated comparison so that a value that is not a number is refused too; below
    // 2.0e9 the rounded code fits 32 bits.
    if (!(std::fabs(rock) < 2.0e9f)) return false;
    code = static_cast<std::int32_t>(std::lround(rock));
    return true;
}

bool PREP3D_PC(PointTable& pts, const Selection& in) {
    pts.clear();
    if (store::DBEXIST(4) != 0) return false;
    store::DBOPEN(in.header_channel, 4, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    store::DBOPEN(in.interval_channel, 4, 2, 0, 0, static_cast<int>(store::dh::interval_recl(in.nlabels)));
    geom::Mat3 W, back;
    geom::ROTMAT(in.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, W, back);

    fortio::DirectFile& work = fortio::channels().direct(in.work_channel);
    std::array<std::byte, WorkRec::kSize> buf{};
    std::array<float, store::kMaxLabels> VAL{};
    const auto label = static_cast<std::size_t>(in.label - 1);
    const int nseams = std::min(in.nseams, static_cast<int>(in.SCODES.size()));
    store::DhReadState st;
    for (std::int32_t hole = 1; hole <= in.holes; ++hole) {
        const store::HoleHeader h = store::Readhead(st, in.header_channel);
        std::int32_t rec = h.first_interval;
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            store::Readlabel(in.interval_channel, in.nlabels, from, to, rec, rock, VAL);
            const float value = VAL[label];
            if (value == kMissing) continue;
            if (in.ncodes > 0) {
                std::int32_t code = 0;
                if (!data_code(rock, code) || !listed(in.JCODE, in.ncodes, code)) continue;
            }
            store::HolePoint p = store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, (from + to) * 0.5f);
            geom::XFORM3(in.origin_east, in.origin_north, in.origin_elev, W, p.east, p.north, p.elev);
            const float x = static_cast<float>(p.east), y = static_cast<float>(p.north),
                        z = static_cast<float>(p.elev);
            float zs = z;
            if (in.seam) {
                int slot = 0;
                // Seams match on the truncated code while data_code rounds: 12.7 is seam 12 but
                // rock code 13.
                const float t = std::trunc(rock);
                for (int s = 1; s <= nseams && slot == 0; ++s)
                    if (t == static_cast<float>(in.SCODES[static_cast<std::size_t>(s - 1)])) slot = s;
                // This comes before the level and box tests, so an undefined seam far outside the
                // window also ends the run.
                if (slot == 0) undefined_seam(rock);
                if (slot < in.first_level || slot > in.last_level) continue;
                // The middle of the slot replaces the surveyed height for selection: slot 3 with
                // ZSIZE 10 gives 25.
                zs = (static_cast<float>(slot) - 0.5f) * in.ZSIZE;
            }
            float u = x, v = y, w = zs;
            geom::ROTATE3(in.M, u, v, w);
            if (!inside(in.box, u, v, w)) continue;
            fortio::layout::encode(WorkRec{x, y, z, value}, buf);
            // The record number is taken before add raises the count, which keeps record and point
            // numbers equal, also past the table's capacity.
            work.write(pts.selected() + 1, buf);
            pts.add(u, v, w, x, y);
        }
    }
    if (pts.selected() == 0) {
        fortio::channels().close(in.work_channel);
        frame::DELOLD(kWorkFile);
        platform::ERRBOX("ERROR: No data was found - check your sort parameters");
        return false;
    }
    return true;
}

}  // namespace confcode
