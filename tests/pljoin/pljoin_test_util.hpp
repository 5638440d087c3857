// Helpers of the merge tests: what a step writes into the merged plot.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "programs/pljoin/merge_state.hpp"
#include "support/project_builder.hpp"

namespace pljointest {

using Lines = std::vector<std::string>;

// Runs `draw` with the merged plot open on the run's channel and returns
// the lines it wrote.
template <class F>
Lines written(pljoin::MergeRun& r, F draw) {
    std::filesystem::remove("MERGED.PLT");
    r.plot.PLTOPEN(r.out, "MERGED.PLT");
    draw();
    fortio::channels().close(r.out);
    return support::read_lines("MERGED.PLT");
}

// A window that any point widens.
inline pljoin::Window empty_window() { return {1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f}; }

}  // namespace pljointest
