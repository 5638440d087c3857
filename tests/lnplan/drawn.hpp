// What a drawing routine writes into a fresh plot file, one line per
// command: the code and its operands, blank-separated ("3 0.,5.25").
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "support/plot_commands.hpp"
#include "support/project_builder.hpp"

namespace lnplan_test {

inline constexpr int kPlot = 3;

template <class Draw>
std::vector<std::string> drawn(Draw draw) {
    plot::Plot p;
    // A name of this process's own: a test that draws outside a project
    // folder shares the test folder with the others running beside it.
    const std::string file = "T" + std::to_string(::getpid()) + ".PLT";
    std::filesystem::remove(file);
    p.PLTOPEN(kPlot, file);
    draw(p);
    fortio::channels().close(kPlot);
    const auto cmds = support::plot_commands(support::read_lines(file));
    std::filesystem::remove(file);
    std::vector<std::string> out;
    for (const auto& c : cmds) {
        std::string s = std::to_string(c.code);
        for (const auto& o : c.ops) s += " " + o;
        out.push_back(s);
    }
    return out;
}

}  // namespace lnplan_test
