/*
 * Reads drill-hole headers, interval records and survey stations, and turns a depth along a hole
 * into coordinates. A DhReadState carries the walk: a header read takes the group at its pointer,
 * moves the pointer to the next hole and notes where the hole's stations lie. READSURV loads those
 * stations on its first call and reuses them until the state moves on, so positions must be asked
 * for before the next header is read. read_hole_header reports failures to its caller, whereas
 * Readhead, Readlabel and READSURV stop the run.
 */
#include "store/drillhole.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace store {

namespace {

// Reads one header-file record into its layout; false when it is missing
// or cannot be read.
template <class Rec>
bool read_header_rec(fortio::DirectFile* f, std::int64_t rec, Rec& out) {
    // Takes only the leading bytes the layout needs: a NameRec uses 16 of the record's 32.
    std::array<std::byte, Rec::kSize> buf{};
    try {
        if (!f || f->recl() < Rec::kSize || !f->read(rec, buf)) return false;
    } catch (const fortio::FileError&) {
        return false;
    }
    fortio::layout::decode(buf, out);
    return true;
}

constexpr float kDegPerRad = 57.29578f;

}  // namespace

int DBEXIST(int data_type) {
    const char* files[3];
    const char* first_line;
    if (data_type == 1) {
        files[0] = "SAMP", files[1] = "SHED", files[2] = "DBINFO";
        first_line = "One of the sample data base files (SAMP,SHED,DBINFO) is";
    } else if (data_type == 4) {
        files[0] = "COMP", files[1] = "CHED", files[2] = "DBINFO";
        first_line = "One of the composite data base files (COMP,CHED,DBINFO) is";
    } else {
        return 0;
    }
    // FILESIZE gives -1 for a missing file and 0 for an empty one. The first bad file ends the
    // check, so at most one box appears.
    for (const char* f : files) {
        if (FILESIZE(f) <= 0) {
            platform::INFOBOX(std::string(first_line) + '\r' +
                              "missing or is zero bytes in size.  Check your data files.");
            return 1;
        }
    }
    return 0;
}

HeadRead read_hole_header(DhReadState& st, int unit, HoleHeader& h) {
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    // With the pointer at 1 and 2 stations, the fixed records are 1 to 3, the stations 4 and 5,
    // and the next hole starts at 6.
    const std::int32_t p = st.header_pointer;
    dh::NameRec name;
    dh::CollarRec collar;
    dh::CountsRec counts;
    if (!read_header_rec(f, p, name) || !read_header_rec(f, std::int64_t{p} + 1, collar) ||
        !read_header_rec(f, std::int64_t{p} + 2, counts))
        return HeadRead::Unreadable;
    // Filled before the survey count is checked, so that Readhead can name the hole and the count
    // in its message.
    h.name = name.name;
    h.hole_class = name.hole_class;
    h.east = collar.east;
    h.north = collar.north;
    h.elev = collar.elev;
    h.azimuth = collar.azimuth;
    h.dip = collar.dip;
    h.unused = counts.unused;
    h.first_interval = counts.first_interval;
    h.n_intervals = counts.n_intervals;
    h.n_surveys = counts.n_surveys;
    if (counts.n_surveys < 0 || counts.n_surveys > dh::kMaxSurveys) return HeadRead::BadSurveyCount;

    st.survey.unit = unit;
    st.survey.first_record = p + 3;
    st.survey.count = counts.n_surveys;
    // Makes READSURV replace the previous hole's stations.
    st.survey.loaded = false;
    st.header_pointer = p + 3 + counts.n_surveys;
    return HeadRead::Ok;
}

bool surveys_readable(const DhReadState& st) {
    fortio::DirectFile* f = fortio::channels().direct_if(st.survey.unit);
    dh::SurveyRec s;
    for (std::int32_t k = 0; k < st.survey.count; ++k)
        if (!read_header_rec(f, std::int64_t{st.survey.first_record} + k, s)) return false;
    return true;
}

HoleHeader Readhead(DhReadState& st, int unit) {
    HoleHeader h;
    switch (read_hole_header(st, unit, h)) {
        case HeadRead::Ok: break;
        case HeadRead::Unreadable: platform::stop_with_error("ERROR Reading Header File - Readhead");
        case HeadRead::BadSurveyCount:
            platform::stop_with_error("ERROR: Survey count " + std::to_string(h.n_surveys) + " of hole " +
                                      std::string(fortio::rtrim(h.name)) + " is outside 0 to 999 - Readhead");
    }
    return h;
}

int Readlabel(int unit, int nlabels, float& from, float& to, std::int32_t& rec, float& rock,
              std::span<float> values) {
    const int n = std::max(nlabels, 0);
    if (n > kMaxLabels || values.size() < static_cast<std::size_t>(n))
        throw std::invalid_argument("Readlabel: label count above the value table");
    // Sized for the largest label count; only the first 16 + 4n bytes are read, 28 for 3 labels.
    std::array<std::byte, dh::interval_recl(kMaxLabels)> buf{};
    auto bytes = std::span<std::byte>(buf).first(dh::interval_recl(n));
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    if (!f || f->recl() < bytes.size() || !f->read(rec, bytes))
        platform::stop_with_error("ERROR reading label information - Readlabel");
    dh::IntervalRec r;
    const auto read = values.first(static_cast<std::size_t>(n));
    dh::decode_interval(bytes, r, read);
    from = r.from;
    to = r.to;
    // The caller's record variable now holds the link, ready for the next call.
    rec = r.next;
    rock = r.rock;
    // One such value would make every result it enters not a number.
    int nonfinite = 0;
    for (float& v : read)
        if (!std::isfinite(v)) {
            v = kMissing;
            ++nonfinite;
        }
    return nonfinite;
}

std::string nonfinite_line(std::int64_t count, std::string_view source) {
    if (count <= 0) return {};
    return "WARNING: " + std::to_string(count) + " non-finite values (NaN or infinity) of the " + std::string(source) +
           " were read as missing";
}

HolePoint SURVPT(const HolePoint& from, float length, float azimuth, float dip) {
    // A vertical segment is handled apart because the rounded cosine of 90 degrees would shift
    // east and north slightly.
    if (dip == 90.0f) return {from.east, from.north, from.elev - static_cast<double>(length)};
    const float az = azimuth / kDegPerRad;
    const float dp = dip / kDegPerRad;
    // Horizontal reach. Length 10, azimuth 90 and dip 30 give about 8.66 east, practically nothing
    // north and 5 down.
    const float h = length * std::cos(dp);
    return {from.east + static_cast<double>(h * std::sin(az)), from.north + static_cast<double>(h * std::cos(az)),
            from.elev - static_cast<double>(length * std::sin(dp))};
}

HolePoint READSURV(DhReadState& st, double east, double north, double elev, float azimuth, float dip, float depth) {
    SurveyTable& sv = st.survey;
    if (sv.count < 0 || sv.count > dh::kMaxSurveys)
        platform::stop_with_error("ERROR: Survey count " + std::to_string(sv.count) + " is outside 0 to 999 (SURV1)");
    const int S = sv.count;
    if (!sv.loaded) {
        sv.loaded = true;
        // Slot 0 is the collar, so slot k - 1 holds the direction of the segment that ends at
        // station k.
        sv.azimuth[0] = azimuth;
        sv.dip[0] = dip;
        sv.depth[0] = 0.0f;
        fortio::DirectFile* f = fortio::channels().direct_if(sv.unit);
        for (int k = 1; k <= S; ++k) {
            dh::SurveyRec s;
            if (!read_header_rec(f, std::int64_t{sv.first_record} + k - 1, s))
                platform::stop_with_error(" Error reading survey information (SURV1)");
            sv.depth[static_cast<std::size_t>(k)] = s.depth;
            sv.azimuth[static_cast<std::size_t>(k)] = s.azimuth;
            sv.dip[static_cast<std::size_t>(k)] = s.dip;
        }
    }
    HolePoint pos{east, north, elev};
    float remaining = depth;
    int k = 1;
    // A depth above the collar lies on the collar direction, extended upward.
    if (depth >= 0.0f) {
        // Walks whole segments until one spans the depth. With stations at 50 and 120 and depth
        // 80, the first pass moves 50 along the collar direction and leaves 30, which the final
        // SURVPT covers in station 1's direction. Below the deepest station k ends at S + 1, and
        // that station's direction carries on.
        for (; k <= S; ++k) {
            const float d0 = sv.depth[static_cast<std::size_t>(k - 1)];
            const float d1 = sv.depth[static_cast<std::size_t>(k)];
            if (d0 <= depth && depth <= d1) break;
            pos = SURVPT(pos, d1 - d0, sv.azimuth[static_cast<std::size_t>(k - 1)],
                         sv.dip[static_cast<std::size_t>(k - 1)]);
            remaining = depth - d1;
        }
    }
    return SURVPT(pos, remaining, sv.azimuth[static_cast<std::size_t>(k - 1)], sv.dip[static_cast<std::size_t>(k - 1)]);
}

void check_data_label(const char* what, int label, int nlabels) {
    // With no labels at all, every answer is refused.
    if (label >= 1 && label <= nlabels) return;
    platform::stop_with_error(std::string("ERROR: ") + what + " = " + std::to_string(label) +
                    " is not a label of the data base (1 to " + std::to_string(nlabels) + ")");
}

}  // namespace store
