/*
 * Runs the formula calculation over a project's data. run() prints the listing, has the formulas
 * parsed, and then either evaluates the three test sets or makes the passes: one over grid cells
 * or drill-hole intervals, or one per chosen seam. In a pass the positions go into P_ and the
 * input values into V_, evaluate() hands both to the binding, and the result replaces the stored
 * value of the output label. Records that a limit excludes skip the formula and the statistics.
 * Drill-hole records are rewritten one at a time, grid values a whole row at a time.
 */
#include "programs/calcst/calcst_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fortio/channels.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"
#include "programs/calcst/calcst_formulas.hpp"
#include "programs/calcst/console.hpp"
#include "store/definitions.hpp"
#include "store/defs_layout.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"

namespace calcst {

namespace {

constexpr float kMissing = store::kMissing;
constexpr int kListChannel = 15;     // pit list, thickness catalogue, seam hierarchy
constexpr int kInputChannel0 = 20;   // input i on 20 + i
constexpr int kOutputChannel = 29;
constexpr int kHeaderChannel = 30;
constexpr int kIntervalChannel = 31;
constexpr int kRockModelType = 3, kRockModelSub = 2;

int input_channel(int i) { return kInputChannel0 + i; }

// A line on the console (standard output) only.
void console(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Marked as not returning so that a function with a result, such as surface_file, can end in it.
[[noreturn]] void error_end(const std::string& line, const char* reason) {
    PRNMSG(line);
    platform::stop_run(reason);
}

// Surface values of model types 1 and 3 are stored relative to the
// project's origin elevation and used in absolute elevations.
bool relative_surface(int icode) { return icode == 1 || icode == 3; }

// The sum is made in 8-byte reals and rounded once to 4 bytes; with an origin at 1000 a stored
// 12.5 becomes 1012.5, and remove_elevation takes it back. Callers keep missing values away from
// both, since a shifted one would no longer compare equal to kMissing.
float add_elevation(float v, double z0) { return static_cast<float>(static_cast<double>(v) + z0); }
float remove_elevation(float v, double z0) { return static_cast<float>(static_cast<double>(v) - z0); }

std::span<std::byte> row_bytes(std::vector<float>& row) { return std::as_writable_bytes(std::span(row)); }

// A rock code from a result: nearest whole number, 9999 for a missing
// result, held to 0..9999.
float rock_code(float result) {
    // The missing mark is tested before the ranges, which would treat it as an ordinary number.
    if (result == kMissing) return 9999.0f;
    // Negated so that a not-a-number becomes 0 as well as zero and negative results.
    if (!(result > 0.0f)) return 0.0f;
    if (result >= 9999.0f) return 9999.0f;
    return std::round(result);
}

}  // namespace

// Clamping the input and intermediate counts keeps the 1-based loops below inside the fixed arrays
// and slots. limits_ is given the run's own cache_, so the limit sources and the inputs share one
// set of row slots; the cache row is at least one value long even with no columns.
FormulaRun::FormulaRun(const store::Project& p, const frame::AnswerRecord& answers, bool interactive)
    : p_(p), a_(answers), kind_(kind_of(p.ITYPE)), interactive_(interactive),
      nvars_(std::clamp(answers.get_int("NUMVARS"), 0, formula::kMaxInputs)),
      nint_(std::clamp(answers.get_int("NUMINTVARS"), 0, formula::kMaxIntermediates)),
      outlab_(answers.get_int("OUTLAB")), outicode_(answers.get_int("OUTICODE")),
      titles_(surface_titles(kListChannel)), report_(p, answers), cache_(std::max(p.NCOL, 1)),
      limits_(p, answers, kind_, interactive, cache_) {
    for (int i = 1; i <= formula::kMaxInputs; ++i) {
        lab_[static_cast<std::size_t>(i - 1)] = a_.get_int("LAB", i);
        icode_[static_cast<std::size_t>(i - 1)] = a_.get_int("ICODE", i);
    }
    for (int k = 1; k <= formula::kMaxPositions; ++k) {
        if (a_.get_int("USEPOS", k) != 1) continue;
        // The codes stay in ascending order, and entry k here names what P_[k] holds: with USEPOS
        // set for 2 and 7, P_[0] is position 2 and P_[1] position 7.
        position_codes_.push_back(k);
        // Codes 1 to 3 are world coordinates; the flag lets grid_pass leave out the conversion
        // when none of them is wanted.
        if (k <= 3) world_positions_ = true;
    }
    cache_.clear();
}

FormulaRun::~FormulaRun() {
    if (!binding_) return;
    // Holds the slots whose parser was really made, so a set-up broken off halfway by
    // ComponentMissing frees just those.
    for (int slot : made_) binding_->FREEPARSER(slot);
    binding_->OLEEXIT();
}

void FormulaRun::run() {
    report_.kind_line();
    report_.listing({limits_.polygon_title(), titles_});
    // The formulas are parsed before the model or drill-hole files are opened, so a rejected
    // formula ends the run with the data untouched.
    set_up_formulas();
    if (a_.get_int("TESTMODE") == 1) {
        test_mode();
        return;
    }
    passes();
    // Taken after the passes because passes() starts the statistics afresh and would wipe it.
    stats_.nonfinite = binding_->nonfinite_count();
    report_.successful_end(stats_);
}

// ---- formulas ---------------------------------------------------------------

void FormulaRun::set_up_formulas() {
    binding_ = make_formula_binding(a_);
    binding_->OLESTART();

    // One name list for every formula.
    std::vector<std::string> names;
    // The order is inputs, intermediates, the missing value's name, then the positions in the
    // order of position_codes_, which is also the order of P_.
    for (int i = 1; i <= nvars_; ++i) names.push_back(a_.get_text("VARNAME", i));
    for (int j = 1; j <= nint_; ++j) names.push_back(a_.get_text("INTVARNAME", j));
    names.push_back(a_.get_text("NAMEMISSING"));
    for (int k : position_codes_) names.push_back(a_.get_text("POSNAME", k));

    std::vector<int> inputs_with_formula;
    for (int i = 1; i <= nvars_; ++i)
        if (a_.get_int("USEVARFORMULA", i) == 1) inputs_with_formula.push_back(i);
    std::vector<int> slots;
    for (int i : inputs_with_formula) slots.push_back(formula::input_slot(i));
    for (int j = 1; j <= nint_; ++j) slots.push_back(formula::intermediate_slot(j));
    slots.push_back(formula::kFinalSlot);
    // The parsers are made before a formula is parsed; a slot enters made_ after its status is 0,
    // so the destructor does not free one that failed.
    for (int slot : slots) {
        int status = 0;
        binding_->MAKEPARSER(slot, status);
        if (status != 0) {
            report_.component_missing();
            throw ComponentMissing{};
        }
        made_.push_back(slot);
    }

    for (int i : inputs_with_formula) {
        const std::string f = a_.get_text("VARFORMULA", i);
        const int code = binding_->PARSEFORM(formula::input_slot(i), f, names);
        // -1 means the formula was accepted; another value is the error code that PARSEERR reports
        // with the formula text.
        if (code == -1) continue;
        report_.input_parse_error(i);
        binding_->PARSEERR(f, code);
        platform::stop_run("input formula rejected");
    }
    for (int j = 1; j <= nint_; ++j) {
        const std::string f = a_.get_text("INTFORMULA", j);
        const int code = binding_->PARSEFORM(formula::intermediate_slot(j), f, names);
        if (code == -1) continue;
        report_.intermediate_parse_error(j);
        binding_->PARSEERR(f, code);
        platform::stop_run("intermediate formula rejected");
    }
    const std::string f = a_.get_text("MAINFORMULA");
    const int code = binding_->PARSEFORM(formula::kFinalSlot, f, names);
    if (code != -1) {
        binding_->PARSEERR(f, code);
        platform::stop_run("final formula rejected");
    }
    // The missing value sits right behind the inputs: with three inputs it is V_[3], so V_ needs
    // one entry more than the inputs.
    V_[static_cast<std::size_t>(nvars_)] = kMissing;
}

float FormulaRun::evaluate() {
    return binding_->EVALFORM(std::span(V_), std::span<const double>(P_.data(), position_codes_.size()));
}

void FormulaRun::test_mode() {
    report_.test_mode_head();
    std::array<float, formula::kMaxInputs> shown{};
    for (int t = 1; t <= 3; ++t) {
        for (int i = 1; i <= nvars_; ++i) {
            const float v = a_.get_real("TESTVAL", t, i);
            shown[static_cast<std::size_t>(i - 1)] = v;
            V_[static_cast<std::size_t>(i - 1)] = v;
        }
        V_[static_cast<std::size_t>(nvars_)] = kMissing;
        report_.test_inputs(t, std::span<const float>(shown.data(), static_cast<std::size_t>(nvars_)));
        // A failure was reported by the binding; the test goes on.
        report_.test_result(evaluate());
    }
}

// ---- passes -------------------------------------------------------------------

void FormulaRun::progress(std::int64_t u) {
    // The step is a hundredth of the records, cut to a whole number and at least 1, so the
    // remainder is defined. With 250 records it is 2: record 4 prints 400 / 250 = 1 percent, and
    // record 5 prints nothing.
    if (u % progress_step_ != 0) return;
    console(fortio::FreeLine(fortio::FreeLine::Numbers::Listed)
                .text(" Percent finished: ")
                .num(u * 100 / run_records_)
                .str());
}

void FormulaRun::passes() {
    if (p_.ITYPE < 1 || p_.ITYPE > 5)
        error_end("ERROR: Project type " + std::to_string(p_.ITYPE) + " has no data set to manipulate",
                  "no data set");
    const bool seam_project = p_.seam_mode == 1;
    // Multiplied in 8 bytes, as columns times rows times levels can pass the 4-byte range.
    const std::int64_t cells = static_cast<std::int64_t>(p_.NCOL) * p_.NROW;
    switch (kind_) {
        case DataKind::Samples: run_records_ = p_.sample_assays; break;
        case DataKind::Composites: run_records_ = p_.composite_assays; break;
        case DataKind::Surfaces: run_records_ = cells; break;
        case DataKind::Models: run_records_ = seam_project ? cells : cells * p_.NLEV; break;
    }

    // The sources are chosen before the input and output files are open; this works because
    // pass_files fixes the channel numbers in advance. Sources on channels of their own are opened
    // once and stay open over the seams, as close_pass leaves those channels alone.
    limits_.open_sources(pass_files(0));
    std::vector<int> seams{0};
    if (seam_project && p_.ITYPE == 5) seams = limits_.seam_passes();

    // Reset once, ahead of the loop, so the counts add up over the seams.
    stats_ = RunStatistics{};
    progress_step_ = run_records_ >= 100 ? run_records_ / 100 : 1;
    for (int seam : seams) {
        if (kind_ == DataKind::Samples || kind_ == DataKind::Composites)
            drill_pass();
        else
            grid_pass(seam);
    }
}

void FormulaRun::close_pass(const PassFiles& files) {
    auto& ch = fortio::channels();
    std::vector<int> channels;
    for (int i = 1; i <= nvars_; ++i) channels.push_back(input_channel(i));
    channels.push_back(kHeaderChannel);
    channels.push_back(kIntervalChannel);
    if (files.out_channel != 0) channels.push_back(files.out_channel);
    for (int c : channels) {
        // An output that shares an input's channel is listed twice and is already closed the
        // second time; channels the kind of run does not use are skipped the same way.
        if (!ch.is_open(c)) continue;
        try {
            ch.close(c);
        } catch (const fortio::FileError& e) {
            error_end(std::string("ERROR: ") + e.what(), "closing a data file");
        }
    }
}

// Creates an output file of its own, or opens it: with INIT 1 an existing
// file is deleted and a new one made full of -999.99 (also only made when
// missing with INIT 0).
void FormulaRun::open_output(const OwnFile& f, int levels, bool say_initializing) {
    if (a_.get_int("INIT") == 1) {
        if (say_initializing) console(" Initializing Output File...please wait");
        store::DELFILE(store::DBNAME(f.type, f.sub, f.label, f.extra));
    }
    MODMAKE(kOutputChannel, f.type, f.sub, f.label, f.extra, p_.NCOL, p_.NROW, levels);
}

// The file of a surface of model type `icode`: 1 the topography or a pit
// surface, 2 a thickness surface, 3 the seam grid of the seam the label
// numbers in the seam hierarchy. Other model types have no surface file.
FormulaRun::OwnFile FormulaRun::surface_file(int label, int icode, const char* what) const {
    switch (icode) {
        case 1: return {2, 2, label, 0};
        case 2: return {7, 2, label, 0};
        case 3: {
            store::SeamList seams;
            // Set before reading so that without a hierarchy file the count is 0 and the label
            // check below rejects the label.
            seams.count = 0;
            if (fortio::find_existing(store::defs::kSeamFile)) store::SEAMREAD(kListChannel, seams);
            if (label < 1 || label > seams.count)
                error_end(std::string("ERROR: No seam ") + std::to_string(label) + " in the seam hierarchy " +
                              store::defs::kSeamFile + " for the " + what,
                          "no such seam");
            // The file is named by the seam's code, not by the label: label 2 stands for the
            // second code in the hierarchy.
            return {12, 0, 0, seams.codes[static_cast<std::size_t>(label - 1)]};
        }
        default: break;
    }
    error_end(std::string("ERROR: Model type ") + std::to_string(icode) + " of the " + what +
                  " is not a surface model type (1 to 3)",
              "no surface file type");
}

// The files of a pass: the inputs on channels 21 to 28, the output on
// the channel of an input that is the same file, else on its own.
PassFiles FormulaRun::pass_files(int seam) const {
    PassFiles files;
    files.nvars = nvars_;
    files.outlab = outlab_, files.outicode = outicode_;
    files.grade_type = p_.seam_mode == 1 ? 15 : 5;
    files.seam = seam;
    for (int i = 1; i <= nvars_; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        files.label[k] = lab_[k], files.icode[k] = icode_[k], files.channel[k] = input_channel(i);
    }
    // Leaves before the output channel is set: 0 tells close_pass and the limits that the output
    // has no channel of its own.
    if (kind_ == DataKind::Samples || kind_ == DataKind::Composites) return files;
    files.out_channel = kOutputChannel;
    for (int i = 1; i <= nvars_; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        // Two rock-model labels name the same file whatever their model types.
        const bool same = lab_[k] == outlab_ && (icode_[k] == outicode_ || (kind_ == DataKind::Models && outlab_ == 0));
        // The search runs on after a match, so when several inputs name the output file the last
        // one decides: inputs 1 and 3 give channel 23.
        if (same) files.out_channel = input_channel(i);
    }
    return files;
}

void FormulaRun::open_surface_files(const PassFiles& files) {
    const int recl = static_cast<int>(store::model_recl(p_.NCOL));
    for (int i = 1; i <= nvars_; ++i) {
        const int lab = lab_[static_cast<std::size_t>(i - 1)], icode = icode_[static_cast<std::size_t>(i - 1)];
        const std::string what = "Input Variable " + std::to_string(i);
        const OwnFile f = surface_file(lab, icode, what.c_str());
        if (store::DBCHECK(input_channel(i), f.type, f.sub, f.label, f.extra) != 0)
            platform::stop_run("input surface missing");
        MODOPEN(input_channel(i), f.type, f.sub, f.label, f.extra, recl);
    }
    // Looked up before the titles are written, so an invalid output type or seam ends the run with
    // the pit list and catalogue unchanged.
    const OwnFile out = surface_file(outlab_, outicode_, "output");
    if (outicode_ == 1) {
        store::PitEntry e;
        e.start = 0;
        e.text = " N/A  ";
        e.title = fortio::pad(a_.get_text("ANSNAME"), 64);
        if (store::CONEPUT(outlab_, e, kListChannel) != 0) platform::stop_run("pit list not written");
    } else if (outicode_ == 2 && outlab_ >= 1) {
        // Entry 0 would mark every title of the catalogue free.
        THKFILE(outlab_, a_.get_text("ANSNAME"), kListChannel);
    }
    // An output shared with an input is not passed on, so INIT does not delete the input's data.
    if (files.out_channel == kOutputChannel) open_output(out, 1, false);
}

void FormulaRun::open_model_files(const PassFiles& files) {
    const bool seam_project = p_.seam_mode == 1;
    const int recl = static_cast<int>(store::model_recl(p_.NCOL));
    // Label 0 is the one rock model, without model type or seam; another label picks the grade
    // file of the pass's seam, or seam 0 outside seam projects.
    auto file_of = [&](int label, int icode) {
        return label != 0 ? OwnFile{files.grade_type, icode, label, files.seam}
                          : OwnFile{kRockModelType, kRockModelSub, 0, 0};
    };
    for (int i = 1; i <= nvars_; ++i) {
        const OwnFile f = file_of(lab_[static_cast<std::size_t>(i - 1)], icode_[static_cast<std::size_t>(i - 1)]);
        if (store::DBCHECK(input_channel(i), f.type, f.sub, f.label, f.extra) != 0)
            platform::stop_run("input model missing");
        MODOPEN(input_channel(i), f.type, f.sub, f.label, f.extra, recl);
    }
    if (files.out_channel == kOutputChannel) open_output(file_of(outlab_, outicode_), seam_project ? 1 : p_.NLEV, true);
}

void FormulaRun::grid_pass(int seam) {
    const PassFiles files = pass_files(seam);
    const bool surfaces = kind_ == DataKind::Surfaces;
    if (surfaces) {
        open_surface_files(files);
    } else {
        open_model_files(files);
        limits_.open_pass(files);
    }
    // The next seam opens other files on the same channels; rows kept from the last pass would be
    // taken for theirs.
    cache_.clear();

    const int ncol = p_.NCOL, nrow = p_.NROW;
    // Turns the record count back into levels: the project's levels for a block model, 1 for a
    // surface or a seam pass.
    const int nlev = static_cast<int>(run_records_ / (static_cast<std::int64_t>(ncol) * nrow));
    const double z0 = p_.origin_elev;
    const bool rock_output = !surfaces && outlab_ == 0;
    const bool relative_output = surfaces && relative_surface(outicode_);
    std::array<bool, formula::kMaxInputs> relative_input{};
    for (std::size_t k = 0; k < static_cast<std::size_t>(nvars_); ++k)
        relative_input[k] = surfaces && relative_surface(icode_[k]);
    const bool limited = limits_.any();

    fortio::DirectFile& out = fortio::channels().direct(files.out_channel);
    std::vector<float> row_buf(static_cast<std::size_t>(ncol));
    std::array<double, 10> pos{};  // position codes 1 to 9 of the cell
    RecordPlace place;
    std::int64_t u = 0;
    for (int v = 1; v <= nlev; ++v) {
        place.level = v;
        // The centre is worked out in 4-byte reals, as in plan_mask, and widened afterwards: level
        // 3 of height 10 gives 25.
        place.z = static_cast<double>((static_cast<float>(v) - 0.5f) * p_.lev_size);
        for (int r = 1; r <= nrow; ++r) {
            place.row = r;
            place.y = static_cast<double>((static_cast<float>(r) - 0.5f) * p_.row_size);
            const std::int64_t rec = store::model_record(v, r, nrow);
            // The stored row is read first because the row goes back as a whole; cells skipped by
            // a limit then keep their old values.
            if (!out.read(rec, row_bytes(row_buf)))
                error_end("ERROR: Cannot read record " + std::to_string(rec) + " of the output file",
                          "output row unreadable");
            for (int c = 1; c <= ncol; ++c) {
                // Counts on every cell, before the limits can skip it, since u is also the cell
                // number the cache and limits look up.
                ++u;
                progress(u);
                place.column = c;
                place.x = static_cast<double>((static_cast<float>(c) - 0.5f) * p_.col_size);
                place.cell = u;

                pos[4] = place.x, pos[5] = place.y, pos[6] = place.z;
                pos[7] = c, pos[8] = r, pos[9] = v;
                if (world_positions_) {
                    pos[1] = place.x, pos[2] = place.y, pos[3] = place.z;
                    geom::LOC2WLD(p_.origin_east, p_.origin_north, p_.origin_elev, p_.rotation, pos[1], pos[2],
                                  pos[3]);
                }
                // Codes above 9 belong to drill holes; on a grid their places in P_ are passed
                // over.
                for (std::size_t k = 0; k < position_codes_.size(); ++k)
                    if (position_codes_[k] <= 9) P_[k] = pos[static_cast<std::size_t>(position_codes_[k])];

                if (limited) {
                    if (!limits_.window(place) || !limits_.polygon(place)) continue;
                    if (!surfaces && (!limits_.surfaces(place) || !limits_.rock_type(place) ||
                                      !limits_.pit_shell(place) || !limits_.category(place)))
                        continue;
                }

                for (int i = 1; i <= nvars_; ++i) {
                    const auto k = static_cast<std::size_t>(i - 1);
                    float& value = V_[k];
                    cache_.ReadGrid(i, value, u, files.channel[k]);
                    if (relative_input[k] && value != kMissing) value = add_elevation(value, z0);
                    stats_.input(i).count(value);
                }
                float result = evaluate();
                if (binding_->error()) platform::stop_run("formula evaluation failed");
                // Counted before the conversions below, so surface statistics are in absolute
                // elevations and a missing rock code reaches them as missing.
                stats_.output().count(result);
                if (relative_output && result != kMissing) result = remove_elevation(result, z0);
                if (rock_output && result == kMissing) result = 9999.0f;
                row_buf[static_cast<std::size_t>(c - 1)] = result;
            }
            try {
                // Written once the row is complete; a formula failure inside the row leaves the
                // stored row as it was.
                out.write(rec, std::as_bytes(std::span(row_buf)));
            } catch (const fortio::FileError& e) {
                error_end(std::string("ERROR: ") + e.what(), "output row not written");
            }
        }
    }
    close_pass(files);
}

// ---- drill holes ----------------------------------------------------------------

// Labels beyond the data base's records would be read and written past the
// end of each interval record.
void FormulaRun::check_drill_labels(int nlab) const {
    auto check = [&](const std::string& what, int label) {
        // Label 0 is the rock code, which the record holds outside the label values, so it needs
        // no check.
        if (label != 0) store::check_data_label(what.c_str(), label, nlab);
    };
    for (int i = 1; i <= nvars_; ++i) check("LAB(" + std::to_string(i) + ")", lab_[static_cast<std::size_t>(i - 1)]);
    check("OUTLAB", outlab_);
    if (a_.get_int("USEROCKLIMIT") == 1) check("ALTROCKLABEL", a_.get_int("ALTROCKLABEL"));
    if (a_.get_int("SUBCATEGORY") == 1) check("SUBCATLABEL", a_.get_int("SUBCATLABEL"));
}

void FormulaRun::drill_pass() {
    const bool samples = kind_ == DataKind::Samples;
    const int type = samples ? 1 : 4;
    const int nlab = samples ? p_.n_sample_labels : p_.n_composite_labels;
    const std::int64_t holes = samples ? p_.sample_holes : p_.composite_holes;
    check_drill_labels(nlab);
    if (store::DBEXIST(type) != 0) platform::stop_run("drill-hole data base missing");
    MODOPEN(kHeaderChannel, type, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    MODOPEN(kIntervalChannel, type, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlab)));
    const PassFiles files = pass_files(0);
    cache_.clear();

    const bool init = a_.get_int("INIT") == 1;
    const bool limited = limits_.any();
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nlab);
    // A view of the walk's own buffer: a value changed here is what rewrite() stores.
    std::span<float> values = walk.values();
    store::HoleHeader h;
    RecordPlace place;
    std::array<double, formula::kMaxPositions + 1> pos{};
    auto rewrite = [&] {
        try {
            walk.rewrite();
        } catch (const fortio::FileError& e) {
            error_end(std::string("ERROR: ") + e.what(), "interval record not written");
        }
    };

    std::int64_t u = 0;
    // Both loops also stop at the project's interval count, so chains holding more intervals than
    // that are not followed further.
    for (std::int64_t hole = 1; hole <= holes && u < run_records_; ++hole) {
        if (!walk.next_hole(h))
            error_end("ERROR: Cannot read the header of hole " + std::to_string(hole) + " of the drill-hole data base",
                      "hole header unreadable");
        // Passed over before an interval is asked for, since the loop below reads one before it
        // looks at the chain.
        if (h.n_intervals == 0) {
            ++empty_holes_;
            continue;
        }
        double cx = h.east, cy = h.north, cz = h.elev;
        geom::WLD2LOC(p_.origin_east, p_.origin_north, p_.origin_elev, p_.rotation, cx, cy, cz);
        bool more = true;
        while (more && u < run_records_) {
            if (!walk.next_interval())
                error_end("ERROR: Cannot read interval record " + std::to_string(walk.record()) + " of hole " +
                              std::string(fortio::trim(h.name)),
                          "interval record unreadable");
            ++u;
            progress(u);
            // The link to the next interval is taken before the limits, whose continue statements
            // go straight back to the loop's condition.
            store::dh::IntervalRec& rec = walk.interval();
            // The chain ends at -1; no record precedes record 1, so a 0
            // (as some writers leave it) ends it too.
            more = rec.next >= 1;

            // The record is written with a missing output before the limits are tried, so an
            // interval they skip ends up missing instead of keeping an old result. A rock code
            // output is left as stored.
            if (init) {
                if (outlab_ != 0) values[static_cast<std::size_t>(outlab_ - 1)] = kMissing;
                rewrite();
            }
            if (limited) {
                const RecordValues rv{rec.rock, values};
                if (!limits_.category(rv) || !limits_.rock_type(rv)) continue;
            }

            const IntervalPoints ip = interval_points(walk.state(), h, rec.from, rec.to);
            double mx = ip.mid.east, my = ip.mid.north, mz = ip.mid.elev;
            geom::WLD2LOC(p_.origin_east, p_.origin_north, p_.origin_elev, p_.rotation, mx, my, mz);
            place.x = mx, place.y = my, place.z = mz;
            // Adding 1 before the cut keeps points just outside the grid out of column 1: with
            // 10-wide columns 25 gives 3.5, hence column 3, and -5 gives 0.5, hence column 0,
            // which the grid range tests refuse.
            place.column = static_cast<int>(mx / static_cast<double>(p_.col_size) + 1.0);
            place.row = static_cast<int>(my / static_cast<double>(p_.row_size) + 1.0);
            place.level = static_cast<int>(mz / static_cast<double>(p_.lev_size) + 1.0);

            pos[1] = ip.mid.east, pos[2] = ip.mid.north, pos[3] = ip.mid.elev;
            pos[4] = mx, pos[5] = my, pos[6] = mz;
            pos[7] = place.column, pos[8] = place.row, pos[9] = place.level;
            pos[10] = rec.from, pos[11] = rec.to, pos[12] = h.hole_class;
            pos[13] = h.east, pos[14] = h.north, pos[15] = h.elev;
            pos[16] = cx, pos[17] = cy, pos[18] = cz;
            pos[19] = ip.from.east, pos[20] = ip.from.north, pos[21] = ip.from.elev;
            pos[22] = ip.to.east, pos[23] = ip.to.north, pos[24] = ip.to.elev;
            for (std::size_t k = 0; k < position_codes_.size(); ++k)
                P_[k] = pos[static_cast<std::size_t>(position_codes_[k])];

            if (limited && (!limits_.window(place) || !limits_.polygon(place) || !limits_.surfaces(place) ||
                            !limits_.pit_shell(place)))
                continue;

            for (int i = 1; i <= nvars_; ++i) {
                const int lab = lab_[static_cast<std::size_t>(i - 1)];
                float& value = V_[static_cast<std::size_t>(i - 1)];
                value = lab == 0 ? rec.rock : values[static_cast<std::size_t>(lab - 1)];
                stats_.input(i).count(value);
            }
            const float result = evaluate();
            if (binding_->error()) platform::stop_run("formula evaluation failed");
            stats_.output().count(result);
            // Label values are stored unrounded, a rock code through rock_code; the statistics
            // above have seen the result before that rounding.
            if (outlab_ != 0)
                values[static_cast<std::size_t>(outlab_ - 1)] = result;
            else
                rec.rock = rock_code(result);
            rewrite();
        }
    }
    close_pass(files);
}

}  // namespace calcst
