// A schedule driven directly, without the dialog: the scheduling dialog
// loaded into the kit on the recording backend, the answer set decoded, the
// ton files opened, the cut-off matrix file read and each phase on its top
// level, as at the start of the first period.
#pragma once

#include <memory>

#include "plan_fixture.hpp"
#include "platform/resources.hpp"
#include "programs/stepplan/schedule.hpp"
#include "support/box_recorder.hpp"

namespace plan {

class EngineTest : public PlanTest {
protected:
    // Builds the schedule; false when a ton file or the cut-off file failed.
    bool start() {
        auto& k = platform::kit();
        k.reset();
        k.dialog_load(platform::kDlgSchedule);
        k.dialog_select(platform::kDlgSchedule);
        s = std::make_unique<stepplan::Schedule>(stepplan::decode_answers(set.rec));
        s->open_reports();
        if (!s->open_ton_files()) return false;
        s->GRIDLABELS();
        s->start_schedule();
        s->set_up_period();
        int err = 0;
        s->READCUTMAT(s->CURCUTFL, err);
        if (err) return false;
        for (int p = 1; p <= s->NPH; ++p) s->ADVANCEPHASE(p);
        return true;
    }
    std::string at(int grid, int column, int row) const { return cell(platform::kit(), grid, column, row); }
    stepplan::Phase& ph(int p = 1) { return s->phase(p); }
    int classmap(int p, int m, int r, int c) { return ph(p).CLASSMAP[ph(p).cl(m, c, r)]; }

    support::BoxRecorder boxes;
    std::unique_ptr<stepplan::Schedule> s;
};

}  // namespace plan
