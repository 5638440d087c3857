/*
 * Lays out an in-memory drill-hole database as a header file and an interval file of fixed-length
 * records, and reads interval records back. The record numbers are decided in layout() alone;
 * write() asks it first and uses the same numbers for the pointers and for the places it writes
 * to, so the two files agree. The sample and composite calls differ in file names and in the
 * project fields they fill. Writing files leaves the project untouched, and the apply calls write
 * no files.
 */
#include "support/dh_builder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "store/dh_layout.hpp"
#include "store/modelfile.hpp"

namespace support {

namespace {

std::string in_dir(const std::string& dir, const char* name) { return (std::filesystem::path(dir) / name).string(); }

}  // namespace

// The reference points into the holes_ vector, so another call of hole() may move the storage and
// leave it dangling. Finish the chained calls on one hole before adding the next.
DhHole& DhDatabase::hole(std::string name, double east, double north, double elev, float azimuth, float dip) {
    DhHole h;
    h.name = std::move(name);
    h.east = east;
    h.north = north;
    h.elev = elev;
    h.azimuth = azimuth;
    h.dip = dip;
    holes_.push_back(std::move(h));
    return holes_.back();
}

std::int32_t DhDatabase::n_intervals() const {
    std::int32_t n = 0;
    for (const auto& h : holes_) n += static_cast<std::int32_t>(h.intervals.size());
    return n;
}

// Record numbers start at 1. A hole takes three header records (name, collar, counts) and one more
// per survey: with 0 and 2 surveys the holes start at records 1 and 4, and the file has 8 records.
DhLayoutInfo DhDatabase::layout() const {
    DhLayoutInfo info;
    std::int32_t rec = 1;
    for (const auto& h : holes_) {
        info.header_record.push_back(rec);
        rec += 3 + static_cast<std::int32_t>(h.surveys.size());
    }
    info.n_header_records = rec - 1;
    info.interval_records.resize(holes_.size());
    std::int32_t next = 1;
    if (chain_ == Chain::Sequential) {
        for (std::size_t i = 0; i < holes_.size(); ++i)
            for (std::size_t j = 0; j < holes_[i].intervals.size(); ++j) info.interval_records[i].push_back(next++);
    } else {
        // Deals out one interval per hole in each round and passes over holes that have run out.
        // Holes with 2 and 3 intervals get records 1, 3 and 2, 4, 5, where the sequential order
        // gives 1, 2 and 3, 4, 5.
        std::size_t longest = 0;
        for (const auto& h : holes_) longest = std::max(longest, h.intervals.size());
        for (std::size_t j = 0; j < longest; ++j)
            for (std::size_t i = 0; i < holes_.size(); ++i)
                if (j < holes_[i].intervals.size()) info.interval_records[i].push_back(next++);
    }
    info.n_interval_records = next - 1;
    return info;
}

DhLayoutInfo DhDatabase::write(const std::string& header_path, const std::string& interval_path) const {
    using namespace store::dh;
    const DhLayoutInfo info = layout();
    fortio::DirectFile head(header_path, fortio::Status::Replace, kHeaderRecl);
    fortio::DirectFile data(interval_path, fortio::Status::Replace, interval_recl(n_labels()));
    std::vector<std::byte> rec(kHeaderRecl);
    std::vector<std::byte> irec(interval_recl(n_labels()));
    std::vector<float> values(static_cast<std::size_t>(n_labels()));
    auto put_header = [&](std::int32_t n, const auto& r) {
        // The buffer is shared by all header records, so it is cleared first; otherwise bytes that
        // a layout does not cover would carry over from the record before.
        std::fill(rec.begin(), rec.end(), std::byte{0});
        fortio::layout::encode(r, rec);
        head.write(n, rec);
    };
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        const DhHole& h = holes_[i];
        const std::int32_t p = info.header_record[i];
        const auto& chain = info.interval_records[i];
        NameRec nr;
        nr.name = fortio::pad(h.name, 12);
        nr.hole_class = h.hole_class;
        put_header(p, nr);
        put_header(p + 1, CollarRec{h.east, h.north, h.elev, h.azimuth, h.dip});
        // A hole without intervals gets 0 as its first interval record, which cannot be mistaken
        // for a real one because numbering starts at 1.
        put_header(p + 2, CountsRec{h.unused, chain.empty() ? 0 : chain.front(),
                                    static_cast<std::int32_t>(h.intervals.size()),
                                    static_cast<std::int32_t>(h.surveys.size())});
        for (std::size_t k = 0; k < h.surveys.size(); ++k)
            put_header(p + 3 + static_cast<std::int32_t>(k),
                       SurveyRec{h.surveys[k].depth, h.surveys[k].azimuth, h.surveys[k].dip});
        for (std::size_t j = 0; j < h.intervals.size(); ++j) {
            const DhInterval& iv = h.intervals[j];
            // Labels for which the interval gives no value stay missing, and values beyond the
            // label count are dropped.
            std::fill(values.begin(), values.end(), store::kMissing);
            std::copy_n(iv.values.begin(), std::min(iv.values.size(), values.size()), values.begin());
            // Each record holds the number of the next one of its hole, and the last holds 0: for
            // the chain 2, 4, 5 the links are 4, 5, 0.
            IntervalRec r{iv.from, iv.to, j + 1 < chain.size() ? chain[j + 1] : 0, iv.rock};
            encode_interval(r, values, irec);
            data.write(chain[j], irec);
        }
    }
    head.close();
    data.close();
    return info;
}

void DhDatabase::write_dbinfo(const std::string& dir) const {
    std::ofstream out(in_dir(dir, "DBINFO"), std::ios::binary | std::ios::trunc);
    out << std::string(static_cast<std::size_t>(std::max(dbinfo_bytes_, 0)), ' ');
    if (!out.flush()) throw std::runtime_error("cannot write DBINFO");
}

DhLayoutInfo DhDatabase::write_samples(const std::string& dir) const {
    auto info = write(in_dir(dir, "SHED"), in_dir(dir, "SAMP"));
    write_dbinfo(dir);
    return info;
}

DhLayoutInfo DhDatabase::write_composites(const std::string& dir) const {
    auto info = write(in_dir(dir, "CHED"), in_dir(dir, "COMP"));
    write_dbinfo(dir);
    return info;
}

void DhDatabase::apply_samples(store::Project& p) const {
    // Checked before anything is assigned, so a refused database leaves the project as it was.
    if (labels_.size() > store::kMaxLabels) throw std::invalid_argument("more labels than the project holds");
    p.n_sample_labels = n_labels();
    for (std::size_t i = 0; i < labels_.size(); ++i) p.LABSNAM[i] = fortio::pad(labels_[i], 6);
    p.sample_holes = static_cast<std::int32_t>(holes_.size());
    p.sample_assays = n_intervals();
}

void DhDatabase::apply_composites(store::Project& p) const {
    if (labels_.size() > store::kMaxLabels) throw std::invalid_argument("more labels than the project holds");
    p.n_composite_labels = n_labels();
    for (std::size_t i = 0; i < labels_.size(); ++i) p.LABCNAM[i] = fortio::pad(labels_[i], 6);
    p.composite_holes = static_cast<std::int32_t>(holes_.size());
    p.composite_assays = n_intervals();
}

std::vector<StoredInterval> read_intervals(const std::string& path, int nlabels) {
    const std::vector<std::byte> b = fortio::read_all_bytes(path);
    const std::size_t recl = store::dh::interval_recl(nlabels);
    std::vector<StoredInterval> out;
    // Goes through the file by position, not along the chains, and leaves out a partial record at
    // the end.
    for (std::size_t off = 0; off + recl <= b.size(); off += recl) {
        store::dh::IntervalRec r;
        StoredInterval s{0, std::vector<float>(static_cast<std::size_t>(nlabels))};
        store::dh::decode_interval(fortio::CBytes(b.data() + off, recl), r, s.v);
        s.rock = r.rock;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace support
