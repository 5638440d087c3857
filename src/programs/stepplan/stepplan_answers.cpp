/*
 * Lays out one STEPPLAN.ANS record byte by byte, turns such a record into an Answers value and
 * checks its counts. The table gives the fields their names, offsets and extents, and
 * decode_answers looks them up by those names, so a name must be spelled alike in both places.
 * Decoding rejects nothing, so check_answers has to pass the result before a count bounds a loop
 * or an index. Record subscripts start at 1 and most Answers arrays at 0; the decoding loops make
 * the shift.
 */
#include "programs/stepplan/stepplan_answers.hpp"

namespace stepplan {

namespace ans = frame::ans;

const frame::AnswerTable& stepplan_answers() {
    // Each offset is the one before it plus that field's full size, so a changed array limit moves
    // everything after it. TONFILE at 2632 takes 32 x 512 = 16384 bytes, which puts PHNAME at
    // 19016. The last field, OTPROC, ends at 175408 + 5 x 4 = 175428, the record length.
    static const frame::AnswerTable t{"STEPPLAN", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::text("BENFILE", 72, 512).no_batch(),
        ans::text("RCKFILE", 584, 512).no_batch(),
        ans::text("BENVFILE", 1096, 512).no_batch(),
        ans::text("RCKVFILE", 1608, 512).no_batch(),
        ans::text("JOUFILE", 2120, 512).no_batch(),
        ans::text("TONFILE", 2632, 512).array(kMaxPhases).no_batch(),
        ans::text("PHNAME", 19016, 12).array(kMaxPhases).no_batch(),
        ans::integer("NPH", 19400).no_batch(),
        ans::integer("NPER", 19404).no_batch(),
        ans::integer("NCUTS_PROC", 19408).array(kMaxProcesses, kMaxPhases).no_batch(),
        ans::integer("NMINS_PROC", 20048).array(kMaxProcesses, kMaxPhases).no_batch(),
        ans::integer("NRCKS", 20688).array(kMaxPhases).no_batch(),
        ans::integer("VARDENS", 20816).array(kMaxPhases).no_batch(),
        ans::integer("NBENCH", 20944).array(kMaxPhases).no_batch(),
        ans::real("TOEELEV", 21072).array(kMaxPhases).no_batch(),
        ans::real("BENCHHT", 21200).array(kMaxPhases).no_batch(),
        ans::real("CUTOFF_PROC", 21328).array(kMaxProcesses, kMaxPhases * kMaxCuts).no_batch(),
        ans::real("ROCKFACT", 34128).array(kMaxPhases, kMaxRocks).no_batch(),
        ans::integer("RCODE", 98128).array(kMaxPhases, kMaxRocks).no_batch(),
        ans::integer("NORE", 162128).no_batch(),
        ans::integer("ICOMMON", 162132).no_batch(),
        ans::integer("IGOALNO", 162136).array(kMaxOre + 1).no_batch(),
        ans::real("PERTARG", 162160).array(kMaxOre + 1, kMaxPeriods).no_batch(),
        ans::text("CUTFILE", 164560, 512).array(kMaxCutFiles).no_batch(),
        ans::integer("CUTLAST", 172752).array(kMaxCutFiles).no_batch(),
        ans::text("ORENAME", 172816, 20).array(kMaxOre).no_batch(),
        ans::text("PERNAME", 172916, 20).array(kMaxPeriods).no_batch(),
        ans::integer("NDIGTON", 174916).no_batch(),
        ans::integer("NDIGGRD", 174920).array(kMaxProcesses, kShownGrades).no_batch(),
        ans::text("GRDNAME", 175060, 6).array(kMaxProcesses, kShownGrades).no_batch(),
        ans::text("RES175270", 175270, 2).no_batch(),
        ans::integer("IVOLRPT", 175272).no_batch(),
        ans::integer("IUNITS", 175276).no_batch(),
        ans::integer("NUMPROC", 175280).array(kMaxPhases).no_batch(),
        ans::integer("OTPROC", 175408).array(kMaxOre).no_batch(),
    }};
    return t;
}

// Slots are read up to the fixed limits, used or not, because the counts are still unchecked here.
// Entries past NPH, NORE or NRCKS hold whatever the record has there.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.BENFILE = r.get_text("BENFILE");
    a.RCKFILE = r.get_text("RCKFILE");
    a.BENVFILE = r.get_text("BENVFILE");
    a.RCKVFILE = r.get_text("RCKVFILE");
    a.JOUFILE = r.get_text("JOUFILE");
    a.NPH = r.get_int("NPH");
    a.NPER = r.get_int("NPER");
    a.NORE = r.get_int("NORE");
    a.ICOMMON = r.get_int("ICOMMON");
    for (int p = 1; p <= kMaxPhases; ++p) {
        PhaseAnswers& ph = a.phase[static_cast<std::size_t>(p - 1)];
        ph.TONFILE = r.get_text("TONFILE", p);
        ph.PHNAME = r.get_text("PHNAME", p);
        ph.NUMPROC = r.get_int("NUMPROC", p);
        for (int m = 1; m <= kMaxProcesses; ++m) {
            const auto mi = static_cast<std::size_t>(m - 1);
            ph.NCUTS_PROC[mi] = r.get_int("NCUTS_PROC", m, p);
            ph.NMINS_PROC[mi] = r.get_int("NMINS_PROC", m, p);
            // The phase runs faster than the cut: phase 3, cut 2 is subscript 3 + 32 x 1 = 35, and
            // phase 32, cut 20 is 640, the last one declared.
            for (int c = 1; c <= kMaxCuts; ++c)
                ph.CUTOFF_PROC[mi][static_cast<std::size_t>(c - 1)] =
                    r.get_real("CUTOFF_PROC", m, p + kMaxPhases * (c - 1));
        }
        ph.NRCKS = r.get_int("NRCKS", p);
        ph.VARDENS = r.get_int("VARDENS", p);
        ph.NBENCH = r.get_int("NBENCH", p);
        ph.TOEELEV = r.get_real("TOEELEV", p);
        ph.BENCHHT = r.get_real("BENCHHT", p);
        // Here k is a rock number, not an ore type. One phase's rocks lie 32 entries apart in the
        // record, and this loop gathers them into one array per phase.
        for (int k = 1; k <= kMaxRocks; ++k) {
            ph.RCODE[static_cast<std::size_t>(k - 1)] = r.get_int("RCODE", p, k);
            ph.ROCKFACT[static_cast<std::size_t>(k - 1)] = r.get_real("ROCKFACT", p, k);
        }
    }
    // Waste is k = 0 here but subscript 1 in the record: the target of ore type 2 in period 4 is
    // PERTARG(3, 4).
    for (int k = 0; k <= kMaxOre; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        a.IGOALNO[ki] = r.get_int("IGOALNO", k + 1);
        for (int j = 1; j <= kMaxPeriods; ++j) a.PERTARG[ki][static_cast<std::size_t>(j - 1)] = r.get_real("PERTARG", k + 1, j);
    }
    for (int n = 1; n <= kMaxCutFiles; ++n) {
        a.CUTFILE[static_cast<std::size_t>(n - 1)] = r.get_text("CUTFILE", n);
        a.CUTLAST[static_cast<std::size_t>(n - 1)] = r.get_int("CUTLAST", n);
    }
    // The record has no waste entry for these two, so the subscript is k itself. OTPROC keeps
    // index 0 free for waste, whereas ORENAME has type 1 at index 0.
    for (int k = 1; k <= kMaxOre; ++k) {
        a.ORENAME[static_cast<std::size_t>(k - 1)] = r.get_text("ORENAME", k);
        a.OTPROC[static_cast<std::size_t>(k)] = r.get_int("OTPROC", k);
    }
    // Waste takes the grade items of ore type 1's process (any process when
    // there are no ore types).
    a.OTPROC[0] = a.OTPROC[1] >= 1 && a.OTPROC[1] <= kMaxProcesses ? a.OTPROC[1] : 1;
    for (int j = 1; j <= kMaxPeriods; ++j) a.PERNAME[static_cast<std::size_t>(j - 1)] = r.get_text("PERNAME", j);
    a.NDIGTON = r.get_int("NDIGTON");
    for (int m = 1; m <= kMaxProcesses; ++m)
        for (int i = 1; i <= kShownGrades; ++i) {
            a.NDIGGRD[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(i - 1)] = r.get_int("NDIGGRD", m, i);
            a.GRDNAME[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(i - 1)] = r.get_text("GRDNAME", m, i);
        }
    a.IVOLRPT = r.get_int("IVOLRPT");
    a.IUNITS = r.get_int("IUNITS");
    return a;
}

// Returns at the first count out of range. The order matters: NPH, NORE and each NUMPROC are
// tested before the loops they bound. The ranges in the messages are typed out and must change
// along with the constants.
std::string check_answers(const Answers& a) {
    auto bad = [](const std::string& what, int v, const std::string& range) {
        return "ERROR: STEPPLAN.ANS: " + what + " = " + std::to_string(v) + " is outside " + range;
    };
    if (a.NPH < 1 || a.NPH > kMaxPhases) return bad("NPH", a.NPH, "1..32");
    if (a.NPER > kMaxPeriods) return bad("NPER", a.NPER, "0..100");
    if (a.NORE < 0 || a.NORE > kMaxOre) return bad("NORE", a.NORE, "0..5");
    if (a.ICOMMON != 0 && a.ICOMMON != 1) return bad("ICOMMON", a.ICOMMON, "0..1");
    // Only ore types in use are tested; k = 0 needs no test, since decoding gave it a process
    // within range.
    for (int k = 1; k <= a.NORE; ++k) {
        const int m = a.OTPROC[static_cast<std::size_t>(k)];
        if (m < 1 || m > kMaxProcesses) return bad("OTPROC(" + std::to_string(k) + ")", m, "1..5");
        const int g = a.IGOALNO[static_cast<std::size_t>(k)];
        if (a.ICOMMON == 1 && (g < 0 || g > kMaxOre)) return bad("IGOALNO(" + std::to_string(k) + ")", g, "0..5");
    }
    for (int p = 1; p <= a.NPH; ++p) {
        const PhaseAnswers& ph = a.phase[static_cast<std::size_t>(p - 1)];
        const std::string of = "(" + std::to_string(p) + ")";
        if (ph.NUMPROC < 1 || ph.NUMPROC > kMaxProcesses) return bad("NUMPROC" + of, ph.NUMPROC, "1..5");
        // NUMPROC has just been held to 5, which keeps m - 1 inside the five-entry arrays. The
        // message gives the subscripts in record order, so process 2 of phase 7 reads (2,7).
        for (int m = 1; m <= ph.NUMPROC; ++m) {
            const std::string mp = "(" + std::to_string(m) + "," + std::to_string(p) + ")";
            const int nc = ph.NCUTS_PROC[static_cast<std::size_t>(m - 1)];
            const int nm = ph.NMINS_PROC[static_cast<std::size_t>(m - 1)];
            if (nc < 0 || nc > kMaxCuts) return bad("NCUTS_PROC" + mp, nc, "0..20");
            if (nm < 0 || nm > kMaxGrades) return bad("NMINS_PROC" + mp, nm, "0..8");
        }
        if (ph.NRCKS < 0 || ph.NRCKS > kMaxRocks) return bad("NRCKS" + of, ph.NRCKS, "0..500");
        if (ph.NBENCH < 0) return bad("NBENCH" + of, ph.NBENCH, "0 and above");
        if (ph.VARDENS != 0 && ph.VARDENS != 1) return bad("VARDENS" + of, ph.VARDENS, "0..1");
    }
    return {};
}

}  // namespace stepplan
