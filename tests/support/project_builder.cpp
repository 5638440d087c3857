/*
 * Builds store::Project values and writes them as the current text file or the old binary record,
 * so that tests can load either form. The grid and label helpers fill a project in memory, and the
 * writers put it into a folder. ProjectFolder joins the two steps: it writes the file into its
 * fresh folder and then has the store load it. read_lines serves checks of text output, line ends
 * included.
 */
#include "support/project_builder.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "fortio/files.hpp"
#include "support/model_builder.hpp"

namespace support {

store::Project grid_project(int ncol, int nrow, int nlev, float col_size, float row_size, float lev_size) {
    store::Project p;
    set_grid(p, ncol, nrow, nlev, col_size, row_size, lev_size);
    return p;
}

store::Project grade_project(int ncol, int nrow, int nlev) {
    store::Project p = grid_project(ncol, nrow, nlev);
    p.ITYPE = 5;
    set_labels(p.LABCNAM, p.n_composite_labels, {"AU", "CU", "ROCK"});
    set_labels(p.LABSNAM, p.n_sample_labels, {"AU", "CU", "ROCK"});
    set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU"});
    return p;
}

void set_labels(store::LabelTable& names, std::int32_t& count, std::initializer_list<std::string_view> labels) {
    int i = 0;
    for (auto l : labels) {
        // Longer names are cut to six characters and shorter ones filled with blanks, so "AU" is
        // stored with four blanks after it.
        std::string s(l.substr(0, 6));
        s.resize(6, ' ');
        names.at(static_cast<std::size_t>(i++)) = s;
    }
    // Entries after the new count keep their old names, so the count alone tells which labels are
    // valid.
    count = i;
}

void write_project(const store::Project& p, const std::filesystem::path& dir) {
    std::ofstream out(dir / store::kProjectFile, std::ios::binary);
    for (const auto& l : store::project_lines(p)) out << l << "\r\n";
    if (!out) throw std::runtime_error("cannot write PROJINFO.DAT");
}

namespace {
// The old record, laid out from its table of offsets.
class OldRecord {
public:
    // 4354 is the end of the last table: it starts at 1954 and holds 100 x 6 values of 4 bytes,
    // and 1954 + 2400 = 4354.
    OldRecord() : b_(4354, '\0') {}
    void text(std::size_t off, const std::string& s, std::size_t n) {
        // The field has no terminator: a short text is filled with blanks and a long one is cut at
        // n.
        for (std::size_t i = 0; i < n; ++i) b_[off + i] = i < s.size() ? s[i] : ' ';
    }
    template <class T>
    void num(std::size_t off, T v) {
        // Copied by bytes because offsets such as 110 are not multiples of four. The field is as
        // wide as T, so the caller must pass a value of the record's type, as the casts of the
        // origin do.
        std::memcpy(&b_[off], &v, sizeof v);
    }
    std::string& bytes() { return b_; }

private:
    std::string b_;
};
}  // namespace

void write_old_project(const store::Project& p, const std::filesystem::path& dir, std::size_t record_bytes) {
    OldRecord r;
    r.text(0, p.title, 64);
    r.num(64, static_cast<float>(p.origin_east));
    r.num(68, static_cast<float>(p.origin_north));
    r.num(72, static_cast<float>(p.origin_elev));
    r.num(76, p.rotation);
    r.num(80, p.NCOL);
    r.num(84, p.NROW);
    r.num(88, p.NLEV);
    r.num(92, p.col_size);
    r.num(96, p.row_size);
    r.num(100, p.lev_size);
    r.text(104, p.unit, 6);
    r.num(110, p.n_sample_labels);
    // The last name starts at 114 + 6 * 99 = 708 and ends just before 714, where the next field
    // begins. The other two label tables are packed the same way.
    for (int i = 0; i < 100; ++i) r.text(114 + 6 * i, p.LABSNAM[i], 6);
    r.num(714, p.sample_holes);
    r.num(718, p.sample_assays);
    r.num(722, p.composite_assays);
    r.num(726, p.ITYPE);
    r.num(730, p.cur_sample_label);
    r.num(734, p.cur_composite_label);
    r.num(738, p.cur_grade_label);
    r.num(742, p.n_composite_labels);
    for (int i = 0; i < 100; ++i) r.text(746 + 6 * i, p.LABCNAM[i], 6);
    r.num(1346, p.composite_holes);
    r.num(1350, p.n_grade_labels);
    for (int i = 0; i < 100; ++i) r.text(1354 + 6 * i, p.LABGNAM[i], 6);
    // The six values of one label lie together: label index 1, value index 2 is at 1954 + 4 * 8 =
    // 1986.
    for (int l = 0; l < 100; ++l)
        for (int k = 0; k < 6; ++k) r.num(1954 + 4 * (6 * l + k), p.INTYPE[l][k]);
    std::string rec = r.bytes();
    rec.resize(record_bytes, '\0');
    fortio::SeqFile out((dir / store::kOldProjectFile).string(), fortio::Status::Replace);
    out.write_record(fortio::CBytes(reinterpret_cast<const std::byte*>(rec.data()), rec.size()));
    out.close();
}

std::vector<std::string> read_lines(const std::filesystem::path& file, bool* crlf) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    bool all_crlf = true;
    while (std::getline(in, l)) {
        // getline removes only the LF, so a CR is still at the end of the line. One line without
        // it, even an empty one, clears the flag for the whole file.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        else
            all_crlf = false;
        lines.push_back(l);
    }
    // A file without lines reports true.
    if (crlf) *crlf = all_crlf;
    return lines;
}

ProjectFolder::ProjectFolder(const store::Project& p) {
    // The base class has already created the folder and moved into it. The file must be there
    // before PROJLOAD reads the project.
    write_project(p, path());
    store::PROJLOAD();
}

}  // namespace support
