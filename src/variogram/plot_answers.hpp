// The plot answer record GAMDRW.ANS (5932-byte records, one set each): per
// direction what is drawn, the axis scales, the variance line and the
// nested model, and the pens, symbols and titles of the plot. GAMDRW reads
// it; the fitter creates, converts, edits and writes it. GAMPRT.ANS (4888
// bytes) has the same leading fields up to IRELAT, then ZTITL.
//
// Arrays: per direction 32 slots; per structure and direction (10,32),
// structure fastest. Older layouts of GAMDRW.ANS, recognised by the marker
// IRECL of record 1: version 1 (1512 bytes, nine directions) and version 2
// (4916 bytes, the current layout up to ICOLPLOT). CHECKVN keeps the old
// file under a backup name and rewrites it in the current layout:
//
//   store::OpenOldResult o = store::OPENOLD("GAMDRW.ANS", unit);
//   variogram::CHECKVN(variogram::kFitterName, "GAMDRW.ANS", o.third, variogram::kPlotBackups,
//                      variogram::kPlotOldMarkers, variogram::kPlotRecordLength);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "variogram/model.hpp"

namespace variogram {

constexpr std::size_t kPlotRecordLength = 5932;
constexpr std::size_t kPlotV1Length = 1512;
constexpr std::size_t kPlotV2Length = 4916;
constexpr std::size_t kPrintRecordLength = 4888;

// The name the fitter passes to CHKITYPE, CHECKVN and UpdateVn.
inline constexpr std::string_view kFitterName = "RURURORE";

// Fields: ANSNAME, IRECL, IOPT(32), AUTOHZ(32), AUTOVR(32), VSCLHZ(32),
// VSCLVR(32), IAUTOVAR, VARIANCE, PRINTVAR(32), NUGGET, NVNEST(32),
// RANGE(10,32), VXTYPE(10,32), SILL(10,32), IRELAT, PROJTITL, ICOLLINE,
// ICOLPAIR, PAIRSIZE, RES4876 (12 characters), ICOLPLOT(7), ISYMOPT,
// CIRCDIAM, TXTHGT, TXTANG, RES4932 (1000 bytes).
const frame::AnswerTable& gamdrw_answers();
// The two older layouts (version 2: the fields up to ICOLPLOT; version 1
// the same fields for nine directions at its own offsets).
const frame::AnswerTable& gamdrw_answers_v1();
const frame::AnswerTable& gamdrw_answers_v2();
// GAMPRT.ANS: the fields of GAMDRW.ANS up to IRELAT, then ZTITL (64).
const frame::AnswerTable& gamprt_answers();

// A new set n: the defaults of every field ("Plot Variogram", marker 5932,
// every direction drawn without its model on automatic scales, one
// spherical structure of sill 1 and range 100 in each slot, pens 1, the "+"
// symbol).
frame::AnswerRecord new_plot_answers(std::int32_t n);

// Writes set n from `buffer` to the answer set open on `channel`: record n,
// then, when n > 1, record 1 with its first word n (its answers unchanged);
// `buffer` holds record n again afterwards. False after an error box when a
// record cannot be read or written.
bool write_plot_set(int channel, frame::AnswerRecord& buffer, std::int32_t n);

// The conversion of GAMDRW.ANS.
inline constexpr std::array<std::string_view, 5> kPlotBackups = {"GAMDRWV1.ANS", "GAMDRWV2.ANS", "3.ANS", "4.ANS",
                                                                 "5.ANS"};
inline constexpr std::array<std::int32_t, 5> kPlotOldMarkers = {1512, 4916, -1, -1, -1};

// Brings the answer file up to date when `marker` (IRECL of its record 1)
// is one of the older markers: information box, backup copy under the
// slot's name (checked: the copy must exist with the file's size, else
// "ERROR: Could not backup old answerset" and nothing changes), then the
// slot's converter. Nothing when the marker is current or unknown.
void CHECKVN(std::string_view program, std::string_view file, std::int32_t marker,
             const std::array<std::string_view, 5>& backups, const std::array<std::int32_t, 5>& old_markers,
             std::int32_t current);
// Runs the converter of slot k (1 version 1, 2 version 2; 3 to 5 have none).
void UpdateVn(int k, std::string_view program, std::string_view file);
// Rewrites the answer file from its backup GAMDRWV1.ANS / GAMDRWV2.ANS,
// record by record to the first that cannot be read.
void UPDV1(std::string_view file);
void UPDV2(std::string_view file);

// The fields that GAMDRW, GAMPRT and the fitter share, from a GAMDRW.ANS
// or GAMPRT.ANS record.
struct DisplayAnswers {
    std::string ANSNAME = std::string(64, ' ');
    std::array<std::int32_t, kMaxDirections> IOPT{}, AUTOHZ{}, AUTOVR{}, PRINTVAR{};
    std::array<float, kMaxDirections> VSCLHZ{}, VSCLVR{};
    std::int32_t IAUTOVAR = 1;
    float VARIANCE = 0;
    std::int32_t IRELAT = 0;
    std::array<NestedModel, kMaxDirections> model{};  // NVNEST limited to 0..10; the nugget in every slot
};
DisplayAnswers decode_display_answers(const frame::AnswerRecord& rec);

}  // namespace variogram
