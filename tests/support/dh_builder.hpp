// Drill-hole databases for tests, from a compact description:
//
//   support::DhDatabase db({"AU", "CU"});                 // label names
//   db.hole("DH1", 1000, 2000, 300)                       // collar, vertical
//       .interval(0, 10, 1, {0.5f, 1.2f})
//       .interval(10, 20, 2, {0.7f, -999.99f});
//   db.hole("DH2", 1100, 2000, 305, 90, 0).in_class(3)    // azimuth 90, dip 0
//       .survey(50, 45, 60).survey(120, 45, 70)
//       .interval(0, 5, 1, {1, 2});
//   db.write_samples();       // SHED, SAMP, DBINFO in the working folder
//   db.write_composites();    // CHED, COMP, DBINFO
//   db.apply_samples(store::project());  // label names and counts
//
// Files are written through the frame's drill-hole record layouts.
// Interval records are laid out one hole after another, or interleaved
// across holes (Chain::Interleaved) so that a hole's chain is not a run of
// consecutive records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/project.hpp"

namespace support {

struct DhSurvey {
    float depth = 0, azimuth = 0, dip = 90;
};

struct DhInterval {
    float from = 0, to = 0, rock = 0;
    std::vector<float> values;  // one per label; missing ones are -999.99
};

struct DhHole {
    std::string name;
    std::int32_t hole_class = 1;
    double east = 0, north = 0, elev = 0;
    float azimuth = 0, dip = 90;
    float unused = 0;
    std::vector<DhSurvey> surveys;
    std::vector<DhInterval> intervals;

    DhHole& in_class(std::int32_t c) {
        hole_class = c;
        return *this;
    }
    DhHole& survey(float depth, float az, float dp) {
        surveys.push_back({depth, az, dp});
        return *this;
    }
    DhHole& interval(float from, float to, float rock, std::vector<float> values = {}) {
        intervals.push_back({from, to, rock, std::move(values)});
        return *this;
    }
};

enum class Chain { Sequential, Interleaved };

// Where the written records of each hole lie.
struct DhLayoutInfo {
    std::vector<std::int32_t> header_record;                 // name record of hole i
    std::vector<std::vector<std::int32_t>> interval_records;  // its intervals in chain order
    std::int32_t n_header_records = 0;
    std::int32_t n_interval_records = 0;
};

// The rock code and label values of one interval record as stored.
struct StoredInterval {
    float rock = 0;
    std::vector<float> v;
    bool operator==(const StoredInterval&) const = default;
};
// Every interval record of an interval file of `nlabels` labels, in file
// order, through the interval layout.
std::vector<StoredInterval> read_intervals(const std::string& path, int nlabels);

class DhDatabase {
public:
    explicit DhDatabase(std::vector<std::string> labels = {"GRADE"}) : labels_(std::move(labels)) {}

    // Adds a hole; azimuth and dip are the collar direction.
    DhHole& hole(std::string name, double east, double north, double elev, float azimuth = 0, float dip = 90);

    DhDatabase& chain(Chain c) {
        chain_ = c;
        return *this;
    }
    // Bytes of DBINFO (0 writes an empty file).
    DhDatabase& dbinfo_bytes(int n) {
        dbinfo_bytes_ = n;
        return *this;
    }

    const std::vector<std::string>& labels() const { return labels_; }
    int n_labels() const { return static_cast<int>(labels_.size()); }
    std::vector<DhHole>& holes() { return holes_; }
    const std::vector<DhHole>& holes() const { return holes_; }
    std::int32_t n_intervals() const;

    // Record layout the files get.
    DhLayoutInfo layout() const;
    // SHED, SAMP and DBINFO in `dir`.
    DhLayoutInfo write_samples(const std::string& dir = ".") const;
    // CHED, COMP and DBINFO in `dir`.
    DhLayoutInfo write_composites(const std::string& dir = ".") const;
    // Header and interval files under the given names, without DBINFO.
    DhLayoutInfo write(const std::string& header_path, const std::string& interval_path) const;
    void write_dbinfo(const std::string& dir = ".") const;

    // Sample (composite) label count and names, hole and assay counts.
    void apply_samples(store::Project& p) const;
    void apply_composites(store::Project& p) const;

private:
    std::vector<std::string> labels_;
    std::vector<DhHole> holes_;
    Chain chain_ = Chain::Sequential;
    int dbinfo_bytes_ = 64;
};

}  // namespace support
