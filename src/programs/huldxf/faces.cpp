/*
 * Turns one block face at a time into a binary face record and a DXF 3DFACE entity, and manages
 * the files that receive them. A root runs through open(), GETFACE() for its faces, then finish();
 * open_ makes the last two refuse to work outside that span. face_corners() gives the corners in
 * local coordinates; GETFACE() stores them as 4-byte reals, then moves them to world coordinates
 * and formats them into a memory buffer that flush_dxf() empties in large pieces. Failures to
 * open, write or close go through fail(), which calls abandon(), so the object can open another
 * root afterwards.
 */
#include "programs/huldxf/faces.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"

namespace huldxf {

namespace {

constexpr std::string_view kHead = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
constexpr std::string_view kTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
constexpr std::size_t kFlushAt = std::size_t{1} << 18;  // DXF bytes handed to the file at once
constexpr std::size_t kMaxLayer = 32;                    // characters of a layer line
// The longest finite double with 5 decimals takes 1 + 309 + 1 + 5 = 316 characters, so the buffers
// sized by this hold it.
constexpr std::size_t kMaxValue = 330;                   // characters of a coordinate value
// An entity: 0 / 3DFACE / 8 / the layer, then twelve code and value lines.
constexpr std::size_t kMaxEntity = 23 + kMaxLayer + 12 * (5 + kMaxValue + 2);

// The group-code lines of corner k (0-based): x, y and z.
const std::array<std::array<std::string, 3>, 4>& corner_codes() {
    // Built on the first call and kept. Corner k = 2, axis a = 1 gives 10 * 2 + 2 = 22, stored as
    // " 22" and CRLF: five characters, the exact count GETFACE() copies.
    static const auto codes = [] {
        std::array<std::array<std::string, 3>, 4> c;
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) c[k][a] = fortio::fmt_i(10 * (a + 1) + k, 3) + "\r\n";
        return c;
    }();
    return codes;
}

std::string root_file_name(std::string_view root, std::string_view extension) {
    return fortio::pad(std::string(fortio::rtrim(root)) + std::string(extension), kNameField);
}

std::string work_name(const std::string& name) { return std::string(fortio::rtrim(name)) + ".WRK"; }

// An index times a size in 4-byte arithmetic, widened.
double times(int index, float size) { return static_cast<double>(static_cast<float>(index) * size); }

// a * 10^5 rounded half away from zero, for 0 <= a < 1e9: exact integer
// arithmetic on the binary value.
std::uint64_t scaled_exactly(double a) {
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;  // a = mant / 2^shift
    if (biased != 0) {
        // A normal number has an implicit leading 1 bit that must be put back; a subnormal has
        // none and keeps the shift of 1074.
        mant |= std::uint64_t{1} << 52;
        shift = 1075 - biased;  // at least 23 below 1e9
    }
    // mant * 10^5 is below 2^70, and half a unit is 2^(shift - 1), so from shift 71 on the result
    // can only be 0.
    if (shift > 70) return 0;  // a * 10^5 below a half
    const unsigned __int128 p = static_cast<unsigned __int128>(mant) * 100000u;
    auto q = static_cast<std::uint64_t>(p >> shift);
    // The highest bit cut off is worth one half, so adding it rounds ties up. For a = 1/64 the
    // shift is 58 and the product 1562.5 units: q is 1562, the bit is set, and the result is 1563,
    // written as 0.01563.
    if ((p >> (shift - 1)) & 1u) ++q;
    return q;
}

// The value of a coordinate line at `at`; returns the end.
char* put_coordinate(char* at, double v) {
    // Values of up to nine integer digits: |v| * 10^5 rounded half away from
    // zero (as the suite's Fw.d rounds), its digits by to_chars.
    const double a = std::fabs(v);
    // A NaN fails this test too and takes the wide path below.
    if (a < 1e9) {
        // The 8-byte product is within 2^-7 of a * 10^5 (below 2^47): away
        // from a half it rounds the same.
        const double t = a * 100000.0, whole_t = std::floor(t), f = t - whole_t;
        auto q = static_cast<std::uint64_t>(whole_t);
        if (f > 0.51) {
            ++q;
        } else if (f >= 0.49) {
            // Here the rounding error of the product could have moved the value across the half,
            // so the decision is made on exact integers.
            q = scaled_exactly(a);
        }
        char digits[24];
        const auto n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, q / 100000u).ptr - digits);
        const bool minus = std::signbit(v) && q != 0;  // no "-0.00000"
        const std::size_t len = n + 6 + (minus ? 1 : 0);
        // Nine integer digits with a minus sign make 9 + 6 + 1 = 16 characters, as does a value
        // that rounds up to 1000000000.00000; both fall through to the wide form.
        if (len <= 15) {
            std::memset(at, ' ', 15 - len);
            at += 15 - len;
            if (minus) *at++ = '-';
            std::memcpy(at, digits, n);
            at += n;
            *at++ = '.';
            // Filled from the right so that leading zeros stay: 12.05 has q = 1205000, hence
            // digits "12" and a fraction of 5000 written as 05000.
            auto frac = static_cast<std::uint32_t>(q % 100000u);
            for (int k = 4; k >= 0; --k) {
                at[k] = static_cast<char>('0' + frac % 10u);
                frac /= 10u;
            }
            return at + 5;
        }
    }
    // Too wide for F15.5 (fifteen asterisks are no number to a DXF reader):
    // as many columns as the value needs.
    std::string wide;
    fortio::append_f(wide, v, 0, 5);
    const std::size_t n = std::min(wide.size(), kMaxValue);
    std::memcpy(at, wide.data(), n);
    return at + n;
}

}  // namespace

void tell(const std::string& message) {
    if (frame::run().interactive)
        platform::ERRBOX(message);
    else
        frame::log_line(message);
}

Grid grid_of(const store::Project& p) {
    // The values are positional and must follow the member order of Grid.
    return Grid{p.origin_east, p.origin_north, p.origin_elev, p.rotation, p.col_size, p.row_size, p.lev_size};
}

Corners face_corners(int side, int col, int row, int lev, float DX, float DY, float DZ, bool high) {
    // The far x and y edges are the near edge plus the size in 8-byte arithmetic, while the far z
    // edge is a 4-byte product of its own. Interchanging the two forms can change the last digits
    // written.
    const double x0 = times(col - 1, DX), x1 = x0 + static_cast<double>(DX);
    const double y0 = times(row - 1, DY), y1 = y0 + static_cast<double>(DY);
    const double z0 = times(lev - 1, DZ), zl = times(lev, DZ);
    // Corners 1 to 4 of the side's table.
    Corners t;
    switch (side) {
        case 1: {
            // The face's own axis uses the boundary index undiminished: with DX = 10, col = 3
            // gives the plane x = 30, whereas row = 2 with DY = 10 covers y from 10 to 20.
            const double x = times(col, DX);
            t = {{x, x, x, x}, {y0, y0, y1, y1}, {z0, zl, zl, z0}};
            break;
        }
        case 2: {
            const double y = times(row, DY);
            t = {{x0, x0, x1, x1}, {y, y, y, y}, {z0, zl, zl, z0}};
            break;
        }
        default: {
            const double z = zl;
            t = {{x0, x0, x1, x1}, {y0, y1, y1, y0}, {z, z, z, z}};
            break;
        }
    }
    // Sides 1 and 3 run 1, 2, 3, 4 seen from the low side; side 2 the other
    // way round.
    const bool forward = (side == 2) ? !high : high;
    // The tables of sides 1 and 3 have their normal towards the low side, that of side 2 towards
    // the high side. The normal must point away from the selected block, so side 1 keeps its order
    // when the block is on the high side and is reversed otherwise.
    if (forward) return t;
    Corners r;
    for (std::size_t k = 0; k < 4; ++k) {
        r.XP[k] = t.XP[3 - k];
        r.YP[k] = t.YP[3 - k];
        r.ZP[k] = t.ZP[3 - k];
    }
    return r;
}

std::string face_file_name(std::string_view root) { return root_file_name(root, ".DAT"); }
std::string dxf_file_name(std::string_view root) { return root_file_name(root, ".DXF"); }

std::string WRTRACEHD(std::string_view TNAME) {
    const std::string_view t = fortio::rtrim(TNAME);
    return t.empty() ? std::string("0") : std::string(t);
}

void append_coordinate(std::string& out, double v) {
    char field[kMaxValue];
    out.append(field, static_cast<std::size_t>(put_coordinate(field, v) - field));
}

RootFiles::RootFiles(const Grid& grid, bool write_face_file, bool write_dxf_file)
    : grid_(grid), write_face_(write_face_file), write_dxf_(write_dxf_file) {
    // An entity is appended only while the buffer is below kFlushAt, so this capacity takes it
    // without reallocation.
    if (write_dxf_) dxf_.reserve(kFlushAt + kMaxEntity);
}

RootFiles::~RootFiles() { abandon(); }

bool RootFiles::open(std::string_view root, std::string_view layer) {
    abandon();
    face_name_ = face_file_name(root);
    dxf_name_ = dxf_file_name(root);
    // The layer is cut to kMaxLayer before use because GETFACE() copies this head into a fixed
    // buffer sized for that length.
    entity_head_ = "  0\r\n3DFACE\r\n  8\r\n" + WRTRACEHD(layer.substr(0, kMaxLayer)) + "\r\n";
    faces_ = 0;
    // Set before the files are opened; if an opening fails, abandon() resets it.
    open_ = true;
    auto& ch = fortio::channels();
    if (write_face_) {
        // The work name is recorded before the opening, so that a failed attempt is also cleaned
        // up by abandon().
        face_work_ = work_name(face_name_);
        try {
            face_file_ = &ch.open_seq(kFaceChannel, face_work_, fortio::Status::Replace);
            std::array<std::byte, 4> four{};
            fortio::put_i32(four, 0, 4);
            face_file_->write_record(four);
        } catch (const fortio::FileError&) {
            return fail(File::Face);
        }
    }
    if (write_dxf_) {
        dxf_work_ = work_name(dxf_name_);
        try {
            dxf_file_ = &ch.open_text(kDxfChannel, dxf_work_, fortio::Status::Replace);
        } catch (const fortio::FileError&) {
            return fail(File::Dxf);
        }
        dxf_.assign(kHead);
    }
    return true;
}

bool RootFiles::GETFACE(int side, int col, int row, int lev, bool high) {
    if (!open_) return false;
    // Faces count even with both switches off, which lets a run count them without writing. The
    // count stays readable after the root ends, until the next open().
    ++faces_;
    if (!write_face_ && !write_dxf_) return true;
    Corners c = face_corners(side, col, row, lev, grid_.DX, grid_.DY, grid_.DZ, high);
    if (write_face_) {
        // Local coordinates, before the world transform.
        FaceRecord rec;
        for (std::size_t k = 0; k < 4; ++k) {
            rec.x[k] = static_cast<float>(c.XP[k]);
            rec.y[k] = static_cast<float>(c.YP[k]);
            rec.z[k] = static_cast<float>(c.ZP[k]);
        }
        std::array<std::byte, FaceRecord::kSize> bytes;
        fortio::layout::encode(rec, bytes);
        try {
            face_file_->write_record(bytes);
        } catch (const fortio::FileError&) {
            return fail(File::Face);
        }
    }
    if (write_dxf_) {
        // The entity's 28 lines into one piece, appended once.
        const auto& codes = corner_codes();
        char entity[kMaxEntity];
        char* at = entity;
        std::memcpy(at, entity_head_.data(), entity_head_.size());
        at += entity_head_.size();
        for (std::size_t k = 0; k < 4; ++k) {
            // The corner is overwritten in place by its world position, so the face record has to
            // be taken from c before this loop.
            geom::LOC2WLD(grid_.XORIG, grid_.YORIG, grid_.ZORIG, grid_.ROTANG, c.XP[k], c.YP[k], c.ZP[k]);
            const double world[3] = {c.XP[k], c.YP[k], c.ZP[k]};
            for (std::size_t a = 0; a < 3; ++a) {
                std::memcpy(at, codes[k][a].data(), 5);
                at = put_coordinate(at + 5, world[a]);
                *at++ = '\r';
                *at++ = '\n';
            }
        }
        dxf_.append(entity, static_cast<std::size_t>(at - entity));
        if (dxf_.size() >= kFlushAt && !flush_dxf()) return false;
    }
    return true;
}

bool RootFiles::flush_dxf() {
    try {
        dxf_file_->write_lines(dxf_);
    } catch (const fortio::FileError&) {
        return fail(File::Dxf);
    }
    // Emptied only after a successful write; otherwise the same lines would go out twice at the
    // next flush.
    dxf_.clear();
    return true;
}

bool RootFiles::finish() {
    if (!open_) return false;
    auto& ch = fortio::channels();
    if (write_dxf_) {
        // The tail joins the faces still in the buffer, so this flush is needed even when
        // GETFACE() has just flushed.
        dxf_ += kTail;
        if (!flush_dxf()) return false;
        try {
            // With the pointer dropped first, abandon() after a failed close leaves the channel
            // alone and just deletes the work file.
            dxf_file_ = nullptr;
            ch.close(kDxfChannel);
        } catch (const fortio::FileError&) {
            return fail(File::Dxf);
        }
    }
    if (write_face_) {
        try {
            face_file_ = nullptr;
            ch.close(kFaceChannel);
        } catch (const fortio::FileError&) {
            return fail(File::Face);
        }
    }
    // Renaming starts only when both files are written and closed, so an error up to here leaves
    // the older files untouched.
    if (write_face_ && !put_in_place(face_name_, face_work_)) return false;
    if (write_dxf_ && !put_in_place(dxf_name_, dxf_work_)) return false;
    open_ = false;
    return true;
}

// The older file has to go before the rename. The name is a blank-padded field and is trimmed for
// the rename and the message.
bool RootFiles::put_in_place(const std::string& name, std::string& work) {
    // DELOLD has shown its own box when the older file cannot go.
    if (!frame::DELOLD(name)) {
        abandon();
        return false;
    }
    if (platform::rename_file(work, fortio::rtrim(name)) != platform::kOk) {
        tell("ERROR: Cannot overwrite File " + std::string(fortio::rtrim(name)));
        abandon();
        return false;
    }
    // An empty work name tells abandon() that there is nothing left to delete.
    work.clear();
    return true;
}

// Used for failed writes and closes as well as openings; the message names the final file, not the
// work file.
bool RootFiles::fail(File which) {
    tell("ERROR: Cannot open File " + (which == File::Face ? face_name_ : dxf_name_) + " for write.");
    abandon();
    return false;
}

// May be called at any time and repeatedly: after finish() or an earlier call the pointers are
// null and the work names empty, so no file is touched.
void RootFiles::abandon() {
    auto& ch = fortio::channels();
    auto drop = [&](int channel, const fortio::Unit* unit, std::string& work) {
        // The channel is closed only if it still holds the unit opened here, so a unit opened on
        // it since by other code stays open. Closing comes before deleting the file.
        if (unit && ch.unit(channel) == unit) ch.close_quietly(channel, true);
        if (!work.empty()) platform::delete_file(work);
        work.clear();
    };
    drop(kFaceChannel, face_file_, face_work_);
    drop(kDxfChannel, dxf_file_, dxf_work_);
    face_file_ = nullptr;
    dxf_file_ = nullptr;
    dxf_.clear();
    open_ = false;
}

}  // namespace huldxf
