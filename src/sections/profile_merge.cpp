#include "sections/profile_merge.hpp"

#include <array>
#include <cmath>

#include "platform/boxes.hpp"

namespace sections {

namespace {

float X(ProfileView p, int i) { return p.x[static_cast<std::size_t>(i - 1)]; }
float Z(ProfileView p, int i) { return p.z[static_cast<std::size_t>(i - 1)]; }

// The steps of FINDTOP before and after the interval search: false when x
// lies outside the profile; x is moved onto the last vertex within the
// tolerance.
bool within(ProfileView prof, float& x) {
    if (prof.n < 1 || x < X(prof, 1)) return false;
    if (x > X(prof, prof.n)) {
        if (x - X(prof, prof.n) > 0.001f) return false;
        x = X(prof, prof.n);
    }
    return true;
}
void interpolate(ProfileView prof, int i, float x, float& z, float& p) {
    const float xi = X(prof, i), xj = X(prof, i + 1);
    if (xj > xi) {
        const float t = (x - xi) / (xj - xi);
        z = Z(prof, i) + t * (Z(prof, i + 1) - Z(prof, i));
        p = static_cast<float>(i) + t;
    } else {
        z = Z(prof, i);
        p = static_cast<float>(i);
    }
}

bool non_decreasing(ProfileView prof) {
    for (int i = 1; i < prof.n; ++i)
        if (!(X(prof, i) <= X(prof, i + 1))) return false;
    return true;
}

}  // namespace

void FINDTOP(ProfileView prof, float x, float& z, float& p) {
    z = kNoHeight;
    p = -1.0f;
    if (!within(prof, x)) return;
    for (int i = 1; i <= prof.n - 1; ++i)
        if (X(prof, i) <= x && x <= X(prof, i + 1)) {
            interpolate(prof, i, x, z, p);
            return;
        }
}

void ProfileCursor::find(float x, float& z, float& p) {
    z = kNoHeight;
    p = -1.0f;
    if (!within(prof_, x) || prof_.n < 2) return;
    // With x at least X(1), the first interval holding x is the first whose
    // end reaches x; later distances never need an earlier one.
    while (i_ < prof_.n - 1 && X(prof_, i_ + 1) < x) ++i_;
    if (X(prof_, i_) <= x && x <= X(prof_, i_ + 1)) interpolate(prof_, i_, x, z, p);
}

void PROFOUT(plot::Plot& pl, ProfileView prof, float p1, float p2, int iunit) {
    if (p1 == -1.0f || p2 == -1.0f) return;
    // The point at position p of interval i; a whole-number position is the
    // vertex itself, so no vertex beyond the last is read.
    const auto at = [&](int i, float p, float& x, float& z) {
        const float t = p - static_cast<float>(i);
        x = X(prof, i);
        z = Z(prof, i);
        if (t != 0.0f) {
            x = x + t * (X(prof, i + 1) - X(prof, i));
            z = z + t * (Z(prof, i + 1) - Z(prof, i));
        }
    };
    const int i = static_cast<int>(p1), e = static_cast<int>(p2);
    float x = 0, z = 0;
    at(i, p1, x, z);
    pl.PLTMOVE(iunit, 3, x, z);
    for (int j = i + 1; j <= e; ++j) pl.PLTMOVE(iunit, 1, X(prof, j), Z(prof, j));
    at(e, p2, x, z);
    pl.PLTMOVE(iunit, 1, x, z);
}

void PLOTMESH(plot::Plot& pl, ProfileView dig, ProfileView surf, int iunit, int mode, float ref_height) {
    if (surf.n < 2) {
        // No surface along this section: the digitized profile alone.
        if (dig.n >= 1) PROFOUT(pl, dig, 1.0f, static_cast<float>(dig.n), iunit);
        return;
    }
    struct Switch {
        float dig, cone;
        bool on_dig;
    };
    std::array<Switch, kMaxSwitches> table;
    int entries = 0;
    const auto add = [&](float pd, float pt, bool state) {
        if (entries == kMaxSwitches) return false;
        table[static_cast<std::size_t>(entries++)] = {pd, pt, state};
        return true;
    };

    // The samples never move back, so each profile keeps a cursor; a
    // profile out of order is searched from its start every time.
    const bool ordered = non_decreasing(dig) && non_decreasing(surf);
    ProfileCursor dig_at(dig), surf_at(surf);
    const auto find = [&](ProfileCursor& c, ProfileView prof, float x, float& z, float& p) {
        if (ordered)
            c.find(x, z, p);
        else
            FINDTOP(prof, x, z, p);
    };

    const float x0 = X(surf, 1);
    const float step = (X(surf, surf.n) - x0) / static_cast<float>(kMeshSamples - 1);
    bool current = false;
    for (int s = 1; s <= kMeshSamples; ++s) {
        const float x = x0 + static_cast<float>(s - 1) * step;
        float zd = 0, pd = 0, zt = 0, pt = 0;
        find(dig_at, dig, x, zd, pd);
        find(surf_at, surf, x, zt, pt);
        const bool state = zd != kNoHeight && (mode == 0 ? zd < zt : zd > zt);
        bool ok = true;
        if (s == 1) {
            ok = add(pd, pt, state);
            current = state;
        } else if (s < kMeshSamples) {
            if (state != current) {
                ok = add(pd, pt, state);
                current = state;
            }
        } else {
            ok = add(pd, pt, current);
        }
        if (!ok) {
            platform::ERRBOX(kTooManySwitches);
            return;
        }
    }

    const float depart = 0.7f * ref_height;
    for (int k = 0; k + 1 < entries; ++k) {
        const Switch& a = table[static_cast<std::size_t>(k)];
        const Switch& b = table[static_cast<std::size_t>(k + 1)];
        if (mode == 0) {
            if (a.on_dig)
                PROFOUT(pl, dig, a.dig, b.dig, iunit);
            else
                PROFOUT(pl, surf, a.cone, b.cone, iunit);
            continue;
        }
        if (!a.on_dig || !(a.dig > 0.0f) || !(b.dig > 0.0f)) continue;
        for (int j = static_cast<int>(a.dig); j <= static_cast<int>(b.dig); ++j) {
            float zt = 0, pt = 0;
            FINDTOP(surf, X(dig, j), zt, pt);
            if (std::fabs(zt - Z(dig, j)) > depart) {
                PROFOUT(pl, dig, a.dig, b.dig, iunit);
                break;
            }
        }
    }
}

}  // namespace sections
