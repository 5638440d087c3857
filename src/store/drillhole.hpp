// Drill-hole database access: samples (SHED headers, SAMP intervals) and
// composites (CHED, COMP), with the common file DBINFO. Record layouts are in
// store/dh_layout.hpp.
//
// Reading a database: open the header file with 32-byte records and the
// interval file with 16 + 4 N byte records (DBOPEN), keep one DhReadState
// with header_pointer = 1, then per hole: Readhead, Readlabel interval-count
// times with one record variable starting at the first interval record, and
// READSURV for positions along the hole.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/dh_layout.hpp"

namespace store {

// Surveys of the current hole as READSURV loads them.
struct SurveyTable {
    int unit = 0;                     // header file's channel
    std::int32_t first_record = 0;    // header record of survey station 1
    std::int32_t count = 0;           // survey stations S (0..kMaxSurveys)
    bool loaded = false;              // cleared for every new hole
    // depth[k] = D(k), k = 0..S, D(0) = 0; azimuth[k-1], dip[k-1] = A(k), P(k),
    // k = 1..S+1: A(1), P(1) the collar direction, A(k+1), P(k+1) station k's.
    std::array<float, dh::kMaxSurveys + 1> depth{}, azimuth{}, dip{};
};

// Reading state of one database walk (one per reading program).
struct DhReadState {
    std::int32_t header_pointer = 1;  // name record of the next hole
    SurveyTable survey;
    // Starts a walk over the holes from the first one.
    void rewind() {
        header_pointer = 1;
        survey.loaded = false;
    }
};

// Header of one hole.
struct HoleHeader {
    std::string name = std::string(12, ' ');
    std::int32_t hole_class = 0;
    double east = 0, north = 0, elev = 0;  // collar
    float azimuth = 0, dip = 90;           // collar direction
    float unused = 0;
    std::int32_t first_interval = 0, n_intervals = 0, n_surveys = 0;
};

// A position along a hole.
struct HolePoint {
    double east = 0, north = 0, elev = 0;
};

// 1 after the information box when one of the database's three files
// (data type 1: SAMP, SHED, DBINFO; 4: COMP, CHED, DBINFO) is missing or
// empty; 0 otherwise and for any other data type.
int DBEXIST(int data_type);

// Reads the hole at st.header_pointer from the header file on `unit` into
// `h`; on Ok advances the pointer past the hole and its survey stations and
// prepares st.survey for the hole. On a failure nothing moves (`h` holds
// what was read).
enum class HeadRead { Ok, Unreadable, BadSurveyCount };
HeadRead read_hole_header(DhReadState& st, int unit, HoleHeader& h);

// True when every survey station of the hole st.survey was prepared for can
// be read.
bool surveys_readable(const DhReadState& st);

// Reads the hole at st.header_pointer from the header file on `unit`,
// advances the pointer past the hole and its survey stations, and prepares
// st.survey for the hole (unit, first record, count, not loaded). An
// unreadable header, or a survey count outside 0..999, stops the run.
HoleHeader Readhead(DhReadState& st, int unit);

// Reads interval record `rec` of the interval file on `unit` with `nlabels`
// label values; `rec` becomes the record of the hole's next interval. A
// label value that is not finite (NaN, infinity) reads as missing, -999.99;
// returns how many did. An unreadable record stops the run.
int Readlabel(int unit, int nlabels, float& from, float& to, std::int32_t& rec, float& rock,
              std::span<float> values);
// The report line of the values a loader read as missing because they were
// not finite ("" when there were none); `source` names the data.
std::string nonfinite_line(std::int64_t count, std::string_view source);

// Position at `depth` along the current hole (collar and collar direction
// given), following its survey stations; loads them on the hole's first
// call. An unreadable station stops the run.
HolePoint READSURV(DhReadState& st, double east, double north, double elev, float azimuth, float dip, float depth);

// End of a straight segment of `length` from `from` in the direction
// (azimuth, dip); trigonometry in 4-byte reals, sums in 8-byte.
HolePoint SURVPT(const HolePoint& from, float length, float azimuth, float dip);

// A label used as an index (answer `what`) must be one of the data base's
// `nlabels` labels; anything else stops the run with an error box.
void check_data_label(const char* what, int label, int nlabels);

}  // namespace store
