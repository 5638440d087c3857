/*
 * Runs the floating cone pit design from the answer record to the finished cone search. MAIN__
 * hands body to the run frame; body opens the report, has READANSX fill the parameters, then loads
 * the excluded cells, money model, starting surface and seams before starting the engine. One
 * ConeParams and one ConeReport pass through these steps, and later steps rely on fields that
 * earlier ones set. Input that cannot be used ends the run through the platform stop calls.
 */
#include "programs/floatlim/floatlim_run.hpp"

#include <array>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/levels.hpp"
#include "pitlimits/packed_model.hpp"
#include "pitlimits/poison.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "store/definitions.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"

namespace floatlim {

using fortio::fmt_f;
using fortio::fmt_i;
using pitlimits::ConeParams;
using pitlimits::ConeReport;

// The label is zero-filled to two digits, so label 7 gives APXSC07.PRM.
std::string parameter_file_name(std::int32_t label) { return "APXSC" + fmt_i(label, 2, 2) + ".PRM"; }

namespace {

// Project parameters, the progress dialog, the seam count and the report
// head.
void SETPARMSX(frame::Run& run, ConeParams& p, ConeReport& report) {
    // The project must be loaded before its values are copied below. TOPRND and MONLAB must
    // already be in p, because the block sizes and the model name are derived from them.
    store::PROJLOAD();
    const store::Project& P = store::project();
    if (run.interactive) platform::PROGOPEN(' ', "Floating Cone Pit Design");
    store::SeamList seams;
    store::SEAMREAD(kSeamChannel, seams);
    // A list whose first code is 0 counts as having no seams, whatever its count says. NSEAM = 0
    // later makes body set MAXMEM to 0.
    p.NSEAM = seams.count > 0 && seams.codes[0] != 0 ? seams.count : 0;
    p.NROW = P.NROW;
    p.NCOL = P.NCOL;
    p.NLEV = P.NLEV;
    p.XORIG = P.origin_east;
    p.YORIG = P.origin_north;
    p.ZORIG = P.origin_elev;
    p.ROTANG = P.rotation;
    p.MONNAM = store::label_name(P.LABGNAM, p.MONLAB);
    // Block sizes are converted from project units to topography rounding units: a 15-unit level
    // with TOPRND 0.5 becomes 30.
    p.XBLK = P.col_size / p.TOPRND;
    p.YBLK = P.row_size / p.TOPRND;
    p.ZBLK = P.lev_size / p.TOPRND;
    // The whole-number sizes round to nearest, so a level of 5 with TOPRND 12 is 0.42 units and
    // gives IZBLK 0, which refusal rejects.
    p.IXBLK = static_cast<std::int32_t>(std::lround(p.XBLK));
    p.IYBLK = static_cast<std::int32_t>(std::lround(p.YBLK));
    p.IZBLK = static_cast<std::int32_t>(std::lround(p.ZBLK));
    frame::RPTHEAD(P, p.PIT_TITLE, report.channel);
}

// The answers the run cannot work with, refused before anything is packed.
std::string refusal(const ConeParams& p, const ConeAnswers& a) {
    // The first failing test decides the message. Writing the test as a negated comparison also
    // refuses a NaN, which a plain <= 0 would let through.
    if (!(a.TOPRND > 0.0f)) return "ERROR: Topography rounding unit must be greater than 0";
    if (p.IZBLK <= 0) return "ERROR: Level height rounds to 0 topography rounding units";
    if (p.NSEAM == 0 && store::project().seam_mode == 1) return "ERROR: The seam hierarchy defines no seam";
    if (a.IPITEN < 1 || a.IPITEN > 99) return "ERROR: Ending pit number must be 1 to 99";
    if (a.IPITST < 0 || a.IPITST > 99) return "ERROR: Starting pit number must be 0 to 99";
    if (a.LOWLEV < 1) return "ERROR: Lowest level to mine from must be 1 or more";
    if (a.MONLAB < 1 || a.MONLAB > 99) return "ERROR: Money model label must be 1 to 99";
    // Tests the count as stored in the record, not the size of the decoded lists: a count of 30 is
    // refused here although only 21 pairs were decoded.
    if (a.NPAIRS < 1 || a.NPAIRS > pitlimits::kMaxPairs) return "ERROR: Number of azimuth/slope pairs must be 1 to 21";
    for (float s : a.SLOPES) {
        // Both ends are excluded, so 0 and 90 degrees are refused while 89.9 passes. An ISLOPE
        // other than the degrees code falls to the next test, which sets no upper limit.
        if (a.ISLOPE == pitlimits::kSlopeDegrees && !(s > 0.0f && s < 90.0f))
            return "ERROR: Pit slope angles must be greater than 0 and less than 90 degrees";
        if (a.ISLOPE != pitlimits::kSlopeDegrees && !(s > 0.0f)) return "ERROR: Pit slopes must be greater than 0";
    }
    // An empty string means the answers are accepted; READANSX tests for exactly that.
    return {};
}

void echo_answers(const ConeParams& p, ConeReport& report) {
    report.out("");
    report.out(" Pit title: " + p.PIT_TITLE);
    report.out("");
    report.out("");
    report.out("");
    report.out(" Bottom radius                      =      " + fmt_f(p.BOTRAD, 10, 1));
    report.out(" Lowest level to mine from          =           " + fmt_i(p.LOWLEV, 5));
    report.out(" Minimum profit per ore block mined = " + fmt_f(p.MINPRF, 15, 2));
    report.out(" Starting pit number                =              " + fmt_i(p.IPITST, 2));
    report.out(" Ending pit number                  =              " + fmt_i(p.IPITEN, 2));
    report.out(" Maximum scouring runs specified    =              " + fmt_i(p.MAXSCR, 2));
    report.out(" Topo rounded to nearest " + fmt_f(p.TOPRND, 6, 3) + " units ");
    report.lines += 15;
}

void echo_slopes(const ConeAnswers& a, ConeReport& report) {
    if (a.ISLOPE == pitlimits::kSlopeDegrees || a.ISLOPE == pitlimits::kSlopeRunRise) {
        report.out("");
        report.out(" Pit slopes specified as follows: ");
        report.out(a.ISLOPE == pitlimits::kSlopeDegrees ? "     azimuth     degrees" : "     azimuth    run/rise");
        report.out("");
        report.lines += 3;
    }
    // The pairs are printed even when ISLOPE matches neither heading. Indexing SLOPES by the size
    // of AZIMUTHS works because decode_answers appends to both lists together.
    for (std::size_t i = 0; i < a.AZIMUTHS.size(); ++i) {
        report.out("     " + fmt_f(a.AZIMUTHS[i], 6, 1) + "     " + fmt_f(a.SLOPES[i], 8, 3));
        report.lines += 1;
    }
}

void read_parameters(ConeParams& p, ConeReport& report) {
    const std::string name = parameter_file_name(p.MONLAB);
    float minimum = 0, maximum = 0;
    std::int32_t third = 0;
    bool read = false;
    auto& ch = fortio::channels();
    if (fortio::exists_any_case(name)) {
        try {
            // The flag is set only after the list read returns, so a file that cannot be opened or
            // parsed ends in the same message as a missing one. The third value is read but not
            // used afterwards.
            fortio::list_read(ch.open_text(kAnswerChannel, name, fortio::Status::Old), {&minimum, &maximum, &third});
            read = true;
        } catch (const fortio::ReadError&) {
        } catch (const fortio::FileError&) {
        }
        // Runs after success and failure alike, which frees the channel for read_polygon to use
        // again.
        ch.close_quietly(kAnswerChannel);
    }
    if (!read) {
        report.out(" Cone miner parameter file APXSCxx.PRM not found.");
        report.out(" You must create your money matrix before running");
        report.out(" the cone miner program. ");
        report.out("");
        report.out("");
        platform::stop_with_error(
            "ERROR: Parameter file APXSCxx.PRM does not exist.\rBe sure you have selected a valid money matrix\r"
            "model (upper left corner of first input screen)\rfor this cone run.");
    }
    p.MONSCL = pitlimits::money_scale(minimum, maximum);
    report.out("");
    report.out(" Minimum money matrix value = " + fmt_f(minimum, 15, 2));
    report.out(" Maximum money matrix value = " + fmt_f(maximum, 15, 2));
    report.out("            Rounding factor = " + fmt_f(p.MONSCL, 15, 5));
    report.out("");
    report.lines += 5;
}

void read_polygon(ConeParams& p, ConeReport& report) {
    std::int32_t status = 0;
    std::array<float, 4> box{};
    // The origin and rotation passed here come from SETPARMSX, so that must have run first. The
    // box is filled for the call only and is dropped on return.
    store::RDPOLY(kAnswerChannel, fortio::rtrim(p.APXFIL), p.XORIG, p.YORIG, p.ROTANG, p.APXTTL, status, box);
    if (status == store::PolygonStore::Missing) platform::stop_with_error("ERROR: Could not open apex limit file");
    if (status == store::PolygonStore::Unreadable) {
        report.out("");
        report.out("");
        // Padding and then cutting gives a field of exactly 52 characters: a 20-character name
        // gains 32 blanks, and a 60-character one loses its last 8.
        report.out(" ERROR: Cannot read polygon file " + fortio::pad(p.APXFIL, 52).substr(0, 52));
        report.out("");
        report.out("");
        platform::stop_with_error("ERROR: Read error in apex limit file");
    }
    // Set only once both failure states are ruled out, so the apex limit is switched on only with
    // a polygon that was read.
    p.LAPXLM = true;
    report.out("");
    report.out("");
    report.out(" NOTE:  Polygon file POLY.APX was used to limit");
    report.out("        cone apexes.  Title of this file is: ");
    report.out(">" + fortio::pad(p.APXTTL, 64));
    report.out("");
    report.out("");
    report.lines += 7;
}

}  // namespace

void READANSX(frame::Run& run, ConeParams& p, ConeReport& report) {
    const frame::AnswerTable& table = cone_answers();
    // Checked ahead of the open so that the report also tells the user which program to run first.
    if (!fortio::exists_any_case(kAnswerFile)) {
        report.out("");
        report.out("");
        report.out(" Answerfile CONE.ANS not found.  You must run");
        report.out(" program CONDEF before running this program!");
        report.out("");
        report.out(" *** ANSWER FILE NOT FOUND in CONE *** ");
        report.out("");
        platform::stop_with_error("ERROR: Answerfile CONE.ANS does not exist");
    }
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile CONE.ANS does not exist");
    const frame::AnswerRecord rec = frame::read_current_answers(table, kAnswerChannel);
    // The record is already in memory, and read_parameters opens its own file on this same
    // channel.
    fortio::channels().close(kAnswerChannel);
    const ConeAnswers a = decode_answers(rec);

    p.PIT_TITLE = a.ANSNAME;
    run.title = a.ANSNAME;
    p.IPITST = a.IPITST;
    p.IPITEN = a.IPITEN;
    p.APXFIL = a.APXFIL;
    p.TOPRND = a.TOPRND;
    p.MINPRF = a.MINPRF;
    p.BOTRAD = a.BOTRAD;
    p.LOWLEV = a.LOWLEV;
    p.MONLAB = a.MONLAB;
    p.MAXSCR = a.MAXSCR;
    // The bottom radius in rounding units, like the block sizes: a radius of 50 with TOPRND 0.5
    // gives 100.
    p.BOTRDR = p.BOTRAD / p.TOPRND;

    SETPARMSX(run, p, report);
    report.new_page();
    // The answers are echoed before they are tested, so the report of a refused run still shows
    // the values that caused it.
    echo_answers(p, report);
    echo_slopes(a, report);
    // Must follow SETPARMSX, since two of the tests use IZBLK and NSEAM. It must also precede the
    // slope table, which then receives 1 to 21 pairs with positive slopes.
    if (const std::string why = refusal(p, a); !why.empty()) {
        report.out("");
        report.out(" " + why);
        platform::stop_with_error(why);
    }
    p.slopes = pitlimits::build_slope_table(a.AZIMUTHS, a.SLOPES, a.ISLOPE, p.ROTANG);
    read_parameters(p, report);
    // Only the value 1 asks for an apex polygon; with any other value APXFIL is never opened.
    if (a.IAPXLM == 1) read_polygon(p, report);
}

void body(frame::Run& run, const Options& opt) {
    run.output = kReportFile;
    ConeReport report;
    report.channel = kReportChannel;
    // The old report has to go first because the channel is then opened with status New, which
    // expects no existing file.
    if (!frame::DELOLD(kReportFile)) platform::stop_run("cannot overwrite the report");
    fortio::channels().open_text(kReportChannel, kReportFile, fortio::Status::New);

    ConeParams p;
    READANSX(run, p, report);
    pitlimits::ExcludedCells excluded;
    excluded.POISONSETX(report);
    // NSEAM is known only after READANSX, so the slot count cannot be set earlier.
    p.MAXMEM = p.NSEAM > 0 ? pitlimits::memory_slots(p.NSEAM) : 0;

    pitlimits::PackedModel model;
    // The order matters: READSEAM takes the model packed here, and the engine takes model,
    // excluded cells and surface together. A false result from any of these loaders stops the run
    // before the cone search.
    if (!model.READMODELX(p, report)) platform::stop_run("money model not packed");
    pitlimits::Surface topo;
    if (!pitlimits::READTOPOX(p, report, topo)) platform::stop_run("starting surface refused");
    if (!pitlimits::READSEAM(p, model)) platform::stop_run("seam surfaces missing");

    auto& kit = platform::kit();
    kit.put_string(platform::kStatusPhase, " Mine Level/Row/Column");
    kit.put_string(platform::kStatusText, "Evaluating Initial Cone");
    if (!pitlimits::APXSCX(p, report, model, excluded, topo, opt.mined)) platform::stop_run("cancelled");
    platform::PROGCLOSE();
    fortio::channels().close(pitlimits::kDataChannel);
}

int MAIN__(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"FLOATLIM"};
    info.batch_template = false;  // TF= is read and not used
    // The lambda holds opt by reference, so opt must outlive the run_program call; as the caller's
    // argument it does.
    return frame::run_program(argc, argv, info, [&opt](frame::Run& run) { body(run, opt); });
}

}  // namespace floatlim
