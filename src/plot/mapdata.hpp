// Access layer for the data files of a map of the sibling mapping product:
// the trace file (.TR1) and the point file (.TR2), record layouts in
// plot/mapfiles.hpp. One trace at a time is current; TRXGET and TRXREAD
// load it from the read slot, TRXPUT and TRXPUTA append it to the write
// slot. Points are held in local coordinates (4-byte reals) and stored in
// global ones (8-byte reals), shifted by map type:
//   type 1     x + XOFF, y + YOFF
//   type 2, 3  x + YOFF, y
//   type 4, 5  x + XOFF, y
//   type 6     x, y
// The calling program fills the settings (slots, channels, map types, the
// current trace number, reserved values, offsets); everything starts zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plot/mapfiles.hpp"

namespace plot {

constexpr int kMapSlots = 8;
// Room for the points of one trace (the contour export writes at most this
// many); reading a longer trace makes room for it.
constexpr std::int32_t kTracePoints = 20000;

class MapState {
public:
    MapState();

    // ---- settings filled by the program (index 1..kMapSlots) ----
    std::int32_t MAPSLOT = 0, RDSLOT = 0, WRSLOT = 0;
    std::array<std::int32_t, kMapSlots + 1> TR1CH{}, TR2CH{}, MAPT{}, ITRACE{}, NTRACE{}, NREC2{};

    // ---- the current trace ----
    Field16 LABEL{};
    Field16 BTRACE{};
    std::int32_t NPT = 0;
    std::int32_t ITSTR = 0, ITEND = 0, ORGSTR = 0, ORGEND = 0;
    std::array<Field16, 6> ATTR{};  // ATTR[1] a reserved label, ATTR[2..5] the attribute records
    std::vector<float> X, Y;        // X[i - 1], Y[i - 1] is point i, local coordinates
    Field16 RESLBL{};
    Field16 DEFATTR{};
    float XNULL = 0;
    std::int32_t KEEPATTR = 0;
    double XOFF = 0, YOFF = 0;

    // ---- files ----
    // Opens the TR1 and TR2 file of slot MAPSLOT: mode 1 creates the map,
    // 2 opens an existing one (waiting for it), any other opens it or
    // creates it when missing.
    void OPNFIL(std::string_view base, std::int32_t mode, std::string_view stem);

    // Reads the current trace's TR1 record: 0 done, 1 not readable.
    std::int32_t TRXGET(float& xmin, float& xmax, float& ymin, float& ymax);
    // Reads the current trace's TR2 records into the state.
    void TRXREAD(Field16& header);
    // Attribute record k (1..4) of the trace starting at `first`.
    std::int32_t TRXATTR(std::int32_t first, Field16& attrv, std::int32_t k);
    void TRXATTW(std::int32_t first, const Field16& attrv, std::int32_t k);
    // Appends the current trace as a polyline / as an annotation.
    void TRXPUT();
    void TRXPUTA();
    void XYLGE1(float xmin, float xmax, float ymin, float ymax, std::int32_t first, std::int32_t last);
    void MAPXYLG1(float xmin, float xmax, float ymin, float ymax, std::int32_t first, std::int32_t last) {
        XYLGE1(xmin, xmax, ymin, ymax, first, last);
    }
    void XYLGE2(std::int32_t first, std::int32_t last, std::int32_t mode);
    void MAPXYLG2(std::int32_t first, std::int32_t last, std::int32_t mode) { XYLGE2(first, last, mode); }

    // ---- coordinates ----
    float XYLOCGLOB(double y, std::int32_t mapt) const;   // y global to local
    float XTOLOCAL(double x, std::int32_t mapt) const;    // x global to local
    double YTOGLOBAL(float y, std::int32_t mapt) const;   // y local to global
    double XTOGLOBAL(float x, std::int32_t mapt) const;   // x local to global

private:
    bool annotation() const { return LABEL == RESLBL || LABEL == ATTR[1]; }
    int slot_of(std::int32_t s) const;
};

// The run's map state.
MapState& map_state();

// "TSRX" followed by n in four digits with leading zeros.
void TRXNAME(std::int32_t n, std::string& name);
// 1 when the file exists, 2 when it does not.
void TRXEXIST(std::string_view name, std::int32_t& istat);
// Deletes the file (its first 16 characters name it).
void TRXDEL(std::string_view name);
// NAMEIN up to its first blank or ".", then "." and c1 c2 c3, in 16
// characters. A base longer than 11 characters stops the program.
void TRXEXT(std::string_view namein, std::string& nameout, char c1, char c2, char c3);
void TRXTMP(std::string_view namein, std::string& nameout);
// MODE 2: "T0000" + a + "." + b; otherwise nothing.
void TRXFNAME(std::string_view a, std::string_view b, std::int32_t mode, std::string& name);
// Reports an illegal map type and stops the program.
[[noreturn]] void MAPTERR(std::int32_t mapt);

}  // namespace plot
