// Temporary stand-in until the GUI-kit replacement lands.
#include <cstdio>
#include <string>

#include "frame/boxes.hpp"

namespace frame {
void ERRBOX(std::string_view m) { std::fprintf(stderr, "%s\n", std::string(m).c_str()); }
void INFOBOX(std::string_view m) { std::fprintf(stderr, "%s\n", std::string(m).c_str()); }
}  // namespace frame
