#include "gradethk/hole_gt.hpp"

#include <cmath>
#include <limits>

#include "geom/rotation.hpp"

namespace gradethk {

Deltas DELTAS(float L, float azimuth, float dip) {
    constexpr float kPi = 3.141593f;
    const float a = dip * kPi / 180.0f;
    const float b = azimuth * kPi / 180.0f;
    Deltas d;
    d.DZ = L * std::sin(a);
    const float H = L * std::cos(a);
    d.DX = H * std::sin(b);
    d.DY = H * std::cos(b);
    return d;
}

void HoleInput::reset(double x, double y, double z, float hole_length, float collar_azimuth, float collar_dip) {
    X0 = x, Y0 = y, Z0 = z;
    length = hole_length;
    depth.clear();
    azimuth.clear();
    dip.clear();
    intervals.clear();
    add_station(0.0f, collar_azimuth, collar_dip);
}

void HoleInput::add_station(float d, float az, float dp) {
    depth.push_back(d);
    azimuth.push_back(az);
    dip.push_back(dp);
}

bool Criteria::qualifies(float rock) const {
    if (NROCK <= 0) return true;
    for (int i = 0; i < NROCK && i < kMaxRockCodes; ++i)
        if (rock == static_cast<float>(TESTROCK[static_cast<std::size_t>(i)])) return true;
    return false;
}

namespace {

// The walk down the stations: depth reached, 0-based station in force.
class Walk {
public:
    Walk(const HoleInput& h) : h_(h), X(h.X0), Y(h.Y0), Z(h.Z0) {
        last_ = static_cast<int>(h.depth.size()) - 1;
    }

    // Moves to depth `d` piece by piece, split at the stations; `piece` is
    // called with each piece's length, increments and station before the
    // position moves.
    template <class Piece>
    void to(float d, Piece&& piece) {
        // Downwards: a piece ends at the next station's depth when d lies
        // strictly beyond it; the last station's direction runs on to the
        // hole length and below it.
        while (d > end_of(s_)) {
            step(end_of(s_), piece);
            ++s_;
        }
        // Upwards: back over the station that opened the segment.
        while (s_ > 0 && d < h_.depth[static_cast<std::size_t>(s_)]) {
            step(h_.depth[static_cast<std::size_t>(s_)], piece);
            --s_;
        }
        step(d, piece);
    }
    template <class Piece>
    void step(float end, Piece&& piece) {
        const float L = end - at_;
        const auto k = static_cast<std::size_t>(s_);
        const Deltas dd = DELTAS(L, h_.azimuth[k], h_.dip[k]);
        piece(L, dd);
        X += dd.DX;
        Y += dd.DY;
        Z -= dd.DZ;
        at_ = end;
    }

    float at() const { return at_; }

private:
    float end_of(int s) const {
        if (s < last_) return h_.depth[static_cast<std::size_t>(s) + 1];
        return std::numeric_limits<float>::infinity();
    }

    const HoleInput& h_;
    int last_ = 0;
    int s_ = 0;
    float at_ = 0;

public:
    double X, Y, Z;
};

}  // namespace

HoleResult GRADE_GT(const HoleInput& h, const Criteria& c, const Origin& o, RunTotals& totals) {
    Walk w(h);
    float sx4 = 0, sy4 = 0, sl4 = 0;    // at or above the cutoff
    double sx8 = 0, sy8 = 0, sl8 = 0;   // below it
    float GT = 0;
    auto uncounted = [](float, const Deltas&) {};
    for (const Interval& iv : h.intervals) {
        w.to(iv.FROM, uncounted);
        const bool rock_ok = c.qualifies(iv.ROCK);
        w.to(iv.TO, [&](float L, const Deltas& d) {
            if (!rock_ok) return;
            totals.rock += d.DZ;
            const double mx = w.X + 0.5 * static_cast<double>(d.DX);
            const double my = w.Y + 0.5 * static_cast<double>(d.DY);
            if (iv.VAL < c.CUTOFF) {
                totals.below_cutoff += d.DZ;
                sx8 += mx * L;
                sy8 += my * L;
                sl8 += L;
            } else {
                sx4 = static_cast<float>(static_cast<double>(sx4) + mx * L);
                sy4 = static_cast<float>(static_cast<double>(sy4) + my * L);
                sl4 += L;
                if (iv.VAL >= 0.0f) GT += d.DZ * iv.VAL;
            }
        });
    }
    HoleResult r;
    r.THICK = std::fabs(GT);
    if (sl4 != 0.0f) {
        r.XC = sx4 / sl4;
        r.YC = sy4 / sl4;
    } else if (sl8 != 0.0) {
        r.XC = sx8 / sl8;
        r.YC = sy8 / sl8;
    } else {
        r.XC = w.X;
        r.YC = w.Y;
    }
    double lx = r.XC, ly = r.YC, lz = 0;
    geom::WLD2LOC(o.east, o.north, 0.0, o.rotation, lx, ly, lz);
    r.LX = lx;
    r.LY = ly;
    return r;
}

}  // namespace gradethk
