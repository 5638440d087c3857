/*
 * Reads polylines one after another from an open channel, turns their points into the section's
 * frame and draws the closed outline of those lying in its plane. The loop has no exit of its own:
 * the read error thrown at the end of the file, or at a bad value, ends it. The point arrays are
 * shared state: draw fills and turns them in place, and draw_edges then reads them as distance
 * along the section and height above its bottom.
 */
#include "sections/overlays.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/listread.hpp"
#include "platform/boxes.hpp"

namespace sections {

void Overlays::draw(plot::Plot& p, int plot_unit, int channel, OverlayKind kind, const SectionWindow& w) {
    fortio::TextFile& in = fortio::channels().text(channel);
    int polyline = 0;
    try {
        for (;;) {
            float value = 0;
            std::int32_t a = 0, b = 0, n = 0;
            // Counted before the header is read, so the error box names the polyline whose header
            // or point failed, from 1.
            ++polyline;
            if (kind == OverlayKind::RockPolygons)
                fortio::list_read(in, {&value, &a, &b, &n});
            else
                fortio::list_read(in, {&a, &b, &value, &n});
            const auto count = static_cast<std::size_t>(std::max(n, 0));
            double x = 0, y = 0, z = 0;
            for (std::size_t k = 0; k < count; ++k) {
                fortio::list_read(in, {&x, &y, &z});
                // The arrays grow with the points read, not with a count
                // that a damaged header may make absurd.
                if (k == xp_.size()) {
                    const std::size_t grown = std::max<std::size_t>(1024, 2 * k);
                    xp_.resize(grown);
                    yp_.resize(grown);
                    zp_.resize(grown);
                }
                xp_[k] = x;
                yp_[k] = y;
                zp_[k] = z;
            }
            if (n < 3) continue;  // too short: its lines are consumed
            bool in_plane = true;
            for (std::size_t k = 0; k < count; ++k) {
                TROTWLDP_TINCUT(w.x1, w.y1, w.bottom, w.r, xp_[k], yp_[k], zp_[k]);
                // Once turned, y is the horizontal distance from the section plane, on either
                // side; one point beyond the tolerance drops the whole polyline.
                if (std::fabs(yp_[k]) > static_cast<double>(w.ptol)) in_plane = false;
            }
            if (in_plane) draw_edges(p, plot_unit, value, n, w);
        }
    } catch (const fortio::ReadError& e) {
        const std::string name = fortio::channels().name(channel);
        if (!e.end_of_file && reported_.insert(name).second)
            platform::ERRBOX("ERROR: Cannot read polygon " + std::to_string(polyline) + " in " + name);
    }
    if (kind == OverlayKind::RockPolygons) in.rewind();
}

void Overlays::draw_edges(plot::Plot& p, int plot_unit, float value, int n, const SectionWindow& w) {
    const float height = w.top - static_cast<float>(w.bottom);
    for (int k = 0; k < n; ++k) {
        // The last point joins back to the first: with n = 4, k = 3 pairs with 0.
        const auto i = static_cast<std::size_t>(k), j = static_cast<std::size_t>(k + 1 == n ? 0 : k + 1);
        float ua = static_cast<float>(xp_[i]), va = 0.0f, wa = static_cast<float>(zp_[i]);
        float ub = static_cast<float>(xp_[j]), vb = 0.0f, wb = static_cast<float>(zp_[j]);
        // Each trim moves the end points in place, so the next works on what the last one left.
        if (!plot::ORDSEGE(ua, va, wa, ub, vb, wb, 0.0f, w.length, 1)) continue;
        if (!plot::ORDSEGE(ua, va, wa, ub, vb, wb, -0.1f, 0.1f, 2)) continue;
        if (!plot::ORDSEGE(ua, va, wa, ub, vb, wb, 0.0f, height, 3)) continue;
        p.PLTPEN(plot_unit, p.COLORIDX(value));
        p.PLTMOVE(plot_unit, 3, ua, w.base + wa * w.exaggeration);
        p.PLTMOVE(plot_unit, 1, ub, w.base + wb * w.exaggeration);
    }
}

}  // namespace sections
