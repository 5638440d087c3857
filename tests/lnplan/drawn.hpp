// What a drawing routine writes into a fresh plot file, one line per
// command: the code and its operands, blank-separated ("3 0.,5.25").
#pragma once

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
    std::filesystem::remove("T.PLT");
    p.PLTOPEN(kPlot, "T.PLT");
    draw(p);
    fortio::channels().close(kPlot);
    std::vector<std::string> out;
    for (const auto& c : support::plot_commands(support::read_lines("T.PLT"))) {
        std::string s = std::to_string(c.code);
        for (const auto& o : c.ops) s += " " + o;
        out.push_back(s);
    }
    return out;
}

}  // namespace lnplan_test
