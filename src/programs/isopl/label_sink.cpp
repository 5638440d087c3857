/*
 * Draws traced contour points as they arrive and leaves gaps for labels. point() moves between
 * three states: measuring plotted length up to the spacing, collecting points in the gap buffer,
 * and closing the gap with a label or as plain line. set_level has to come before a level's first
 * point, and line_end after each finished line, because a pending gap is drawn there.
 */
#include "programs/isopl/label_sink.hpp"

#include <cmath>
#include <utility>

#include "plot/plot.hpp"

namespace isopl {

namespace {

float distance(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

LabelSink::LabelSink(plot::Plot& plot, int channel, float spacing, float height, int ndec)
    : plot_(plot), channel_(channel), spacing_(spacing), height_(height), ndec_(ndec) {}

// The caller's pen code moves from 3 for a line's first point to 1 for the second and 2 from then
// on.
void LabelSink::plot_point(P2 p, int& pen) {
    plot_.PLTMOVE(channel_, pen, p.x, p.y);
    if (pen == 3)
        pen = 1;
    else if (pen == 1)
        pen = 2;
    last_ = p;
    has_last_ = true;
}

// The caller resets nb_ afterwards; the buffer is left as it is.
void LabelSink::flush_gap() {
    for (int k = 0; k < nb_; ++k) plot_.PLTMOVE(channel_, 2, gap_[static_cast<std::size_t>(k)].x,
                                                gap_[static_cast<std::size_t>(k)].y);
}

void LabelSink::point(int i, int j, float col_width, float row_height, float x, float y, int& pen, float level,
                      int& error) {
    (void)error;
    // Grid nodes sit at cell centres, hence the half: i = 3, x = 0.25 and a width of 10 give 27.5.
    const P2 p{(static_cast<float>(i - 1) + x + 0.5f) * col_width, (static_cast<float>(j - 1) + y + 0.5f) * row_height};
    // With a spacing of 100 the count starts at 75, so 25 of plotted length opens the first gap.
    if (start_) {
        start_ = false;
        // Without labels the spacing is never reached.
        dist_ = std::isfinite(spacing_) ? 0.75f * spacing_ : 0.0f;
        has_last_ = false;
        nb_ = 0;
    }
    if (!has_last_) {
        plot_point(p, pen);
        return;
    }
    if (dist_ < spacing_) {
        dist_ += distance(last_.x, last_.y, p.x, p.y);
        plot_point(p, pen);
        return;
    }
    gap_[static_cast<std::size_t>(nb_++)] = p;
    if (nb_ == 1) {
        plot_point(p, pen);
        return;
    }
    const P2 b1 = gap_[0];
    if (distance(b1.x, b1.y, p.x, p.y) <= lablen_) {
        if (nb_ < kGapPoints) return;
        // The buffer is full before the gap reached the label's length:
        // the gap is drawn as line and the spacing starts again.
        flush_gap();
        nb_ = 0;
        dist_ = 0;
        last_ = p;
        return;
    }
    // dist_ keeps its value, so another gap soon opens, but on these levels its points are drawn
    // too.
    if (!index_) {
        flush_gap();
        has_last_ = false;
        nb_ = 0;
        return;
    }
    label(b1, p, level);
    nb_ = 0;
    dist_ = 0;
    has_last_ = false;
}

void LabelSink::label(P2 s, P2 e, float level) {
    // The angle runs from +y towards +x, so (su, cu) is the direction of the line. A line from
    // (10, 0) to (0, 0) gives -90, becomes 90, and its ends change places.
    float theta = std::atan2(e.x - s.x, e.y - s.y);
    float a = theta * 57.29578f;
    const bool turned = a < 0.0f;
    if (turned) {
        a = a + 180.0f;
        theta = theta + 3.14159f;
        std::swap(s, e);
    }
    const float su = std::sin(theta), cu = std::cos(theta);
    const float rx = s.x + height_ * (su + 0.5f * cu);
    const float ry = s.y + height_ * (cu - 0.5f * su);
    plot_.pltnum(channel_, rx, ry, a, ndec_, level);
    plot_.PLTMOVE(channel_, 3, s.x + lablen_ * su, s.y + lablen_ * cu);
    plot_.PLTMOVE(channel_, 1, e.x, e.y);
    // Tracing goes on from the line's original end, which is now s, so the pen has to return
    // there.
    if (turned) {
        plot_.PLTMOVE(channel_, 3, s.x, s.y);
        plot_.PLTMOVE(channel_, 1, s.x, s.y);
    }
}

void LabelSink::point_missed() {
    start_ = false;
    has_last_ = false;
    nb_ = 0;
    dist_ = 0;
}

void LabelSink::line_end() {
    if (nb_ > 0) flush_gap();
    nb_ = 0;
    start_ = true;
}

}  // namespace isopl
