// HZVU in generated project folders: a hill of 12 x 10 nodes drawn in
// perspective and in parallel projection against golden files, every drawn
// vertex checked against a projection of its node computed here, the
// traversal, the window and missing values, and the ends of runs that do
// not complete.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "projection/view.hpp"
#include "plot/titblock.hpp"
#include "programs/hzvu/hzvu_answers.hpp"
#include "programs/hzvu/hzvu_run.hpp"
#include "render.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

TEST(HzvuSectors, BandsOfTheRelativeAzimuth) {
    struct Case {
        float azimuth;
        int sector;
        bool rows_first, rows_ascending, columns_ascending;
    } const cases[] = {
        {0, 1, true, true, true},      {45, 1, true, true, true},     {45.5f, 2, false, false, true},
        {135, 2, false, false, true},  {136, 3, true, false, false},  {225, 3, true, false, false},
        {226, 4, false, true, false},  {315, 4, false, true, false},  {316, 1, true, true, true},
        {-10, 1, true, true, true},    {360, 1, true, true, true},    {400, 1, true, true, true},
    };
    for (const Case& c : cases) {
        const hzvu::Sector s = hzvu::view_sector(c.azimuth);
        EXPECT_EQ(s.number, c.sector) << c.azimuth;
        EXPECT_EQ(s.rows_first, c.rows_first) << c.azimuth;
        EXPECT_EQ(s.rows_ascending, c.rows_ascending) << c.azimuth;
        EXPECT_EQ(s.columns_ascending, c.columns_ascending) << c.azimuth;
    }
    // Azimuth 10 in a project turned by 30: 340, rows first, both ascending.
    const projection::View v = projection::make_view(30, 10, 30, 0, 2, 12, 10, 10, 10);
    EXPECT_EQ(v.azimuth_deg, 340.0f);
    EXPECT_EQ(hzvu::view_sector(v.azimuth_deg).number, 1);
}

// ---- whole runs -------------------------------------------------------

constexpr int kCols = 12, kRows = 10;
constexpr float kBlock = 10;

// The hill: 100 at the edges rising to 160 near (6.5, 5.5).
float hill(int c, int r) {
    const float dx = static_cast<float>(c) - 6.5f, dy = static_cast<float>(r) - 5.5f;
    return 100.0f + 60.0f * std::exp(-(dx * dx + dy * dy) / 8.0f);
}

// A drawn point of the plot file and the pen it was drawn in.
struct Move {
    int code;
    double x, y;
    int pen;
};

// The moves of the mesh (pens 21 and above, or 1) and of the skirt (pen 3),
// up to the frame.
struct Drawing {
    std::vector<Move> mesh, skirt;
};

Drawing read_drawing(const std::string& file) {
    Drawing d;
    int pen = 0;
    for (const support::PlotCommand& c : support::plot_commands(support::read_lines(file))) {
        if (c.code == 10) break;
        if (c.code == 6) pen = std::stoi(c.ops.at(0));
        if (c.code < 1 || c.code > 3) continue;
        const std::string& xy = c.ops.at(0);
        const std::size_t comma = xy.find(',');
        const Move m{c.code, std::stod(xy.substr(0, comma)), std::stod(xy.substr(comma + 1)), pen};
        (pen == 3 ? d.skirt : d.mesh).push_back(m);
    }
    return d;
}

// The node nearest a drawn point by a projection, in 8-byte arithmetic, of
// the window's values centred on their mean and exaggerated as the run
// does; the distance relative to the picture's size.
struct Node {
    int c = 0, r = 0;
    double error = 1e30;
};
struct Projector {
    int nc = 0, nr = 0;
    std::vector<double> px, py;  // per node, row by row
    double size = 0;

    Projector(const hzvu::Answers& a, const std::function<float(int, int)>& height, float rotation) {
        nc = a.IC2 - a.IC1 + 1, nr = a.IR2 - a.IR1 + 1;
        const double rad = 3.14159265358979 / 180.0;
        const double rel = a.AZIM - rotation < 0 ? a.AZIM - rotation + 360.0 : a.AZIM - rotation;
        const double sa = std::sin(rel * rad), ca = std::cos(rel * rad);
        const double st = std::sin(a.DIP * rad), ct = std::cos(a.DIP * rad);
        const double d = a.EYEDIST > 0 ? a.EYEDIST : nr * kBlock + nc * kBlock;
        auto value = [&](int c, int r) { return static_cast<double>(height(c + a.IC1 - 1, r + a.IR1 - 1)); };
        double sum = 0, lo = 1e30, hi = -1e30;
        for (int r = 1; r <= nr; ++r)
            for (int c = 1; c <= nc; ++c) {
                const double v = value(c, r);
                if (v == static_cast<double>(store::kMissing)) continue;
                sum += v, lo = std::min(lo, v), hi = std::max(hi, v);
            }
        const double mean = sum / (nc * nr);
        const double exag = a.VEXAG > 0 ? a.VEXAG : (nc * kBlock + nr * kBlock) * 0.5 / (hi - lo);
        const double cx = kCols * kBlock * 0.5 + kBlock * 0.5, cy = kRows * kBlock * 0.5 + kBlock * 0.5;
        for (int r = 1; r <= nr; ++r)
            for (int c = 1; c <= nc; ++c) {
                const double x = (c - 1) * kBlock - cx, y = (r - 1) * kBlock - cy, z = (value(c, r) - mean) * exag;
                double xp = x * ca - y * sa;
                const double h = x * sa + y * ca;
                double yp = h * st + z * ct;
                const double depth = d + h * ct - z * st;
                if (a.IPROJ != 1) xp = xp * 3000.0 / (depth + 3.0), yp = yp * 3000.0 / (depth + 3.0);
                px.push_back(xp), py.push_back(yp);
                size = std::max({size, std::abs(xp), std::abs(yp)});
            }
    }
    Node nearest(const Move& m) const {
        Node best;
        for (int r = 1; r <= nr; ++r)
            for (int c = 1; c <= nc; ++c) {
                const std::size_t k = static_cast<std::size_t>((r - 1) * nc + c - 1);
                const double e = std::hypot(m.x - px[k], m.y - py[k]) / size;
                if (e < best.error) best = {c, r, e};
            }
        return best;
    }
};

struct Segment {
    Node a, b;
    Move pa, pb;
};

// Every drawn vertex is the projection of a node, and every segment joins
// two neighbouring nodes; the segments in drawing order.
std::vector<Segment> check_vertices(const std::vector<Move>& mesh, const Projector& p) {
    std::vector<Segment> segments;
    Node last;
    Move last_move{};
    for (const Move& m : mesh) {
        const Node n = p.nearest(m);
        EXPECT_LT(n.error, 1e-3) << m.x << ", " << m.y;
        if (m.code != 3) {
            EXPECT_EQ(std::abs(n.c - last.c) + std::abs(n.r - last.r), 1)
                << "(" << last.c << ", " << last.r << ") to (" << n.c << ", " << n.r << ")";
            segments.push_back({last, n, last_move, m});
        }
        last = n, last_move = m;
    }
    return segments;
}

class HzvuRun : public ::testing::Test {
public:
    void SetUp() override { make(2); }

    void make(int itype, float rotation = 0) {
        folder_.reset();
        rotation_ = rotation;
        height_ = hill;
        store::Project p = support::grid_project(kCols, kRows, 1, kBlock, kBlock, 10);
        p.ITYPE = itype;
        p.rotation = rotation;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        surface(hill);
        support::write_titblock({support::sample_titblock()});
        a_ = hzvu::Answers{};
        a_.ANSNAME = fortio::pad("Hill in perspective &COPY&", 64);
        a_.MODTYPE = 1, a_.LEVEL = 1, a_.IPROJ = 2;
        a_.AZIM = 30, a_.DIP = 30, a_.VEXAG = 0, a_.EYEDIST = 0, a_.PENINT = 10, a_.IHIDE = 1;
        a_.IC1 = 1, a_.IC2 = kCols, a_.IR1 = 1, a_.IR2 = kRows;
        a_.SRFLABEL = 0;
        write_answers();
    }
    void surface(std::function<float(int, int)> h) {
        height_ = std::move(h);
        support::write_surface("T200", kCols, kRows, [this](int c, int r) { return height_(c, r); });
    }
    void write_answers() {
        frame::AnswerRecord r(hzvu::hzvu_answers());
        hzvu::encode_answers(a_, r);
        support::write_answer_set("HZVU.ANS", {r});
    }
    // A run of the answer set as it stands.
    static int run_as_is(const hzvu::Options& opt = {}) {
        return support::run_main("hzvu", {"FL=HZVU.FLG"},
                                 [&](int argc, char** argv) { return hzvu::HZVU(argc, argv, opt); });
    }
    int run(const hzvu::Options& opt = {}) {
        write_answers();
        return run_as_is(opt);
    }
    Projector projector() const { return Projector(a_, height_, rotation_); }
    std::vector<Segment> segments() const { return check_vertices(read_drawing("HZVU.PLT").mesh, projector()); }

    float rotation_ = 0;
    std::function<float(int, int)> height_ = hill;
    std::unique_ptr<support::ProjectFolder> folder_;
    hzvu::Answers a_;
};

constexpr std::size_t kAllSegments = kRows * (kCols - 1) + kCols * (kRows - 1);

TEST_F(HzvuRun, HillInPerspectiveAndParallelAgainstGoldenFiles) {
    struct Case {
        const char* name;
        int iproj;
    } const cases[] = {{"central", 2}, {"parallel", 1}};
    for (const Case& c : cases) {
        make(2);
        a_.IPROJ = c.iproj;
        support::BoxRecorder boxes;
        ASSERT_EQ(run(), 0) << c.name;
        EXPECT_TRUE(boxes.errors().empty()) << c.name;
        support::expect_golden("HZVU.PLT", "hzvu", std::string("HZVU_") + c.name + ".PLT");
        support::expect_golden("HZVU.SCL", "hzvu", std::string("HZVU_") + c.name + ".SCL");
        EXPECT_EQ(slurp("HZVU.FLG"), " HZVU.PLT\r\n") << c.name;
        EXPECT_EQ(slurp("COPY.PLT"), slurp("HZVU.PLT")) << c.name;
        EXPECT_EQ(slurp("COPY.SCL"), slurp("HZVU.SCL")) << c.name;

        // The corner record of zeros, the mesh and skirt, the frame, then
        // the end of the drawing and of the file.
        const std::vector<std::string> lines = support::read_lines("HZVU.PLT");
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "39");
        EXPECT_EQ(lines[1], "0.,0.,0.,0.,0.,0.");
        EXPECT_EQ(lines[lines.size() - 2], "40");
        EXPECT_EQ(lines.back(), "9");

        const Drawing d = read_drawing("HZVU.PLT");
        const Projector p = projector();
        const std::vector<Segment> drawn = check_vertices(d.mesh, p);
        // Seen from the south-south-west and above, the back of the hill is
        // hidden.
        EXPECT_LT(drawn.size(), kAllSegments) << c.name;
        EXPECT_GT(drawn.size(), kAllSegments / 2) << c.name;

        // The first pass takes the rows from the nearest: every vertex it
        // draws lies above the upper outline of the rows drawn before it,
        // where that outline reaches.
        std::vector<Segment> before, this_row;
        int row = 0;
        for (const Segment& s : drawn) {
            if (s.a.r != s.b.r) break;  // the columns pass
            if (s.a.r != row) {
                before.insert(before.end(), this_row.begin(), this_row.end());
                this_row.clear();
                row = s.a.r;
            }
            for (const Move& v : {s.pa, s.pb})
                for (const Segment& o : before) {
                    const double x0 = std::min(o.pa.x, o.pb.x), x1 = std::max(o.pa.x, o.pb.x);
                    if (v.x < x0 || v.x > x1 || x1 == x0) continue;
                    const double y = o.pa.y + (v.x - o.pa.x) / (o.pb.x - o.pa.x) * (o.pb.y - o.pa.y);
                    EXPECT_GT(v.y, y - 1e-6 * p.size) << c.name << ": row " << row << " at " << v.x;
                }
            this_row.push_back(s);
        }
        EXPECT_EQ(row, kRows) << c.name;

        // The skirt: a line of 4 and one of 3 points in pen 3.
        ASSERT_EQ(d.skirt.size(), 7u) << c.name;
        EXPECT_EQ(d.skirt[0].code, 3);
        EXPECT_EQ(d.skirt[4].code, 3);

        // The picture, to look at.
        plt2png::ScaleFile scl;
        std::string error;
        ASSERT_TRUE(plt2png::parse_scale(slurp("HZVU.SCL"), scl, error)) << error;
        plt2png::Options opt;
        opt.dpi = 100;
        std::vector<plt2png::Image> pics;
        ASSERT_TRUE(plt2png::render(slurp("HZVU.PLT"), plt2png::geometry(scl, opt), opt, pics, error)) << error;
        ASSERT_EQ(pics.size(), 1u);
        const std::string png = std::string("HZVU_") + c.name + ".png";
        ASSERT_TRUE(plt2png::write_png(png, pics[0], error)) << error;
        if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
            fs::copy_file(png, std::string(keep) + "/" + png, fs::copy_options::overwrite_existing);
    }
}

// The status dialog as a box in the middle of the run finds it.
TEST_F(HzvuRun, TurnedProjectAndProgress) {
    // Azimuth 10 in a project turned by 30 looks at 340: the rows first,
    // from row 1, each from column 1.
    make(2, 30);
    a_.AZIM = 10;
    // An unreadable title block: its box comes after both passes.
    std::ofstream(std::string(plot::kTitBlockFile)) << "short";
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    boxes.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return 1;
    });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(seen.text, " Hidden Line Removal");
    EXPECT_EQ(seen.lo, 0);
    EXPECT_EQ(seen.hi, 3);
    EXPECT_EQ(seen.pos, 3);
    const std::vector<Segment> drawn = segments();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().a.r, 1);
    EXPECT_EQ(drawn.front().a.c, 1);
    EXPECT_EQ(drawn.front().b.c, 2);
}

TEST_F(HzvuRun, WithoutHiddenLineRemovalEverySegmentIsDrawn) {
    a_.IHIDE = 0;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(segments().size(), kAllSegments);

    // A node without value breaks the lines through it in both directions.
    surface([](int c, int r) { return c == 5 && r == 4 ? store::kMissing : hill(c, r); });
    ASSERT_EQ(run(), 0);
    const std::vector<Segment> broken = segments();
    EXPECT_EQ(broken.size(), kAllSegments - 4);
    for (const Segment& s : broken) {
        EXPECT_FALSE(s.a.c == 5 && s.a.r == 4);
        EXPECT_FALSE(s.b.c == 5 && s.b.r == 4);
    }
}

TEST_F(HzvuRun, WindowOfOneColumn) {
    a_.IC1 = a_.IC2 = 5;
    a_.IHIDE = 0;
    ASSERT_EQ(run(), 0);
    // The rows pass: a pen-up move a row; the columns pass: one line.
    std::vector<int> codes;
    for (const Move& m : read_drawing("HZVU.PLT").mesh) codes.push_back(m.code);
    std::vector<int> want(kRows, 3);
    want.push_back(3);
    want.push_back(1);
    want.insert(want.end(), kRows - 2, 2);
    EXPECT_EQ(codes, want);
}

TEST_F(HzvuRun, OnlyTheLeadingPartOfTheRecordIsRead) {
    // Record 1 points at record 2, of which the file holds 208 bytes.
    frame::AnswerRecord head(hzvu::hzvu_answers()), current(hzvu::hzvu_answers());
    hzvu::encode_answers(a_, current);
    head.set_pointer(2);
    {
        std::ofstream out("HZVU.ANS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.bytes().data()),
                  static_cast<std::streamsize>(head.bytes().size()));
        out.write(reinterpret_cast<const char*>(current.bytes().data()), hzvu::kAnswersRead);
    }
    ASSERT_EQ(run_as_is(), 0);
    EXPECT_EQ(slurp("HZVU.FLG"), " HZVU.PLT\r\n");
    EXPECT_TRUE(fs::exists("COPY.PLT"));
}

TEST_F(HzvuRun, RefusedRuns) {
    // Each case changes the fixture after make(2).
    auto answers = [](std::function<void(hzvu::Answers&)> f) {
        return [f](HzvuRun& t) {
            f(t.a_);
            t.write_answers();
        };
    };
    const std::string window = "ERROR: The window of HZVU.ANS (";
    const std::string grid = ") is not within the grid of 12 columns and 10 rows";
    struct Case {
        const char* what;
        std::function<void(HzvuRun&)> change;
        std::string message;  // empty: the file check's own box
    } const cases[] = {
        {"grade thickness project", [](HzvuRun& t) { t.make(8); },
         "ERROR: Itype must be Surface,Rock,Grace, or KVR"},
        {"indicator project", [](HzvuRun& t) { t.make(11); }, "ERROR: Itype must be Surface,Rock,Grace, or KVR"},
        {"answer set missing", [](HzvuRun&) { fs::remove("HZVU.ANS"); }, "ERROR: The file HZVU.ANS does not exist"},
        {"answer set shorter than its record", [](HzvuRun&) { fs::resize_file("HZVU.ANS", 200); },
         "ERROR: Answer record 1 does not exist in HZVU.ANS"},
        {"pointer naming no record",
         [](HzvuRun& t) {
             frame::AnswerRecord r(hzvu::hzvu_answers());
             hzvu::encode_answers(t.a_, r);
             support::write_answer_set("HZVU.ANS", {r}, 3);
         },
         "ERROR: Answer record 3 does not exist in HZVU.ANS"},
        {"first column 0", answers([](hzvu::Answers& a) { a.IC1 = 0; }),
         window + "columns 0 to 12, rows 1 to 10" + grid},
        {"last column beyond the grid", answers([](hzvu::Answers& a) { a.IC2 = 13; }),
         window + "columns 1 to 13, rows 1 to 10" + grid},
        {"rows the wrong way", answers([](hzvu::Answers& a) { a.IR1 = 6, a.IR2 = 5; }),
         window + "columns 1 to 12, rows 6 to 5" + grid},
        {"level beyond the file", answers([](hzvu::Answers& a) { a.LEVEL = 2; }), "Error reading file T200"},
        {"surface kind 5", answers([](hzvu::Answers& a) { a.MODTYPE = 5; }), "ERROR reading input grid"},
        {"grid missing", answers([](hzvu::Answers& a) { a.SRFLABEL = 4; }), ""},
        {"constant grid", [](HzvuRun& t) { t.surface([](int, int) { return 7.0f; }); },
         "ERROR: All Grid Values are the same!"},
        {"title block missing", [](HzvuRun&) { fs::remove("TITBLOCK.ANS"); }, "Plot Frame Answerfile does not exist"},
    };
    for (const Case& c : cases) {
        make(2);
        c.change(*this);
        std::ofstream("HZVU.PLT") << "old plot\r\n";
        std::ofstream("HZVU.SCL") << "old scale\r\n";
        support::BoxRecorder boxes;
        EXPECT_EQ(run_as_is(), 1) << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.errors()[0], c.message) << c.what;
        }
        EXPECT_FALSE(fs::exists("HZVU.FLG")) << c.what;
        // Every input is checked before the old plot goes.
        EXPECT_EQ(slurp("HZVU.PLT"), "old plot\r\n") << c.what;
        EXPECT_EQ(slurp("HZVU.SCL"), "old scale\r\n") << c.what;
    }
}

TEST_F(HzvuRun, HorizonOverflowEndsWithoutFrame) {
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    boxes.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return 1;
    });
    hzvu::Options opt;
    opt.horizon_limit = 13;
    EXPECT_EQ(run(opt), 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Too many Horizon Points"});
    EXPECT_EQ(seen.text, " Scan Rows");
    EXPECT_EQ(seen.pos, 1);
    EXPECT_EQ(slurp("HZVU.SCL"), "");
    EXPECT_FALSE(fs::exists("HZVU.FLG"));
    for (const std::string& l : support::read_lines("HZVU.PLT")) {
        EXPECT_NE(l, "10");
        EXPECT_NE(l, "9");
    }
}

TEST_F(HzvuRun, RunsWithoutATerminal) {
    std::ofstream("run.log") << "earlier run\r\n";
    const auto r =
        support::run_process(support::bin("hzvu"), {"TF=T.TPL", "BO=run.log", "FL=F.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("F.FLG"), " HZVU.PLT\r\n");
    EXPECT_EQ(slurp("run.log"), "earlier run\r\n");
    EXPECT_NE(slurp("HZVU.SCL"), "");
}

}  // namespace
