// Block faces and the two files of one output root.
//
// A face lies on a plane of the block grid: side code 1 a plane of constant
// x (between two columns), 2 constant y (between two rows), 3 constant z
// (between two levels). On its own axis the face's column, row or level is
// the boundary index k (the plane k * size, 0 the model's low edge); on the
// two others it is the cell the face covers. The high-side flag is true when
// the selected block lies on the high side of the plane (cell k + 1). The
// four corners run counter-clockwise as seen from outside the selected
// block, so the normal by the right-hand rule points into its unselected
// neighbour.
//
// The files of a root, named by the root text (trailing blanks cut) and
// ".DAT" or ".DXF":
//  - the face file: sequential records, record 1 the integer 4, then one
//    record of twelve 4-byte reals per face (x, y, z of corners 1 to 4) in
//    local block-grid coordinates: 12 + 56 bytes a face on disk;
//  - the DXF file: lines ended by CRLF, an ENTITIES section of one 3DFACE
//    entity per face in world coordinates (28 lines each: 0 / 3DFACE,
//    8 / the layer, then the group codes 10, 20, 30 to 13, 23, 33 with the
//    corners), head 0 / SECTION / 2 / ENTITIES and tail 0 / ENDSEC / 0 / EOF;
//    group codes right-justified in 3 columns, coordinates in F15.5 (a value
//    too wide for it in as many columns as it needs, without padding).
// Both are written under work names beside them (the name and ".WRK") and
// take their own names only when the root completes: a root that ends early
// leaves the older files of that root as they were.
//
//   huldxf::RootFiles files(huldxf::grid_of(store::project()), a.WRITEFACEFILE == 1, a.WRITEDXFFILE == 1);
//   if (!files.open(a.FILEROOT[i], a.ACADLAYER[i])) continue;       // root ends
//   ... for each face: if (!files.GETFACE(side, c, r, l, high)) break;  // root ends
//   if (!files.finish()) continue;                                   // root ends
//
// A root that ends for any other reason ends with abandon() (or when the
// object goes). Every failure has shown its message (an error box in an
// interactive run, a log line in an unattended run) when a call returns
// false, and the root's work files are gone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "store/project.hpp"

namespace huldxf {

constexpr int kFaceChannel = 6;
constexpr int kDxfChannel = 9;
constexpr std::size_t kNameField = 132;  // a root's file names

// HULDXF's own messages: an error box in an interactive run, a log line in
// an unattended run.
void tell(const std::string& message);

// The block grid as the faces need it.
struct Grid {
    double XORIG = 0, YORIG = 0, ZORIG = 0;  // project origin east, north, elevation
    float ROTANG = 0;                        // degrees
    float DX = 1, DY = 1, DZ = 1;            // column, row and level sizes
};
Grid grid_of(const store::Project& p);

// The corners of one face in the order they are written, in local
// coordinates: corner i is (XP[i], YP[i], ZP[i]).
struct Corners {
    std::array<double, 4> XP{}, YP{}, ZP{};
};
Corners face_corners(int side, int col, int row, int lev, float DX, float DY, float DZ, bool high);

// One record of the face file.
struct FaceRecord {
    static constexpr std::size_t kSize = 48;
    std::array<float, 4> x{}, y{}, z{};
};
template <class R, class F>
    requires fortio::layout::same_record<R, FaceRecord>
void visit_fields(R& r, F&& f) {
    for (std::size_t k = 0; k < 4; ++k) {
        f(12 * k, r.x[k]);
        f(12 * k + 4, r.y[k]);
        f(12 * k + 8, r.z[k]);
    }
}

// The file names of a root text, each in a 132-character field.
std::string face_file_name(std::string_view root);
std::string dxf_file_name(std::string_view root);

// The layer line of a layer text: trailing blanks cut, leading blanks kept,
// "0" for an all-blank text.
std::string WRTRACEHD(std::string_view TNAME);
// A DXF coordinate line's value: F15.5, or as many columns as the value
// needs with 5 decimals when it does not fit.
void append_coordinate(std::string& out, double v);

class RootFiles {
public:
    RootFiles(const Grid& grid, bool write_face_file, bool write_dxf_file);
    ~RootFiles();
    RootFiles(const RootFiles&) = delete;
    RootFiles& operator=(const RootFiles&) = delete;

    // Opens the root's files (each only when its switch is on): the face
    // file with record 1, then the DXF file with its head.
    bool open(std::string_view root, std::string_view layer);
    // Writes one face to the open files.
    bool GETFACE(int side, int col, int row, int lev, bool high);
    // The DXF tail, both files closed and put in place of the root's names.
    bool finish();
    // Ends the root early: the work files are deleted.
    void abandon();

    std::int64_t faces() const { return faces_; }

private:
    enum class File { Face, Dxf };
    bool fail(File which);  // the message for that file, abandon(); false
    bool flush_dxf();
    bool put_in_place(const std::string& name, std::string& work);

    Grid grid_;
    bool write_face_, write_dxf_;
    bool open_ = false;
    std::string face_name_, dxf_name_;  // 132-character fields
    std::string face_work_, dxf_work_;  // the work files while they exist
    fortio::SeqFile* face_file_ = nullptr;  // open on kFaceChannel
    fortio::TextFile* dxf_file_ = nullptr;  // open on kDxfChannel
    std::string entity_head_;           // 0 / 3DFACE / 8 / layer
    std::string dxf_;                   // DXF lines not yet handed to the file
    std::int64_t faces_ = 0;
};

}  // namespace huldxf
