/*
 * Prepares the state that mining and the reports work on. The constructor copies and corrects the
 * answers, sizes the arrays of each phase and gives every distinct rock code one stockpile slot
 * shared by all phases. The reports and ton files are then opened, and start_schedule puts
 * everything back to the state before the first period. set_up_period relies on IPER and loads
 * that period's targets, clearing the period totals while leaving the stockpile and the tonnage
 * still available in each phase alone.
 */
#include "programs/stepplan/schedule.hpp"

#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"

namespace stepplan {

namespace {

std::string digit_format(const char* head, int d, const char* tail) {
    return std::string(head) + std::to_string(d) + tail;
}

}  // namespace

// Corrections to the digit counts are made in the schedule's own copy a_, not in the caller's
// answers. Phases, processes, cutoffs and rocks count from 1 here while the answer arrays start at
// 0, hence the many shifts by one.
Schedule::Schedule(const Answers& a) : a_(a) {
    NPH = a.NPH;
    NPER = a.NPER;
    NORE = a.NORE;
    ICOMMON = a.ICOMMON;
    IUNITS = a.IUNITS;
    IVOLRPT = a.IVOLRPT;
    OTPROC = a.OTPROC;
    // A count of grade decimals outside 0..6 is replaced by 3, not moved to the nearest limit.
    for (auto& row : a_.NDIGGRD)
        for (int& d : row)
            if (d < 0 || d > 6) d = 3;
    // One digit: a count of decimals outside 0..9 is held to it.
    const int dt = std::clamp(a_.NDIGTON, 0, 9);
    a_.NDIGTON = dt;
    GFMT = digit_format("(F15.", a_.NDIGGRD[0][0], ")");
    TFMT = digit_format("(F15.", dt, ")");
    for (int k = 1; k <= kMaxOre; ++k)
        ORELEFT[static_cast<std::size_t>(k)] = fortio::adjustl(a_.ORENAME[static_cast<std::size_t>(k - 1)]);

    phases.resize(static_cast<std::size_t>(NPH));
    std::vector<int> codes;
    for (int p = 1; p <= NPH; ++p) {
        const PhaseAnswers& pa = a_.phase[static_cast<std::size_t>(p - 1)];
        Phase& ph = phase(p);
        ph.TONFILE = pa.TONFILE;
        ph.PHNAME = pa.PHNAME;
        ph.NUMPROC = pa.NUMPROC;
        for (int m = 1; m <= ph.NUMPROC; ++m) {
            const auto mi = static_cast<std::size_t>(m - 1);
            ph.NCUTS_PROC[static_cast<std::size_t>(m)] = pa.NCUTS_PROC[mi];
            ph.NMINS_PROC[static_cast<std::size_t>(m)] = pa.NMINS_PROC[mi];
            // The largest counts over all processes size the shared cell arrays, so a process with
            // fewer cutoffs or items leaves some cells unused.
            ph.NCUTS = std::max(ph.NCUTS, pa.NCUTS_PROC[mi]);
            ph.NMINS = std::max(ph.NMINS, pa.NMINS_PROC[mi]);
            for (int c = 1; c <= pa.NCUTS_PROC[mi]; ++c)
                ph.CUTOFF_PROC[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)] =
                    pa.CUTOFF_PROC[mi][static_cast<std::size_t>(c - 1)];
        }
        ph.NRCKS = pa.NRCKS;
        ph.VARDENS = pa.VARDENS;
        ph.NBENCH = pa.NBENCH;
        ph.TOEELEV = pa.TOEELEV;
        ph.BENCHHT = pa.BENCHHT;
        ph.RCODE.assign(pa.RCODE.begin(), pa.RCODE.begin() + ph.NRCKS);
        ph.ROCKFACT.assign(pa.ROCKFACT.begin(), pa.ROCKFACT.begin() + ph.NRCKS);
        // One cell for each process, cutoff class and rock. Classes run from 0 to NCUTS, hence the
        // + 1: 2 processes, 3 cutoffs and 5 rocks need 2 x 4 x 5 = 40 cells.
        const std::size_t cells = static_cast<std::size_t>(ph.NUMPROC) * static_cast<std::size_t>(ph.NCUTS + 1) *
                                  static_cast<std::size_t>(ph.NRCKS);
        ph.CLTON.assign(cells, 0.0f);
        ph.CLVOL.assign(cells, 0.0f);
        ph.CLMET.assign(cells * kMaxGrades, 0.0f);
        ph.CLASSMAP.assign(cells, 0);
        // Row 0 means no row yet; MINEPHASE skips the row totals for such a rock.
        ph.CMROW.assign(static_cast<std::size_t>(ph.NRCKS), 0);
        ph.factor_told.assign(static_cast<std::size_t>(ph.NRCKS), 0);
        codes.insert(codes.end(), ph.RCODE.begin(), ph.RCODE.end());
    }
    // Sorting has to come first, since unique drops only neighbouring duplicates and lower_bound
    // needs sorted codes. Phases with rocks 3, 7 and 7, 9 give slots for 3, 7, 9, and rock 7 is
    // slot 1 in both, so they share its stockpile. The search finds each code exactly, because the
    // list was built from these same codes.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    slot_code = codes;
    rock_stock.assign(slot_code.size(), RockStock{});
    for (Phase& ph : phases) {
        ph.SLOT.resize(static_cast<std::size_t>(ph.NRCKS));
        for (int r = 1; r <= ph.NRCKS; ++r)
            ph.SLOT[static_cast<std::size_t>(r - 1)] = static_cast<int>(
                std::lower_bound(slot_code.begin(), slot_code.end(), ph.RCODE[static_cast<std::size_t>(r - 1)]) -
                slot_code.begin());
    }
    // Comes after the digit counts have been corrected, because the formats are built from them.
    build_formats();
}

// Replaces any earlier report of the same name and starts each with the title line. The volume
// reports are opened only when asked for.
void Schedule::open_reports() {
    auto& ch = fortio::channels();
    const std::string title = " " + fortio::pad(a_.ANSNAME, 64);
    auto open = [&](int unit, const std::string& name) {
        ch.open_text(unit, std::string(fortio::rtrim(name)), fortio::Status::Replace);
        ch.text(unit).write_line(fortio::rtrim(title));
    };
    open(kBenchUnit, a_.BENFILE);
    open(kRockUnit, a_.RCKFILE);
    open(kPhaseUnit, kPhaseFile);
    if (IVOLRPT == 1) {
        open(kBenchVolUnit, a_.BENVFILE);
        open(kRockVolUnit, a_.RCKVFILE);
    }
}

// Checks each unit first, so it also suits a run that opened no volume reports or stopped early.
void Schedule::close_reports() {
    auto& ch = fortio::channels();
    for (int unit : {kBenchUnit, kRockUnit, kPhaseUnit, kBenchVolUnit, kRockVolUnit})
        if (ch.is_open(unit)) ch.close(unit);
}

// Gives each phase its own reader, on unit 21 for phase 1 and upwards. The first failure shows a
// message and returns false; later phases are then left without a reader.
bool Schedule::open_ton_files() {
    using Kind = reserves::TonFileError::Kind;
    for (int p = 1; p <= NPH; ++p) {
        Phase& ph = phase(p);
        const std::string name(fortio::rtrim(ph.TONFILE));
        const int unit = 20 + p;
        try {
            ph.ton = std::make_unique<reserves::TonFileReader>(unit, name, ph.counts(), ph.NBENCH,
                                                               reserves::TonFileReader::Outside::Skip,
                                                               reserves::TonFileReader::Order::Any);
        } catch (const reserves::TonFileError& e) {
            switch (e.kind) {
                case Kind::CannotOpen:
                    platform::ERRBOX("ERROR: Could not open KVR ton file " + name +
                                     "( Could be same name as prior ton file)");
                    break;
                case Kind::Header: platform::ERRBOX("ERROR: Read error on ton file header " + name); break;
                case Kind::Layout:
                case Kind::Length: platform::ERRBOX(std::string("ERROR: ") + e.what()); break;
                default:
                    platform::ERRBOX("ERROR: KVR ton file not compatible with current\r settings "
                                     "(NMINS,NCUTS,NRCKS,VARDENS,NUMPROC):\r" +
                                     name);
                    break;
            }
            return false;
        }
    }
    return true;
}

// Writes the fixed labels. The row numbers must agree with those that GOALGRID and PHASEROW fill
// in.
void Schedule::GRIDLABELS() {
    auto& k = platform::kit();
    k.put_cell(kGoalGrid, 1, 1, "TARGET");
    k.put_cell(kGoalGrid, 1, 2, "SCHEDULED");
    if (ICOMMON == 0) {
        k.put_cell(kGoalGrid, 1, 3, "NEEDED");
    } else {
        k.put_cell(kGoalGrid, 1, 3, "COMMON");
        k.put_cell(kGoalGrid, 1, 4, "NEEDED");
    }
    k.put_cell(kStockGrid, 1, 1, "Stockpile");
    for (int p = 1; p <= NPH; ++p) {
        const int row = NPH >= 12 ? p : p + 12 - NPH;
        std::string tag = "#" + std::to_string(p);
        // Padding to 3 keeps the names aligned, as "#1 " and "#10" take the same room.
        tag = fortio::pad(tag, 3);
        k.put_cell(kPhaseGrid, 1, row, tag + " " + fortio::pad(phase(p).PHNAME, 12));
    }
    k.put_string(kCommandField, " ");
}

// Empties the stockpile and all totals and returns to period 1.
void Schedule::start_schedule() {
    for (Phase& ph : phases) {
        ph.LVLEFT = 0;
        // Each phase starts one level above its top bench with nothing left on it. With 10 benches
        // of 15 and a toe at 100, LEVNO is 11 and LEVEL is 10 x 15 + 100 = 250.
        ph.LEVNO = ph.NBENCH + 1;
        ph.LEVEL = static_cast<float>(ph.LEVNO - 1) * ph.BENCHHT + ph.TOEELEV;
        ph.AVTON = ph.AVVOL = ph.LVTON = ph.LVVOL = Types{};
        ph.AVMET = ph.AVGRD = ph.LVMET = ph.LVGRD = TypeGrades{};
    }
    SCHTON = SCHVOL = STKTON = STKVOL = NETTON = NETVOL = Types{};
    SCHMET = SCHGRD = STKMET = STKGRD = NETMET = NETGRD = TypeGrades{};
    rock_stock.assign(slot_code.size(), RockStock{});
    rows.clear();
    slot_row.assign(slot_code.size(), 0);
    CURCUTFL.clear();
    IPER = 1;
}

// Readies period IPER. STKTON and its companions are not cleared, because the stockpile carries
// over from one period to the next.
void Schedule::set_up_period() {
    const auto j = static_cast<std::size_t>(IPER - 1);
    for (int k = 0; k <= NORE; ++k) {
        GOAL[static_cast<std::size_t>(k)] = k;
        TARGET[static_cast<std::size_t>(k)] = a_.PERTARG[static_cast<std::size_t>(k)][j];
    }
    // With common goals, each ore type takes the target of its goal, so types with one goal start
    // from the same need. A goal number outside 0..kMaxOre gives a target of 0.
    if (ICOMMON == 1)
        for (int k = 1; k <= NORE; ++k) {
            const int g = a_.IGOALNO[static_cast<std::size_t>(k)];
            GOAL[static_cast<std::size_t>(k)] = g;
            TARGET[static_cast<std::size_t>(k)] =
                g >= 0 && g <= kMaxOre ? a_.PERTARG[static_cast<std::size_t>(g)][j] : 0.0f;
        }
    // Takes the first cutoff file whose last period hasn't passed: with last periods 3 and 6,
    // period 4 uses the second. If none fits, the file of the period before stays in use.
    for (int n = 1; n <= kMaxCutFiles; ++n)
        if (IPER <= a_.CUTLAST[static_cast<std::size_t>(n - 1)]) {
            CURCUTFL = a_.CUTFILE[static_cast<std::size_t>(n - 1)];
            break;
        }
    MINTON = MINVOL = RECTON = RECVOL = 0;
    for (int k = 0; k <= NORE; ++k) NEED[static_cast<std::size_t>(k)] = TARGET[static_cast<std::size_t>(k)];
    SCHTON = SCHVOL = NETTON = NETVOL = Types{};
    SCHMET = SCHGRD = NETMET = NETGRD = TypeGrades{};
    // Only what was mined from the level is cleared, not what is available, so a level that spans
    // two periods is reported in each with that period's share.
    for (Phase& ph : phases) {
        ph.LVTON = ph.LVVOL = Types{};
        ph.LVMET = ph.LVGRD = TypeGrades{};
    }
    for (MatrixRow& row : rows) {
        row.ROCKTON = row.ROCKVOL = Types{};
        row.ROCKMET = TypeGrades{};
    }
}

}  // namespace stepplan
