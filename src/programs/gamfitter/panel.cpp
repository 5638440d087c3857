// The model panel: the working model of the direction shown, loaded from
// the record, changed by drags, typed values and the panel's controls, and
// stored back.
#include <algorithm>
#include <string>

#include "frame/report.hpp"
#include "platform/kit.hpp"
#include "programs/gamfitter/gamfitter.hpp"

namespace gamfitter {

namespace {

constexpr int kVarianceLine = 1011, kModel = 1021, kVertScale = 1017, kVertAuto = 1013;
// Structure s has its controls at kFirstSill + s, kFirstRange + s and so on, which leaves 4000 and
// 6000 for the nugget. kFirstCount differs: 1090 itself is the button for one structure.
constexpr int kHorizScale = 1016, kHorizAuto = 1018, kFirstCount = 1090, kSaved = 1024;
constexpr int kFirstComponent = 6000, kNuggetField = 4000, kFirstSill = 4000, kFirstRange = 5010;
constexpr int kFirstType = 2050;

// Turns a number counted from 1 into an array index. A 0 would wrap to a huge index, so code using
// ICOMP deals with the nugget first.
std::size_t slot(int k) { return static_cast<std::size_t>(k - 1); }
std::size_t dir(int d) { return static_cast<std::size_t>(d - 1); }

void put_value(int field, float v) { platform::kit().put_real(field, v, frame::rfmt(v)); }

// The six controls of structure k.
std::array<int, 6> structure_controls(int k) {
    // Structure 2 gives 2052, 1052, 4002, 5012, 1062 and 1072.
    return {kFirstType + k, 1050 + k, kFirstSill + k, kFirstRange + k, 1060 + k, 1070 + k};
}

int to_flag(int v) { return v >= 1 ? 1 : 0; }

}  // namespace

// Copies the first count structures and the nugget as they stand in display units. The count is
// clamped to 0..kPanelStructures; 0 gives a model of the nugget alone.
variogram::NestedModel Fitter::working(int count) const {
    variogram::NestedModel m;
    m.NVNEST = std::clamp(count, 0, variogram::kPanelStructures);
    for (int k = 1; k <= m.NVNEST; ++k) {
        m.VXTYPE[slot(k)] = WTYPE[slot(k)];
        m.SILL[slot(k)] = WSILL[slot(k)];
        m.RANGE[slot(k)] = WRANGE[slot(k)];
    }
    m.nugget = WNUGGET;
    return m;
}

void HINT_GAMFITTER(const Fitter& f) {
    auto& k = platform::kit();
    k.put_checked(kFirstComponent + f.ICOMP, true);
    if (f.ICOMP == 0)
        k.status_text("Left Click and Hold, Drag Mouse Up/Down to Change Nugget");
    else
        k.status_text("Left Click and Hold, Drag Mouse Up/Down to Change Sill or Right/Left to Change Range for "
                      "Variogram Model " +
                      std::to_string(f.ICOMP % 10));
}

// Loads direction IDIR from the record into the working model, EDITTAB and the controls. The
// points in g must already be those of this direction, since they set the factor and the limits.
// Edits not yet stored by store_model are overwritten, and repaired values such as the structure
// count go back to the record.
void load_panel(Fitter& f) {
    auto& k = platform::kit();
    frame::AnswerRecord& r = f.rec;
    const int d = f.IDIR;
    // NUGGET has no direction index: one value serves every direction, unlike sill and range.
    f.WNUGGET = r.get_real("NUGGET");
    for (int s = 1; s <= std::min(f.nvnest(d), variogram::kPanelStructures); ++s) {
        f.WTYPE[slot(s)] = r.get_int("VXTYPE", s, d);
        f.WRANGE[slot(s)] = r.get_real("RANGE", s, d);
        f.WSILL[slot(s)] = r.get_real("SILL", s, d);
    }
    if (f.correlogram()) {
        // NVNEST 0 also brings ICOMP down to the nugget further below, before the count is raised
        // to 1 for the controls.
        r.set_int("NVNEST", 0, d);
        f.WNUGGET = 0;
        f.MODELON[dir(d)] = 0;
    }
    for (int c = kFirstCount; c < kFirstCount + 4; ++c) k.enable(c, !f.correlogram());
    k.enable(kModel, !f.correlogram());

    f.XMAX = 0;
    f.YMAX = 0;
    for (int j = 0; j < f.g.m; ++j) {
        f.XMAX = std::max(f.XMAX, f.g.points[static_cast<std::size_t>(j)].x);
        f.YMAX = std::max(f.YMAX, f.g.points[static_cast<std::size_t>(j)].y);
    }
    f.DSPFAC = variogram::display_factor(f.YMAX);
    f.factor_caption = f.DSPFAC == 1.0f ? std::string(12, ' ') : std::string(" (x10^6)    ");

    const float Y = f.YMAX * f.DSPFAC;
    // Without points there is nothing to hold the model to: clipping it to
    // 0 would lose it as soon as the direction is stored.
    const bool points = f.g.m > 0;
    // Keeps a drag limit between Y and 2 Y when there are points. With Y = 10, v = 4 gives 10, 15
    // stays 15 and 30 gives 20.
    auto limit = [&](float v) { return points ? std::min(2.0f * Y, std::max(Y, v)) : std::max(Y, v); };
    // From here on the nugget and sills are in display units. With Y = 10 a nugget of 25 is cut to
    // 10, a sill of 25 to 20.
    f.WNUGGET = f.WNUGGET * f.DSPFAC;
    if (points) f.WNUGGET = std::min(f.WNUGGET, Y);
    for (int s = 1; s <= variogram::kPanelStructures; ++s) {
        f.WSILL[slot(s)] = f.WSILL[slot(s)] * f.DSPFAC;
        if (points) f.WSILL[slot(s)] = std::min(f.WSILL[slot(s)], 2.0f * Y);
    }
    // The order is fixed: 0 the nugget, 1..4 the sills, 5..8 the ranges. field_left and the drag
    // code pick their target by this index.
    f.EDITTAB[0] = {kNuggetField, f.WNUGGET, limit(f.WNUGGET)};
    for (int s = 1; s <= variogram::kPanelStructures; ++s) {
        f.EDITTAB[slot(s) + 1] = {kFirstSill + s, f.WSILL[slot(s)], limit(f.WSILL[slot(s)])};
        f.EDITTAB[slot(s) + 5] = {kFirstRange + s, f.WRANGE[slot(s)], std::max(f.XMAX, f.WRANGE[slot(s)])};
    }
    f.ICOMP = std::min(f.ICOMP, f.nvnest(d));

    k.show_control(kSaved, false);
    k.menu_check(kMenuSillLock, f.sill_locked);
    k.menu_check(kMenuCounts, f.show_counts);
    k.menu_check(kMenuVariance, f.show_variance);
    // Everything is opened first because an earlier load may have hidden more structures than this
    // one does.
    for (int c = kFirstComponent; c <= kFirstComponent + 4; ++c) k.enable(c, true);
    for (int s = 1; s <= variogram::kPanelStructures; ++s)
        for (int c : structure_controls(s)) {
            k.enable(c, true);
            k.show_control(c, true);
        }
    for (const EditEntry& e : f.EDITTAB) put_value(e.field, e.value);
    for (int s = 1; s <= variogram::kPanelStructures; ++s) {
        f.WTYPE[slot(s)] = std::clamp(f.WTYPE[slot(s)], 1, 4);
        k.put_list(kFirstType + s, {"Spherical", "Linear", "Exponential", "Gaussian"}, f.WTYPE[slot(s)]);
    }
    // At least one structure is shown. The count goes to the record so that it equals the button
    // checked here; otherwise read_back would report a change nobody made.
    const int count = std::clamp(f.nvnest(d), 1, variogram::kPanelStructures);
    r.set_int("NVNEST", count, d);
    k.put_checked(kFirstCount - 1 + count, true);
    for (int s = count + 1; s <= variogram::kPanelStructures; ++s) {
        for (int c : structure_controls(s)) k.show_control(c, false);
        k.enable(kFirstComponent + s, false);
    }
    // A recorded 2 in AUTOVR would leave its box clear and then differ from the 0 that read_back
    // takes from it, asking for a needless reload.
    for (const char* name : {"PRINTVAR", "AUTOVR", "AUTOHZ"}) r.set_int(name, to_flag(r.get_int(name, d)), d);
    k.put_checked(kVarianceLine, r.get_int("PRINTVAR", d) == 1);
    k.put_checked(kVertAuto, r.get_int("AUTOVR", d) == 1);
    k.put_checked(kHorizAuto, r.get_int("AUTOHZ", d) == 1);
    k.enable(kVertScale, r.get_int("AUTOVR", d) != 1);
    if (r.get_int("AUTOVR", d) != 1) put_value(kVertScale, r.get_real("VSCLVR", d));
    k.enable(kHorizScale, r.get_int("AUTOHZ", d) != 1);
    if (r.get_int("AUTOHZ", d) != 1) put_value(kHorizScale, r.get_real("VSCLHZ", d));
    k.put_checked(kModel, f.MODELON[dir(d)] == 1);
    HINT_GAMFITTER(f);
}

// Button 1 starts a drag and keeps the start point and start values, from which mouse_move works
// out the new ones. Button 3 steps through the components: with two structures ICOMP goes 0, 1, 2,
// 0.
void mouse_down(Fitter& f, int button, float fx, float fy) {
    if (button == 1) {
        f.X0 = fx;
        f.Y0 = fy;
        f.VS = f.ICOMP == 0 ? f.WNUGGET : f.WSILL[slot(f.ICOMP)];
        // The nugget has no range.
        f.RS = f.ICOMP == 0 ? 0.0f : f.WRANGE[slot(f.ICOMP)];
        f.dragging = true;
        f.mode = Fitter::Mode::None;
        f.first_move = true;
    } else if (button == 3) {
        f.ICOMP = f.ICOMP + 1 > f.nvnest(f.IDIR) ? 0 : f.ICOMP + 1;
        HINT_GAMFITTER(f);
    }
}

namespace {

// The selected component's current value into its field: the sill or
// nugget after a vertical drag, the range after a horizontal one.
void write_dragged(Fitter& f) {
    auto& k = platform::kit();
    if (f.mode == Fitter::Mode::Vertical) {
        const EditEntry& e = f.EDITTAB[static_cast<std::size_t>(f.ICOMP)];
        k.put_real(e.field, e.value, f.value_format);
    } else if (f.mode == Fitter::Mode::Horizontal && f.ICOMP > 0) {
        const EditEntry& e = f.EDITTAB[static_cast<std::size_t>(4 + f.ICOMP)];
        k.put_real(e.field, e.value, f.distance_format);
    }
}

}  // namespace

void mouse_move(Fitter& f, float fx, float fy) {
    if (!f.dragging) return;
    if (f.mode == Fitter::Mode::None) {
        // The first uneven movement fixes the direction for the whole drag: 3 across and 5 up
        // means vertical, even if the mouse later goes sideways.
        const float ax = std::abs(fx - f.X0), ay = std::abs(fy - f.Y0);
        if (ay > ax) f.mode = Fitter::Mode::Vertical;
        else if (ax > ay) f.mode = Fitter::Mode::Horizontal;
        else return;  // no direction yet: nothing changes
    }
    // Drawing in XOR a second time removes the curve, so this has to happen before the values
    // change. On the first move there is no curve yet, and the call would leave one behind.
    if (!f.first_move) draw_curve_xor(f, false);  // the last curve off
    if (f.mode == Fitter::Mode::Vertical) {
        EditEntry& e = f.EDITTAB[static_cast<std::size_t>(f.ICOMP)];
        const float v = variogram::drag_value(f.VS, e.limit, fy - f.Y0);
        if (f.ICOMP == 0) {
            // Table and working value must change together: the field is written from the table,
            // while working() builds the model from the other.
            f.WNUGGET = e.value = v;
            write_dragged(f);
        } else if (!f.sill_locked) {
            // With the sills locked a vertical drag leaves them alone, though the nugget can still
            // be dragged.
            f.WSILL[slot(f.ICOMP)] = e.value = v;
            write_dragged(f);
        }
    } else if (f.ICOMP > 0) {
        EditEntry& e = f.EDITTAB[static_cast<std::size_t>(4 + f.ICOMP)];
        f.WRANGE[slot(f.ICOMP)] = e.value = variogram::drag_range(f.RS, e.limit, fx - f.X0);
        write_dragged(f);
    }
    draw_curve_xor(f, true);
    f.first_move = false;
}

void mouse_up(Fitter& f) {
    if (!f.dragging) return;
    write_dragged(f);
    f.dragging = false;
    DRAWVG_GAMFITTER(f);
}

// Takes over a typed value. A positive one can raise the drag limit but not lower it: with limit
// 10, 25 makes it 25 and 4 leaves it. Zero or less resets the limit to the data maximum. The table
// index picks the target, so i = 6 is the range of structure 2. The scale fields are not in the
// table and go straight to the record.
void field_left(Fitter& f, int field) {
    auto& k = platform::kit();
    const int d = f.IDIR;
    for (std::size_t i = 0; i < f.EDITTAB.size(); ++i) {
        EditEntry& e = f.EDITTAB[i];
        if (e.field != field) continue;
        const float v = k.get_real(field);
        if (v > 0.0f)
            e.limit = std::max(e.limit, v);
        else
            e.limit = i <= 4 ? f.YMAX * f.DSPFAC : f.XMAX;
        put_value(field, v);
        e.value = v;
        if (i == 0) f.WNUGGET = v;
        else if (i <= 4) f.WSILL[i - 1] = v;
        else f.WRANGE[i - 5] = v;
        DRAWVG_GAMFITTER(f);
        return;
    }
    if (field == kVertScale || field == kHorizScale) {
        const float v = k.get_real(field);
        f.rec.set_real(field == kVertScale ? "VSCLVR" : "VSCLHZ", v, d);
        put_value(field, v);
    }
}

// Gives the other directions the sills of this one, divided by DSPFAC to be in record units; IDIR
// itself is left to store_model.
void sync_sills(Fitter& f) {
    for (int e = 1; e <= f.NUMDIR; ++e) {
        if (e == f.IDIR) continue;
        for (int s = 1; s <= variogram::kPanelStructures; ++s) f.rec.set_real("SILL", f.WSILL[slot(s)] / f.DSPFAC, s, e);
    }
}

// Polls the controls and returns true if the panel has to be loaded again, which is so when the
// structure count or an automatic scale changes. A new type needs just a redraw, and that is left
// out when a reload is due.
bool read_back(Fitter& f) {
    auto& k = platform::kit();
    frame::AnswerRecord& r = f.rec;
    const int d = f.IDIR;
    bool reload = false;
    if (!f.correlogram()) {
        for (int c = 1; c <= 4; ++c)
            if (k.get_checked(kFirstCount - 1 + c) && c != f.nvnest(d)) {
                r.set_int("NVNEST", c, d);
                reload = true;
            }
    }
    bool redraw = false;
    for (int s = 1; s <= std::min(f.nvnest(d), variogram::kPanelStructures); ++s) {
        const int t = k.get_list_selection(kFirstType + s);
        if (t >= 1 && t <= 4 && t != f.WTYPE[slot(s)]) {
            f.WTYPE[slot(s)] = t;
            redraw = true;
        }
    }
    for (int c = 0; c <= 4; ++c)
        if (k.get_checked(kFirstComponent + c) && c != f.ICOMP) {
            f.ICOMP = c;
            HINT_GAMFITTER(f);
            break;
        }
    for (auto [control, name] : {std::pair{kVertAuto, "AUTOVR"}, std::pair{kHorizAuto, "AUTOHZ"}}) {
        const int v = k.get_checked(control) ? 1 : 0;
        if (v != r.get_int(name, d)) {
            r.set_int(name, v, d);
            reload = true;
        }
    }
    r.set_int("PRINTVAR", k.get_checked(kVarianceLine) ? 1 : 0, d);
    f.MODELON[dir(d)] = k.get_checked(kModel) ? 1 : 0;
    if (redraw && !reload) DRAWVG_GAMFITTER(f);
    return reload;
}

// The reverse of load_panel: with a DSPFAC of 0.000001 a sill shown as 3 is stored as 3000000. A
// count below 1 stores nothing, the nugget included.
void store_model(Fitter& f, int d) {
    frame::AnswerRecord& r = f.rec;
    const int count = std::min(f.nvnest(d), variogram::kPanelStructures);
    if (count < 1) return;
    for (int s = 1; s <= count; ++s) {
        r.set_int("VXTYPE", f.WTYPE[slot(s)], s, d);
        r.set_real("RANGE", f.WRANGE[slot(s)], s, d);
        r.set_real("SILL", f.WSILL[slot(s)] / f.DSPFAC, s, d);
    }
    r.set_real("NUGGET", f.WNUGGET / f.DSPFAC);
}

// IOPT becomes 1 for a hidden direction whatever MODELON says, 2 for one shown without its model
// and 3 with it; GAMPRT skips those with 1. The loop runs to kMaxDirections, not NUMDIR.
void set_iopt(Fitter& f) {
    for (int d = 1; d <= variogram::kMaxDirections; ++d)
        f.rec.set_int("IOPT", f.SHOWDIR[dir(d)] == 0 ? 1 : (f.MODELON[dir(d)] == 1 ? 3 : 2), d);
}

}  // namespace gamfitter
