/*
 * Turns a set of display files into one 3D scene, reading them twice. COUNT3D estimates the
 * vertices and facets and marks the palette colours in use; BUILD3D sizes the scene from those
 * counts, replaces each mark with a material number and builds the files one part each. The same
 * UsedColours array must pass from the first to the second. Both read through DisplayFile, which
 * yields length-framed records, and both choose by the kind in a file's first record.
 */
#include "programs/orbvue/display.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/mapped_file.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/rectfile.hpp"

namespace orbvue {

namespace {

constexpr char kWrongVersion[] = "ERROR: 3DHole Data File Wrong Version.  Rerun 3DHole.DAT Creation!";
constexpr float kDegrees = 57.29578f;

void error_box(const std::string& text, const std::string& title) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, text, title);
}

// A box, then the run stops: for input the viewer cannot show.
[[noreturn]] void refuse(const std::string& text) {
    error_box(text, "ERROR");
    platform::stop_run(text);
}

std::string name_of(const std::string& file) { return std::string(fortio::trim(file)); }

// Callers use the colour as an index into the used table straight afterwards, so this has to come
// first.
void check_colour(std::int32_t colour, const std::string& file) {
    if (colour < 0 || colour >= kPaletteSize)
        refuse("ERROR: Colour index " + std::to_string(colour) + " outside 0 to 100 in display file " +
               name_of(file));
}

// For kinds whose records carry no colour of their own. fcolor counts from 1 while files counts
// from 0, hence i + 1.
std::int32_t file_colour(const DisplaySet& set, std::size_t i) {
    const std::int32_t c = set.fcolor[i + 1];
    if (c < 0 || c >= kPaletteSize)
        refuse("ERROR: Colour index " + std::to_string(c) + " of display file " + std::to_string(i + 1) + " (" +
               name_of(set.files[i]) + ") outside 0 to 100");
    return c;
}

void check_file_count(const DisplaySet& set) {
    if (set.files.size() > static_cast<std::size_t>(kMaxDisplayFiles))
        refuse("ERROR: " + std::to_string(set.files.size()) + " display files named; the viewer shows at most 105");
}

// One display file read record by record, through a map of the whole
// file (the files are read once, front to back). A record whose framing is
// broken ends the file: nothing after it can be found.
class DisplayFile {
public:
    explicit DisplayFile(const std::string& name) : name_(name) { open_ = map_.open(name_of(name)); }
    bool is_open() const { return open_; }

    // The next record; false at the end of the file.
    bool next() {
        const auto all = map_.bytes();
        // Two 4-byte length marks are the least a record can take. at_ does not pass the end of
        // the map, so the subtraction cannot wrap.
        if (all.size() - at_ < 8) return false;
        const std::int32_t n = fortio::get_i32(all, at_);
        // A record is its length n, n bytes, then n again: with n = 28 it takes 36 bytes and the
        // closing mark is at at_ + 32. The first two tests must precede the third, which would
        // otherwise read outside the map.
        if (n < 0 || static_cast<std::size_t>(n) > all.size() - at_ - 8 ||
            fortio::get_i32(all, at_ + 4 + static_cast<std::size_t>(n)) != n) {
            // Moving to the end makes later calls return false too.
            at_ = all.size();
            return false;
        }
        // A view into the map, not a copy, so it is good for as long as this object lives.
        rec_ = all.subspan(at_ + 4, static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n) + 8;
        return true;
    }
    // The current record holds at least n bytes (a shorter one cannot be
    // read and is passed over; a longer one is read past).
    bool holds(std::size_t n) const { return rec_.size() >= n; }
    fortio::CBytes record() const { return rec_; }
    // Does not check the length itself; callers ask holds(4) first, as they must for real().
    std::int32_t integer() const { return fortio::get_i32(rec_, 0); }
    float real() const { return fortio::get_f32(rec_, 0); }

    // The kind record; a file that ends before it cannot be shown.
    std::int32_t kind() {
        if (!next() || !holds(4)) refuse("ERROR: Display file " + name_of(name_) + " ends before its kind record");
        return integer();
    }

    // Decodes the current record into r; when the record is too short, r keeps its old contents
    // and the caller must pass over it.
    template <class Rec>
    bool read(Rec& r) {
        if (!holds(Rec::kSize)) return false;
        fortio::layout::decode(rec_, r);
        return true;
    }

private:
    std::string name_;
    platform::MappedFile map_;
    bool open_ = false;
    std::size_t at_ = 0;
    fortio::CBytes rec_;
};

}  // namespace

// Azimuth in degrees clockwise from the y axis, built from the acute angle a and the signs. With a
// = 45, (1, 1) gives 45, (1, -1) 135, (-1, -1) 225 and (-1, 1) 315. A dy within 0.001 of zero
// counts as a = 90, which avoids the division; straight along +y gives 360, not 0.
float AZMANG(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float a = std::fabs(dy) > 0.001f ? std::atan(std::fabs(dx / dy)) * kDegrees : 90.0f;
    if (dx <= 0.0f) return dy > 0.0f ? 360.0f - a : 180.0f + a;
    return dy < 0.0f ? 180.0f - a : a;
}

// Dip in degrees, positive when the second point is lower: 10 across and 10 down gives 45. A
// nearly level segment gives 0; a vertical one divides by zero, and the arctangent of that
// infinity is 90.
float DIPANG(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float dx = x2 - x1, dy = y2 - y1, dz = z1 - z2;
    if (!(std::fabs(dz) > 0.001f)) return 0.0f;
    const float d = std::atan(std::fabs(dz) / std::sqrt(dx * dx + dy * dy)) * kDegrees;
    return dz > 0.0f ? d : -d;
}

// The profile goes from the axis out to the radius, along the length and back to the axis, so the
// revolved shape has both end faces as well as the wall.
void TUBE3D(platform::Scene& scene, float radius, float length, int sides) {
    const float radial[4] = {0.0f, radius, radius, 0.0f};
    const float height[4] = {0.0f, 0.0f, length, length};
    scene.revolve(radial, height, 4, sides);
}

// A tenth more than the count, with the fraction dropped: 1000 gives 1100, but 4 gives 4.
std::size_t capacity_for(std::int64_t count) {
    return static_cast<std::size_t>(1.1f * static_cast<float>(count));
}

SceneCounts COUNT3D(const DisplaySet& set, UsedColours& used) {
    check_file_count(set);
    SceneCounts c;
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        const std::string& name = set.files[i];
        DisplayFile f(name);
        if (!f.is_open()) {
            // The counts are incomplete here; the caller has to look at open_failed before using
            // them.
            c.open_failed = true;
            return c;
        }
        const std::int32_t kind = f.kind();
        std::int64_t holes = 0;
        if (kind == 1 || kind == 5) {
            // The colour follows six 4-byte coordinates in kind 1 and twelve in kind 5, so it can
            // be read without decoding the record.
            const std::size_t colour_at = kind == 1 ? 24 : 48;
            while (f.next())
                if (f.holds(colour_at + 4)) {
                    const std::int32_t colour = fortio::get_i32(f.record(), colour_at);
                    check_colour(colour, name);
                    used[colour] = 1;
                }
        } else if (kind == 2) {
            // A missing, short or different version record ends the whole count, leaving later
            // files uncounted.
            if (!f.next() || !f.holds(4) || f.real() != kHoleVersion) {
                error_box(kWrongVersion, "ERROR");
                return c;
            }
            while (f.next()) {
                if (!f.holds(4)) continue;
                const std::int32_t code = f.integer();
                if (code != 1 && code != 2) continue;
                // Codes 1 and 2 each announce a data record. It is consumed for both, though just
                // code 1 is used, or its bytes would be taken for the next code.
                if (!f.next()) break;
                HoleSegmentRec h;
                if (code == 1 && f.read(h)) {
                    check_colour(h.colour, name);
                    used[h.colour] = 1;
                    ++holes;
                }
            }
        } else {
            used[file_colour(set, i)] = 1;
        }
        // For fixed-length kinds the file size gives the number of records: 12 bytes for the
        // framed kind record, then equal framed records. A kind 1 file of 372 bytes holds (372 -
        // 12) / 36 = 10 segments, so 180 vertices and 90 facets. Kind 2 mixes record lengths and
        // uses the holes counted above. The factors must match what build_file draws.
        const std::int64_t s = store::FILESIZE(name_of(name));
        switch (kind) {
            case 1: c.vertices += 18 * ((s - 12) / 36), c.facets += 9 * ((s - 12) / 36); break;
            case 2: c.vertices += 72 * holes, c.facets += 36 * holes; break;
            case 3: c.vertices += 6 * ((s - 12) / 44), c.facets += 2 * ((s - 12) / 44); break;
            case 4: c.vertices += 4 * ((s - 12) / 56), c.facets += (s - 12) / 56; break;
            case 5: c.vertices += 8 * ((s - 12) / 60), c.facets += 2 * ((s - 12) / 60); break;
            default: break;
        }
    }
    return c;
}

namespace {

// Adds the four corners and their facet; returns the kit's error code.
int add_quad(platform::Scene& scene, const std::array<std::array<float, 3>, 4>& corner, const DisplaySet& set,
             bool reversed) {
    float x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k) {
        // Taking the corners backwards makes the facet face the other way.
        const auto& p = corner[reversed ? 3 - k : k];
        x[k] = p[0] + set.xoff;
        y[k] = p[1] + set.yoff;
        z[k] = p[2] + set.zoff;
    }
    // New vertices are numbered on from the current count: with 8 in the scene, the facet uses 9
    // to 12. So the count must be taken before they are added.
    const std::int32_t v = scene.vertex_count();
    scene.vertices(x, y, z, 4);
    // Drops the code left by adding the vertices, so the one returned belongs to the facet.
    scene.take_error();
    scene.facet({v + 1, v + 2, v + 3, v + 4});
    return scene.take_error();
}

void report_facet_error(int code) {
    if (code != 0) error_box("WinfoError " + fortio::fmt_i(code, 5), " ERROR");
}

// A tube from a segment's start along its azimuth and dip.
void add_tube(platform::Scene& scene, const DisplaySet& set, float x, float y, float z, float azimuth, float dip,
              float radius, float length, int sides) {
    // Starts from a clean transform and restores it at the end, so neither an earlier shape nor
    // this tube shifts what is drawn next.
    scene.identity();
    scene.translate(x + set.xoff, y + set.yoff, z + set.zoff);
    scene.rotate(-azimuth, 3);
    scene.rotate(-dip, 1);
    TUBE3D(scene, radius, length, sides);
    scene.identity();
}

// Builds one file into the current part; false when a wrong 3DHole.DAT
// stops the pass.
bool build_file(DisplayFile& f, std::size_t i, const DisplaySet& set, const UsedColours& used,
                platform::Scene& scene) {
    const std::string& name = set.files[i];
    switch (f.kind()) {
        case 1: {
            SegmentRec s;
            while (f.next()) {
                if (!f.read(s)) continue;
                check_colour(s.colour, name);
                // By now used holds material numbers, no longer the marks set by COUNT3D.
                scene.select_material(used[s.colour]);
                const float dx = s.x2 - s.x1, dy = s.y2 - s.y1, dz = s.z1 - s.z2;
                const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Three sides make the 9 facets per segment that COUNT3D allowed for; the hole
                // tubes below have 12 sides and 36 facets.
                add_tube(scene, set, s.x1, s.y1, s.z1, AZMANG(s.x1, s.y1, s.x2, s.y2),
                         DIPANG(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2), 1.0f, length, 3);
            }
            return true;
        }
        case 2: {
            if (!f.next() || !f.holds(4))
                refuse("ERROR: 3DHole Data File " + name_of(name) + " ends before its version record");
            if (f.real() != kHoleVersion) {
                error_box(kWrongVersion, "ERROR");
                return false;
            }
            HoleSegmentRec h;
            while (f.next()) {
                if (!f.holds(4)) continue;
                const std::int32_t code = f.integer();
                if (code != 1 && code != 2) continue;
                // The data record is taken before the code is tested again, which keeps the pairs
                // in step as in COUNT3D.
                if (!f.next()) break;
                if (code != 1 || !f.read(h)) continue;
                check_colour(h.colour, name);
                scene.select_material(used[h.colour]);
                add_tube(scene, set, h.x, h.y, h.z, h.azimuth, h.dip, h.radius, h.length, 12);
            }
            return true;
        }
        case 3: {
            scene.select_material(used[file_colour(set, i)]);
            scene.identity();
            TriangleRec t;
            while (f.next()) {
                if (!f.read(t)) continue;
                float x[3], y[3], z[3];
                for (int k = 0; k < 3; ++k) {
                    x[k] = t.x[k] + set.xoff;
                    y[k] = t.y[k] + set.yoff;
                    z[k] = t.z[k] + set.zoff;
                }
                std::int32_t v = scene.vertex_count();
                scene.vertices(x, y, z, 3);
                scene.facet({v + 1, v + 3, v + 2});
                // The second copy lies 0.01 lower and is wound the other way, so the triangle
                // shows from both sides without two facets in the same plane.
                for (float& zk : z) zk -= 0.01f;
                v = scene.vertex_count();
                scene.vertices(x, y, z, 3);
                scene.facet({v + 1, v + 2, v + 3});
            }
            return true;
        }
        case 4: {
            scene.select_material(used[file_colour(set, i)]);
            scene.identity();
            QuadRec q;
            while (f.next())
                if (f.read(q)) report_facet_error(add_quad(scene, q.corner, set, false));
            return true;
        }
        case 5: {
            scene.identity();
            store::Rect3D r;
            while (f.next()) {
                if (!f.read(r)) continue;
                check_colour(r.pen, name);
                scene.select_material(used[r.pen]);
                add_quad(scene, r.corner, set, false);  // only the back facet's error is shown
                report_facet_error(add_quad(scene, r.corner, set, true));
            }
            return true;
        }
        default:
            // An unknown kind adds nothing and does not stop the pass, just as COUNT3D adds
            // nothing for it.
            return true;
    }
}

}  // namespace

// False means that a file could not be opened. A wrong hole file version still returns true, with
// the scene as built up to that file.
bool BUILD3D(const DisplaySet& set, UsedColours& used, const SceneCounts& counts, platform::Scene& scene) {
    check_file_count(set);
    int materials = 0;
    for (std::int32_t u : used)
        if (u != 0) ++materials;
    scene = platform::Scene(capacity_for(counts.vertices), capacity_for(counts.facets),
                            static_cast<std::size_t>(materials), set.files.size() + 1);
    const auto& palette = frame::screen_palette();
    int m = 0;
    for (int p = 0; p < kPaletteSize; ++p) {
        if (used[p] == 0) continue;
        // Marks become material numbers from 1 in palette order: colours 3, 7 and 20 become 1, 2
        // and 3. This must finish before any file is built.
        used[p] = ++m;
        const auto& c = palette.colours[static_cast<std::size_t>(p)];
        // Red is the lowest byte, then green, then blue: 255, 128, 0 packs to 255 + 32768 = 33023.
        // The cap at 255 keeps a component from spilling into the next byte.
        const std::int32_t packed = std::min(c.red, 255) + 256 * std::min(c.green, 255) + 65536 * std::min(c.blue, 255);
        scene.material(m, packed, 0.1f, 0.5f);
    }
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        DisplayFile f(set.files[i]);
        if (!f.is_open()) return false;
        if (!build_file(f, i, set, used, scene)) return true;
        // The first file goes into the part the scene starts with, so a new one is opened between
        // files and not after the last.
        if (i + 1 < set.files.size()) scene.new_part();
    }
    return true;
}

}  // namespace orbvue
