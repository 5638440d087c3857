// Running the column-key sort tool (cmsort, built beside the programs) on
// a work file, and the waits around it. The waits pause through the clock
// (platform::clock(), 3 seconds a pause).
//
//   close the work file;  frame::WAITCLOSE("WORK.TMP");
//   int err; frame::RUNSORT("cmsort /N=9,4 /N=5,4 /N=1,4 WORK.TMP WORK.SRT", 0, err);
//   if (err == 0) frame::WAITOPEN(3, "WORK.SRT", err);   // open on channel 3
#pragma once

#include <string_view>

namespace frame {

// Runs the command line (tool name, keys, input, output) as a child
// process from the program's own folder and waits for it. err 0 when it
// sorted; 1 after the error box "ERROR: Could Not run CMSort on Output"
// when it could not start, failed, or its input is missing. A sorted
// output left by an earlier run is deleted first (unless the output is the
// input itself). A blank command line does nothing (err 0).
void RUNSORT(std::string_view command, int unused, int& err);
// Returns when the file is no longer open on any channel of this program;
// after 10 checks 3 seconds apart the error box
// " Wait time exceeded to close file NAME" and the program stops.
void WAITCLOSE(std::string_view name);
// Opens the existing file on the channel for reading, trying 11 times 3
// seconds apart; err 1 after the error box
// "Wait time exceeded trying to open file NAME".
void WAITOPEN(int channel, std::string_view name, int& err);

}  // namespace frame
