/*
 * Decides for a run record whether it lies inside the limits chosen in the answers. The
 * constructor turns the answers into on/off switches; read_polygon, open_sources and open_pass
 * then prepare the polygon, the limiting surfaces and the rock and category sources, and must
 * precede the tests that use them. Grid tests fetch values through the shared row cache by cell
 * number, while drill-hole tests take rock and category values from the record itself. The
 * category source may borrow the channel of the rock source, so open_sources has to run before
 * open_pass.
 */
#include "programs/calcst/calcst_limits.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "programs/calcst/console.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"

namespace calcst {

namespace {

constexpr int kSurfaceType = 2, kSurfaceSub = 2;
constexpr int kRockModelType = 3, kRockModelSub = 2;
constexpr int kGradeType = 5;

}  // namespace

// Rounds first and tests the range afterwards: 2.5 gives 3, -2.5 gives -3. The range test is
// written negated because comparisons with a not-a-number are false, so such a value also ends up
// with no code.
std::optional<std::int32_t> whole_code(float value) {
    const float w = std::round(value);
    // The largest 4-byte real below 2^31.
    if (!(std::fabs(w) <= 2147483520.0f)) return std::nullopt;
    return static_cast<std::int32_t>(w);
}

// Counts, along the line through a row's centres, the crossings to the left of a centre; an odd
// count is inside. With 10-wide columns and crossings at 12 and 47 the centres 5, 15, 25, 35, 45,
// 55 count 0, 1, 1, 1, 1, 2, so columns 2 to 5 are set.
std::vector<std::uint8_t> plan_mask(const geom::Polygon& polygon, int ncol, int nrow, float col_size,
                                    float row_size) {
    // A negative count would turn into a huge unsigned size, so it is held to 0 and gives an empty
    // mask.
    const auto cols = static_cast<std::size_t>(std::max(ncol, 0));
    std::vector<std::uint8_t> mask(cols * static_cast<std::size_t>(std::max(nrow, 0)));
    std::vector<float> crossings;
    crossings.reserve(static_cast<std::size_t>(polygon.vertices()));
    std::vector<float> xs(cols);
    for (int c = 1; c <= ncol; ++c) xs[static_cast<std::size_t>(c - 1)] = (static_cast<float>(c) - 0.5f) * col_size;
    for (int r = 1; r <= nrow; ++r) {
        const float y = (static_cast<float>(r) - 0.5f) * row_size;
        crossings.clear();
        polygon.crossings(y, crossings);
        // The counter below moves forward only, which needs the crossings in ascending order.
        std::sort(crossings.begin(), crossings.end());
        std::uint8_t* row = mask.data() + static_cast<std::size_t>(r - 1) * cols;
        std::size_t left = 0;  // crossings strictly left of the centre
        for (int c = 1; c <= ncol; ++c) {
            const float x = xs[static_cast<std::size_t>(c - 1)];
            while (left < crossings.size() && crossings[left] < x) ++left;
            // The count is strict, so a crossing exactly at the centre is not yet passed.
            row[c - 1] = polygon.in_box(x, y) && left % 2 == 1 ? 1 : 0;
        }
    }
    return mask;
}

RunLimits::RunLimits(const store::Project& p, const frame::AnswerRecord& answers, DataKind kind, bool interactive,
                     RowCache& cache)
    : p_(p), a_(answers), kind_(kind), interactive_(interactive), cache_(cache) {
    const bool surface_kind = kind == DataKind::Surfaces;
    window_on_ = a_.get_int("USEMODLIMIT") == 1;
    levels_ = kind == DataKind::Models;
    ir1_ = a_.get_int("IR1"), ir2_ = a_.get_int("IR2");
    ic1_ = a_.get_int("IC1"), ic2_ = a_.get_int("IC2");
    il1_ = a_.get_int("IL1"), il2_ = a_.get_int("IL2");
    polygon_on_ = a_.get_int("USEPOLYLIMIT") == 1;
    surfaces_setup_ = a_.get_int("USESURFACELIMIT") == 1;
    // Surface runs keep surfaces_setup_ for the existence check in open_sources but leave the test
    // itself off.
    surfaces_on_ = surfaces_setup_ && !surface_kind;
    rock_on_ = a_.get_int("USEROCKLIMIT") == 1 && !surface_kind;
    pit_on_ = a_.get_int("KVRPITLIMIT") == 1 && !surface_kind && p.seam_mode != 1;
    category_on_ = a_.get_int("SUBCATEGORY") == 1 && !surface_kind;
    // Built from the switches of the tests, not from surfaces_setup_, so a surface run with just
    // that answer skips testing altogether.
    any_ = window_on_ || polygon_on_ || surfaces_on_ || rock_on_ || pit_on_ || category_on_;

    alt_label_ = a_.get_int("ALTROCKLABEL"), alt_model_ = a_.get_int("ALTROCKMODEL");
    cat_label_ = a_.get_int("SUBCATLABEL"), cat_model_ = a_.get_int("SUBCATMODEL");
    rocks_ = rock_list(a_);
    // An empty list does not turn the category limit off: with SUBCATEGORY 1 and no USESUB set,
    // listed_category finds no match and rejects the records.
    const int ncat = std::clamp(a_.get_int("NCAT"), 0, 10);
    for (int i = 1; i <= ncat; ++i)
        if (a_.get_int("USESUB", i) == 1) categories_.push_back(a_.get_int("SUBROCK", i));
}

// ---- set-up ---------------------------------------------------------------------

bool RunLimits::read_polygon() {
    if (!polygon_on_) return true;
    // An unattended run keeps these messages out of its report.
    const MessagesAside aside(!interactive_);
    std::string title;
    std::int32_t status = 0;
    std::array<float, 4> box{};
    store::RDPOLY(kPolygonChannel, fortio::rtrim(a_.get_text("POLYFILENAME")), p_.origin_east, p_.origin_north,
                  p_.rotation, title, status, box);
    if (status != store::PolygonStore::Read) {
        PRNMSG(" Error opening/processing polygon limit file");
        return false;
    }
    polygon_title_ = title;
    // Drill holes leave the mask empty, which is what makes polygon() fall back to the point test.
    if (kind_ == DataKind::Surfaces || kind_ == DataKind::Models)
        mask_ = plan_mask(store::polygon_store().polygon(), p_.NCOL, p_.NROW, p_.col_size, p_.row_size);
    return true;
}

void RunLimits::open_sources(const PassFiles& files) {
    const int recl = static_cast<int>(store::model_recl(p_.NCOL));
    if (surfaces_setup_) {
        const MessagesAside aside(!interactive_);
        auto open = [&](int channel, int pit, const char* missing) {
            if (store::DBCHECK(channel, kSurfaceType, kSurfaceSub, pit, 0) != 0) {
                PRNMSG(missing);
                platform::stop_run("limiting surface missing");
            }
            MODOPEN(channel, kSurfaceType, kSurfaceSub, pit, 0, recl);
        };
        open(kUpperChannel, a_.get_int("TOPSURFACE"), " The upper topo surface specifed does not exist...");
        open(kLowerChannel, a_.get_int("BOTTOMSURFACE"), " The lower topo surface specifed does not exist...");
        // Surfaces are not tested against the limiting surfaces: checked,
        // they are not held, so an input or output may be one of them.
        if (kind_ == DataKind::Surfaces) {
            fortio::channels().close(kUpperChannel);
            fortio::channels().close(kLowerChannel);
        }
    }
    // Drill holes take the rock limit's value from the record, so they need the rock source just
    // for the pit test; models read it for both tests through one channel.
    if (pit_on_ || (rock_on_ && kind_ == DataKind::Models))
        rock_channel_ = source_channel(files, alt_label_, alt_model_, kRockChannel);
}

std::vector<int> RunLimits::seam_passes() const {
    const int n = std::clamp(a_.get_int("NUMROK"), 0, 100);
    if (n == 0) {
        PRNMSG("ERROR: You have not chosen any seams to manipulate");
        platform::stop_run("no seam chosen");
    }
    std::vector<int> codes;
    for (int k = 1; k <= n; ++k) codes.push_back(a_.get_int("IROK", k));
    return codes;
}

void RunLimits::open_pass(const PassFiles& files) {
    // Held for the whole run: a second opening would be refused as a file
    // already open.
    if (!category_on_ || category_channel_ != 0) return;
    category_channel_ = source_channel(files, cat_label_, cat_model_, kCategoryChannel);
}

// The channel a source (the rock model for label 0, else grade label
// `label` of model type `model`) is read through: an input's or the
// output's when it is that file, the rock source's when the category is the
// same file, else its own channel `own`, on which it is checked and opened.
int RunLimits::source_channel(const PassFiles& files, int label, int model, int own) {
    // The rock model is one file whatever model type names it.
    auto same = [&](int l, int m) { return l == label && (label == 0 || m == model); };
    if (kind_ == DataKind::Models) {
        for (int i = 0; i < files.nvars; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (same(files.label[k], files.icode[k])) return files.channel[k];
        }
        if (files.out_channel != 0 && same(files.outlab, files.outicode)) return files.out_channel;
        // If the rock source itself borrowed a file's channel, the searches above have already
        // matched that file, so its own channel is the one case left.
        if (own == kCategoryChannel && rock_channel_ == kRockChannel && same(alt_label_, alt_model_))
            return kRockChannel;
    }
    const int type = label == 0 ? kRockModelType : kGradeType;
    const int sub = label == 0 ? kRockModelSub : model;
    if (store::DBCHECK(own, type, sub, label, 0) != 0)
        platform::stop_run(own == kRockChannel ? "rock source missing" : "category source missing");
    MODOPEN(own, type, sub, label, 0, static_cast<int>(store::model_recl(p_.NCOL)));
    return own;
}

// ---- tests -----------------------------------------------------------------------

// Drill holes: the mid point.
bool RunLimits::polygon_point(const RecordPlace& r) const {
    return store::INPOLY(static_cast<float>(r.x), static_cast<float>(r.y));
}

bool RunLimits::between_surfaces(const RecordPlace& r) {
    if (r.row < 1 || r.row > p_.NROW || r.column < 1 || r.column > p_.NCOL) return false;
    // Surfaces have one level, so the level is left out: with 100 columns, row 3 and column 7 give
    // cell 207.
    const std::int64_t cell = static_cast<std::int64_t>(r.row - 1) * p_.NCOL + r.column;
    float upper = 0, lower = 0;
    cache_.ReadGrid(RowCache::kUpperSlot, upper, cell, kUpperChannel);
    cache_.ReadGrid(RowCache::kLowerSlot, lower, cell, kLowerChannel);
    // The lower bound is inclusive and the upper exclusive: between 100 and 120, a point at 100 is
    // in and one at 120 is out.
    return static_cast<double>(lower) <= r.z && r.z < static_cast<double>(upper);
}

bool RunLimits::listed_rock(float value) {
    const std::optional<std::int32_t> code = whole_code(value);
    if (!code) {
        ++rejected_;
        return false;
    }
    std::int32_t position = 0;
    return !ROCKCHK(*code, 1, rocks_.count, rejected_, accepted_, rocks_.codes, position);
}

bool RunLimits::listed_category(float value) const {
    const std::optional<std::int32_t> code = whole_code(value);
    return code && std::find(categories_.begin(), categories_.end(), *code) != categories_.end();
}

bool RunLimits::rock_listed(const RecordPlace& r) {
    float v = 0;
    cache_.ReadGrid(RowCache::kRockSlot, v, r.cell, rock_channel_);
    return listed_rock(v);
}

bool RunLimits::in_pit(const RecordPlace& r) {
    std::int64_t cell = r.cell;
    if (kind_ == DataKind::Samples || kind_ == DataKind::Composites) {
        if (r.column < 1 || r.column > p_.NCOL || r.row < 1 || r.row > p_.NROW || r.level < 1 || r.level > p_.NLEV)
            return false;
        // Drill holes carry cell 0, so the number is built from the position: with 100 columns and
        // 50 rows, level 2, row 3, column 7 give 100 x (50 + 2) + 7 = 5207.
        cell = static_cast<std::int64_t>(p_.NCOL) * ((static_cast<std::int64_t>(r.level) - 1) * p_.NROW + r.row - 1) +
               r.column;
    }
    float v = 0;
    cache_.ReadGrid(RowCache::kRockSlot, v, cell, rock_channel_);
    // A block is inside the pit when its value is not above 0; written negated, this also admits a
    // not-a-number.
    return !(v > 0.0f);
}

bool RunLimits::category_listed(const RecordPlace& r) {
    float v = 0;
    cache_.ReadGrid(RowCache::kCategorySlot, v, r.cell, category_channel_);
    return listed_category(v);
}

float RunLimits::value_of(const RecordValues& r, int label) {
    if (label == 0) return r.rock;
    // Labels start at 1, so label 4 is entry 3; the label must lie within the record, which
    // check_drill_labels tests before the walk.
    return r.labels[static_cast<std::size_t>(label - 1)];
}

bool RunLimits::category(const RecordValues& r) const {
    if (!category_on_) return true;
    return listed_category(value_of(r, cat_label_));
}

bool RunLimits::rock_type(const RecordValues& r) {
    if (!rock_on_) return true;
    return listed_rock(value_of(r, alt_label_));
}

}  // namespace calcst
