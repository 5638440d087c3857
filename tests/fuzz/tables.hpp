// The answer tables of the suite's programs, for the targets and seeds of
// answer sets and batch templates.
#pragma once

#include <array>

#include "frame/answers.hpp"
#include "programs/aramrk/aramrk_run.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/holmrk/holmrk_run.hpp"
#include "programs/ltlist/ltlist_run.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "programs/talycd/talycd_answers.hpp"
#include "programs/thkkr/thkkr_run.hpp"
#include "programs/tincut/tincut_answers.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "reserves/pit_design.hpp"
#include "trigrid/answers.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/plot_answers.hpp"

namespace fuzz {

// The order is part of the input format: targets and seeds name a table by its position, so
// inserting one in the middle changes what existing inputs pick. The size must grow with the list.
// Too many entries do not compile, while too few leave null pointers at the end that table_of()
// would follow.
inline std::array<const frame::AnswerTable*, 20> program_tables() {
    return {&nbrbl::answer_table(),   &variogram::gamvr_answers(), &estb::estb_answers(),
            &nbrpts::answer_table(),  &xvald::answer_table(),      &nbrgd::nbrgd_answers(),
            &talycd::talycd_answers(), &txdump::txdump_answers(),   &shlton::shlton_answers(),
            &ltlist::ltlist_answers(), &holmrk::holmrk_answers(),   &variogram::gamdrw_answers(),
            &variogram::gamprt_answers(), &reserves::pit_design_answers(), &txlod::txlod_answers(),
            &trigrid::delgrd_answers(), &prvcod::prvcod_answers(),  &thkkr::thkkr_answers(),
            &tincut::tincut_answers(), &aramrk::aramrk_answers()};
}
// The table an input's byte picks.
inline const frame::AnswerTable& table_of(unsigned pick) {
    // The array is a local copy, but it holds pointers, so the reference returned is to the table
    // itself.
    const auto t = program_tables();
    // The remainder makes any byte valid: 45 leaves 5, the table of nbrgd.
    return *t[pick % t.size()];
}

}  // namespace fuzz
