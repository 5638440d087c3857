// Copying a plot file into the merged plot, one part at a time.
//
// COPYPLOTFILE reads commands from a plot file and, while copying is on,
// writes them in absolute world form: offset moves are accumulated on the
// current point, plot-inch values are multiplied by the run's PSCALE, and
// the plot's offset (XOFFCUR, YOFFCUR) is added to every point written.
// The codes that frame a plot are consumed, not copied:
//   39  corner record: copying on from here, whatever the keep-frame flag;
//   40  end of the plot's own drawing: copying off unless the frame is kept;
//   35-38  opening and closing marks of the legend, plot frame, title block
//       and scale bar: the contents kept or dropped by SHOWITEM;
//   7   end of the part (the call returns); 9 end of the file (ENDPLOT).
// What a part holds before its first corner record is copied only when the
// frame is kept. Codes no program writes (17-20, 24-27, 29, 30) end the
// part quietly and are not copied; a code outside 1..44 is the box "ERROR:
// Error reading plot file" and IERR = 1; an operand that does not read is
// the box "FATAL ERROR: Error reading plot file" and the program stops at
// once. Each command read is one abort check (frame::user_aborted): an
// abort sets IERR = 1.
//
// In counting mode the whole file is read and nothing is written: NUMPARTS
// parts (code 7 starts the next), the corner record of each stored with the
// plot's offset taken off (from z for a section, whose vertical axis is
// elevation).
//
//   r.XOFFCUR = xoff; r.YOFFCUR = yoff;
//   auto& in = fortio::channels().open_text(51, fortio::resolve_path(name), fortio::Status::Old);
//   pljoin::COPYPLOTFILE(r, in, {.counting = true, .PNUM = 1});
//   in.rewind();
//   for (int j = 1; j <= r.NUMPARTS; ++j) pljoin::COPYPLOTFILE(r, in, {.keep_frame = grid, .SHOWITEM = show, .PNUM = 1});
#pragma once

#include <array>

#include "fortio/files.hpp"
#include "programs/pljoin/merge_state.hpp"

namespace pljoin {

struct CopyOptions {
    bool keep_frame = false;  // keep what the plot draws after its code 40
    bool counting = false;    // count the parts, write nothing
    // Keep the contents of the pairs 35 (legend), 36 (plot frame), 37
    // (title block), 38 (scale bar).
    std::array<bool, 4> SHOWITEM{true, true, true, true};
    int PNUM = 1;  // number of the plot being copied, 1..12
};

void COPYPLOTFILE(MergeRun& r, fortio::TextFile& in, const CopyOptions& options);

// The message of an operand that does not read, then the program stops at
// once (no end sequence, no flag file).
[[noreturn]] void ERRPLT();

}  // namespace pljoin
