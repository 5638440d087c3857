// Project folders for tests.
//
//   support::ProjectFolder folder(support::grid_project(10, 8, 5));
//       // cwd is now a fresh temporary folder holding PROJINFO.DAT of a
//       // 10 x 8 x 5 grid of 20 x 20 x 10 blocks, and store::project()
//       // holds it (PROJLOAD was called); removed when `folder` goes.
//
//   store::Project p = support::grid_project(100, 80, 30, 5, 5, 2.5f);
//   p.rotation = 30; p.origin_east = 1000;
//   support::set_labels(p.LABCNAM, p.n_composite_labels, {"CU", "AU"});
//   support::write_project(p, dir);         // PROJINFO.DAT into any folder
//   support::write_old_project(p, dir);     // old binary PROJINFO
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "store/project.hpp"
#include "support/scratch_dir.hpp"

namespace support {

// The default project with the given grid and block sizes.
store::Project grid_project(int ncol, int nrow, int nlev, float col_size = 20, float row_size = 20,
                            float lev_size = 10);

// A grade project (type 5) of that grid with the labels AU, CU, ROCK for
// samples and composites and the grade labels AU, CU.
store::Project grade_project(int ncol, int nrow, int nlev);

// Label names 1.. (6 characters, blank-padded) and their count.
void set_labels(store::LabelTable& names, std::int32_t& count, std::initializer_list<std::string_view> labels);

// PROJINFO.DAT of `p` in `dir`.
void write_project(const store::Project& p, const std::filesystem::path& dir = ".");

// The version-4 binary project file PROJINFO of `p` (origin stored as 4-byte
// reals; no seam mode, reserved integer or texts), in `dir`. `record_bytes`
// below 4354 writes a short record; above it pads with zero bytes.
void write_old_project(const store::Project& p, const std::filesystem::path& dir = ".",
                       std::size_t record_bytes = 4354);

// Lines of a text file without their line ends; `crlf` tells whether every
// line ended with CR LF.
std::vector<std::string> read_lines(const std::filesystem::path& file, bool* crlf = nullptr);

// A fresh folder (the working directory while the object lives) holding
// PROJINFO.DAT of `p`, loaded into store::project().
class ProjectFolder : public ScratchDir {
public:
    explicit ProjectFolder(const store::Project& p = store::Project());
};

}  // namespace support
