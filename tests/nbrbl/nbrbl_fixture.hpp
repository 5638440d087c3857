// Project folders, answer sets and stream readers for the block presort
// tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/presort_builder.hpp"

namespace nbrbl_test {

// A grade project of ncol x nrow x nlev blocks of 20 x 20 x 10 at the
// origin, composite labels AU, CU, ROCK, grade labels AU, CU.
store::Project block_project(int ncol = 5, int nrow = 4, int nlev = 3);

// The answers of the basic run: nearest 5 points within 50, composites of
// label 1, the single block (3, 2, 2).
nbrbl::Answers base_answers();

// NBRBL.ANS with one record holding `a`.
void write_answers(const nbrbl::Answers& a);

using support::read_stream;
// The stored integers of a stream up to and including -2, with each
// record's framing checked.
std::vector<std::int32_t> stored_stream(const std::string& name);

// A logical stream cut into levels: per level its number and one entry per
// block in row-major order, {-1} for a block not searched, else the count
// followed by the point numbers. `ended` when -2 closed it.
struct Level {
    std::int32_t level = 0;
    std::vector<std::vector<std::int32_t>> blocks;
};
struct ParsedStream {
    std::vector<Level> levels;
    bool ended = false;
};
ParsedStream parse_stream(const std::vector<std::int32_t>& values, int blocks_per_level);

// One run inside the test process, with boxes recorded.
struct InProcess {
    int rc = -1;
    std::vector<std::string> errors, infos;
    std::vector<std::string> transcript;
};
// `script` may queue button presses and answers before the run.
InProcess run_nbrbl(const std::vector<std::string>& args = {}, const nbrbl::Options& opt = {},
                    const std::function<void(platform::ScriptedBackend&)>& script = {});

}  // namespace nbrbl_test
