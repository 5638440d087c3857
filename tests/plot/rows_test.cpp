// Parts of a plot drawn on workers: the file and the extent do not depend
// on the number of threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fortio/channels.hpp"
#include "frame/workers.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "plot/rows.hpp"
#include "plot_test_util.hpp"
#include "support/scratch_dir.hpp"

namespace {

struct Drawn {
    std::string text;
    plot::Extent extent;
    std::string error;
};

// 60 rows of moves and labels, each row's count and place its own; row 17
// is refused on a worker (it is drawn again on the plot itself, a pen more)
// and row `fail` stops the run after its first record.
Drawn draw_rows(int threads, int fail = -1) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "R.PLT");
    p.PLTSIZE(2, 1.5f);
    p.PLTMOVE(2, 3, -1.0f, -1.0f);
    Drawn d;
    try {
        frame::WorkerPool pool(threads);
        std::vector<int> prepared(static_cast<std::size_t>(pool.slots()));
        plot::draw_on_workers(
            pool, p, 2, 60,
            [&](std::int64_t i, int slot) {
                prepared[static_cast<std::size_t>(slot)] = static_cast<int>(i) * 3;
                return true;
            },
            [&](plot::Plot& q, std::int64_t i, int slot) {
                if (i == 17 && &q != &p) return false;
                if (i == 17) q.PLTPEN(2, 9);
                const int base = prepared[static_cast<std::size_t>(slot)];
                q.PLTMOVE(2, 3, static_cast<float>(base), 0.25f * static_cast<float>(i));
                if (i == fail) platform::stop_run("row failed");
                for (int k = 0; k < static_cast<int>(i % 7); ++k)
                    q.pltnum(2, static_cast<float>(base + k), static_cast<float>(i), 90.0f, 2, 0.125f * static_cast<float>(k));
                return true;
            });
    } catch (const platform::ProgramStop& e) {
        d.error = e.reason;
    }
    p.PLTEND(2);
    fortio::channels().close(2);
    d.text = plottest::slurp("R.PLT");
    d.extent = p.extent;
    return d;
}

TEST(DrawOnWorkers, TheFileAndExtentDoNotDependOnTheThreads) {
    const Drawn one = draw_rows(1);
    EXPECT_NE(one.text.find("\r\n6\r\n9\r\n3\r\n51.,4.25\r\n"), std::string::npos);  // row 17, drawn on the plot
    EXPECT_EQ(one.extent.xmin, -1.0f);
    EXPECT_GT(one.extent.xmax, 177.0f);  // row 59's last label
    for (int threads : {2, 5, 12}) {
        const Drawn many = draw_rows(threads);
        EXPECT_EQ(many.text, one.text) << threads;
        EXPECT_EQ(many.extent.xmin, one.extent.xmin);
        EXPECT_EQ(many.extent.xmax, one.extent.xmax);
        EXPECT_EQ(many.extent.ymin, one.extent.ymin);
        EXPECT_EQ(many.extent.ymax, one.extent.ymax);
    }
}

// The records a part made before its error are written, those of later
// parts are not.
TEST(DrawOnWorkers, AnErrorComesAfterTheRecordsMadeBeforeIt) {
    const Drawn one = draw_rows(1, 30);
    EXPECT_EQ(one.error, "row failed");
    EXPECT_NE(one.text.find("3\r\n90.,7.5\r\n9\r\n"), std::string::npos);  // row 30's move, then the end
    EXPECT_EQ(one.text.find("93.,7.75"), std::string::npos);
    for (int threads : {3, 8}) EXPECT_EQ(draw_rows(threads, 30).text, one.text) << threads;
}

}  // namespace
