// Opens the text file layout wizard on the terminal for the file named
// first, with the layout kind and first data line given next, and prints
// the record afterwards: "kind K first F flags T C S ; O merge M other X
// ends E1 E2 ..." (the nonzero ends).
#include <cstdio>
#include <string>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "textio/wizard/wizard.hpp"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: textwiz_drive FILE KIND FIRSTLINE\n");
        return 2;
    }
    auto& k = platform::kit();
    k.set_backend(platform::make_terminal_backend());
    k.window_open(0, 0, 300, 190, 0);
    textio::TEXTLAYOUT rec;
    textio::set_path(rec, argv[1]);
    rec.kind = std::stoi(argv[2]);
    rec.first_line = std::stoi(argv[3]);
    textio::TEXTWIZ(rec, "Text File Layout");
    std::string ends;
    for (auto e : rec.ends)
        if (e != 0) ends += " " + std::to_string(e);
    char line[1200];
    std::snprintf(line, sizeof line, "RECORD kind %d first %d flags %d %d %d %d %d merge %d other %c ends%s\n",
                  rec.kind, rec.first_line, rec.tab, rec.comma, rec.space, rec.semicolon, rec.other, rec.merge,
                  rec.other_char, ends.c_str());
    std::fputs(line, stdout);
    if (argc > 4)
        if (std::FILE* f = std::fopen(argv[4], "w")) {
            std::fputs(line, f);
            std::fclose(f);
        }
    return 0;
}
