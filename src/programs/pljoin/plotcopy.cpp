// The plot copy of the merge: one part of a plot file into the merged plot
// in absolute world form, or the parts of the base plot counted.
#include "programs/pljoin/plotcopy.hpp"

#include <string>

#include "fortio/format.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "plot/plotread.hpp"

namespace pljoin {

// The readers below have no return of their own after calling this, so they count on stop_now not
// coming back.
void ERRPLT() {
    platform::ERRBOX("FATAL ERROR: Error reading plot file");
    platform::stop_now(1, "plot file operand unreadable");
}

namespace {

using plot::PlotRead;

// How a point operand moves the current point.
enum Mode { kWorld = 1, kWorldOffset = 2, kInches = 3, kInchOffset = 4 };

// The operand readers of one call: each reads its records, updates the
// current point, and writes what it read when copying is on.
class Copier {
public:
    Copier(MergeRun& r, fortio::TextFile& in) : r_(r), in_(in) {}

    // For the command codes, and for operands that do not move the current point (codes 41 and
    // 42).
    plot::PlotReader& reader() { return in_; }

    void READXY(int mode) {
        // The starting values matter where the reader leaves one as passed: in world mode the
        // current coordinate then stays, in the other modes the value counts as 0.
        float a = mode == kWorld ? x_ : 0.0f, b = mode == kWorld ? y_ : 0.0f;
        if (in_.pair(a, b) != PlotRead::ok) ERRPLT();
        const float f = r_.PSCALE;
        // With PSCALE 100, the current point at (500, 200) and operands (1.5, 2), kWorldOffset
        // gives (501.5, 202), kInches (150, 200) and kInchOffset (650, 400).
        switch (mode) {
            case kWorldOffset:
                x_ += a;
                y_ += b;
                break;
            case kInches:
                x_ = a * f;
                y_ = b * f;
                break;
            case kInchOffset:
                x_ += a * f;
                y_ += b * f;
                break;
            default:
                x_ = a;
                y_ = b;
        }
        // The plot's offset is added only to what is written. Kept in the current point, it would
        // be added again at every relative move. The point is also updated while copying is off,
        // so a relative move after a skipped stretch still starts from the right place.
        if (r_.COPYON) r_.plot.PLTXY(r_.out, x_ + r_.XOFFCUR, y_ + r_.YOFFCUR);
    }

    void READANG() {
        float angle = 0.0f;
        if (in_.values({&angle}) != PlotRead::ok || in_.text(text_) != PlotRead::ok) ERRPLT();
        // The operands are read even when nothing is written, otherwise the next code would be
        // looked for among them.
        if (!r_.COPYON) return;
        r_.plot.PLTREAL(r_.out, angle);
        r_.plot.PLTTEXT(r_.out, text_, static_cast<int>(plot::kPlotTextLength));
    }

    void READSYM() {
        float size = 0.0f;
        std::int32_t symbol = 0;
        if (in_.values({&size}) != PlotRead::ok || in_.values({&symbol}) != PlotRead::ok) ERRPLT();
        if (!r_.COPYON) return;
        r_.plot.PLTREAL(r_.out, size);
        r_.plot.PLTICODE(r_.out, symbol);
    }

    void READSIZ(int mode) {
        float h = 0.0f;
        if (in_.values({&h}) != PlotRead::ok) ERRPLT();
        // Mode 2 serves code 28, a height in inches. WRITECODE turns 28 into 8, so the height must
        // become world units too: 0.1 at PSCALE 100 is written as 10.
        if (mode == 2) h *= r_.PSCALE;
        if (r_.COPYON) r_.plot.PLTREAL(r_.out, h);
    }

    void READPEN() {
        std::int32_t pen = 0;
        if (in_.values({&pen}) != PlotRead::ok) ERRPLT();
        if (r_.COPYON) r_.plot.PLTICODE(r_.out, pen);
    }

    // Code 16: the count, then its points.
    void polygon() {
        std::int32_t n = 0;
        // A negative count stops the run; a count of 0 is written and no points follow.
        if (in_.values({&n}) != PlotRead::ok || n < 0) ERRPLT();
        if (r_.COPYON) r_.plot.PLTICODE(r_.out, n);
        for (std::int32_t i = 0; i < n; ++i) READXY(kWorld);
    }

    // Code 39, read whole before anything is kept.
    void corner(bool counting) {
        double v[6] = {0, 0, 0, 0, 0, 0};
        if (in_.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != PlotRead::ok) ERRPLT();
        r_.ZLAST = static_cast<float>(v[2]);
        // When copying, the record marks the end of the part's opening frame: from here on
        // commands are written even if the frame was not wanted.
        if (!counting) {
            r_.COPYON = true;
            return;
        }
        const double xoff = r_.XOFFCUR, yoff = r_.YOFFCUR;
        // The last element belongs to the part being counted, because each code 7 appends one. A
        // second corner record in the same part replaces the first.
        Corners& c = r_.corners.back();
        c.XN1 = v[0] - xoff;
        c.XN2 = v[3] - xoff;
        if (v[2] == v[5]) {  // a plan
            c.YN1 = v[1] - yoff;
            c.YN2 = v[4] - yoff;
            c.ZN1 = v[2];
            c.ZN2 = v[5];
        } else {  // a section: its vertical axis is elevation
            c.YN1 = v[1];
            c.YN2 = v[4];
            c.ZN1 = v[2] - yoff;
            c.ZN2 = v[5] - yoff;
        }
    }

private:
    MergeRun& r_;
    plot::PlotReader in_;
    std::string text_;
    // The current point starts at the origin in every call.
    float x_ = 0.0f, y_ = 0.0f;
};

// The frame codes that are consumed, never written.
bool consumed(std::int32_t code) { return code == 7 || code == 9 || (code >= 35 && code <= 40); }

}  // namespace

// Handles one part per call when copying, and the whole file when counting. The file is left
// behind the last code read, so the next call carries on with the following part.
void COPYPLOTFILE(MergeRun& r, fortio::TextFile& in, const CopyOptions& o) {
    if (o.counting) {
        r.COPYON = false;
        r.NUMPARTS = 1;
        r.corners.assign(1, Corners{});
    } else {
        // Until the corner record arrives, commands are written only if the plot's frame is kept.
        r.COPYON = o.keep_frame;
    }
    // The four pairs are not nested: one saved copying state serves them.
    std::array<bool, 4> pair_open{};
    bool saved = false;

    Copier c(r, in);
    for (;;) {
        std::int32_t code = 0;
        // A file that simply runs out ends the part without an error: IERR stays as it was and the
        // plot is not marked as ended.
        if (c.reader().code(code) != PlotRead::ok) return;
        if (frame::user_aborted()) {
            r.IERR = 1;
            return;
        }
        if (code < 1 || code > 44) {
            platform::ERRBOX("ERROR: Error reading plot file");
            r.IERR = 1;
            return;
        }
        // Codes no program writes end the part, and nothing of them is kept.
        if (plot::operands_of(code) == plot::Operands::unknown) return;
        // The code goes out before its operands and in absolute form, matching what the readers
        // write: 33 with an inch offset becomes 3 with a world point. Corner records, dividers and
        // end codes of the single plots are dropped because the merge writes its own for the
        // sheet.
        if (r.COPYON && !consumed(code)) r.WRITECODE(r.out, code);

        switch (code) {
            case 1: case 2: case 3:
                c.READXY(kWorld);
                break;
            case 4: case 44:
                c.READXY(kWorld);
                c.READANG();
                break;
            case 5: case 43:
                c.READXY(kWorld);
                c.READSYM();
                break;
            case 6:
                c.READPEN();
                break;
            case 7:
                // When copying, the divider ends this call. When counting, it opens another part,
                // so two dividers give NUMPARTS = 3 and three corner entries; the two must grow
                // together for corner(j) to be valid.
                if (!o.counting) return;
                ++r.NUMPARTS;
                r.corners.emplace_back();
                break;
            case 8:
                c.READSIZ(1);
                break;
            case 9:
                // PNUM indexes ENDPLOT, which has room for plots 1 to 12 only.
                if (o.PNUM < 1 || o.PNUM > kMaxPlots) {
                    platform::ERRBOX(" Bad PNUM value in COPYPLOTFILE" + fortio::fmt_i(o.PNUM, 10));
                    platform::stop_now(1, "bad plot number");
                }
                r.ENDPLOT[static_cast<std::size_t>(o.PNUM - 1)] = true;
                return;
            case 11: case 12: case 13:
                c.READXY(kWorldOffset);
                break;
            case 14:
                c.READXY(kWorldOffset);
                c.READANG();
                break;
            case 15:
                c.READXY(kWorld);
                c.READXY(kWorld);
                break;
            case 16:
                c.polygon();
                break;
            case 21: case 22: case 23:
                c.READXY(kInches);
                break;
            case 28:
                c.READSIZ(2);
                break;
            case 31: case 32: case 33:
                c.READXY(kInchOffset);
                break;
            case 34:
                c.READXY(kInchOffset);
                c.READANG();
                break;
            case 35: case 36: case 37: case 38: {
                // Codes 35 to 38 select SHOWITEM[0] to SHOWITEM[3]. The first occurrence opens the
                // item, the second closes it. With SHOWITEM[1] false, the first 36 saves the
                // copying state and switches copying off, and the next 36 restores it. An item
                // left open does not carry over into the next call.
                const std::size_t k = static_cast<std::size_t>(code - 35);
                if (!pair_open[k]) {
                    pair_open[k] = true;
                    saved = r.COPYON;
                    if (!o.SHOWITEM[k]) r.COPYON = false;
                } else {
                    pair_open[k] = false;
                    r.COPYON = saved;
                }
                break;
            }
            case 39:
                c.corner(o.counting);
                break;
            case 40:
                // The counterpart of code 39: what follows is frame again and is written only if
                // the frame is kept.
                if (!o.keep_frame) r.COPYON = false;
                break;
            case 41: {
                float z = 0.0f;
                if (c.reader().values({&z}) != PlotRead::ok) ERRPLT();
                // Written as read, with neither offset nor scale applied.
                if (r.COPYON) r.plot.PLTREAL(r.out, z);
                break;
            }
            case 42: {
                float a = 0.0f, b = 0.0f;
                if (c.reader().pair(a, b) != PlotRead::ok) ERRPLT();
                // This pair is not a position: it takes no offset and leaves the current point
                // alone.
                if (r.COPYON) r.plot.PLTXY(r.out, a, b);
                break;
            }
            default:  // 10: the frame marker, its code alone
                break;
        }
    }
}

}  // namespace pljoin
