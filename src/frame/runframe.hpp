// The routines of the program run frame: command line, overwrite check,
// second output copy, flag file, closing of every channel.
// Most programs reach them through frame::run_program (frame/run.hpp);
// they are usable one by one as well.
//
// Text arguments are fixed-length blank-padded fields where noted; results
// are padded to their field length (FL 12, TF and BO 128 characters).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace frame {

// Reads the process's command line (platform::arguments()): IX=, IY=,
// FL=, TF=, BO= (exact case; later duplicates win; anything else ignored).
// FL is cut to `fl_length` characters (12 unless a program takes longer
// flag-file names).
void GETOPTS(int& IX, int& IY, std::string& FL, std::string& TF, std::string& BO, std::size_t fl_length = 12);
// -1 when some argument is MINIMIZED, else 0.
int ISMINIM();
// Decodes a left-adjusted signed integer from a 64-character field; blanks
// the field. On error (or an all-blank field) `value` keeps its old value.
void DECINT(int& value, std::string& text, int& error);
// Classifies one character: digit 0, blank 1, "." 2, other 3, "-" 4;
// `digit` is 0..9 for digits, else -1.
void DIGCODE(int& digit, char c, int& code);
// Deletes an earlier output before the run writes it anew. False (after
// the error box "ERROR: Cannot overwrite File NAME") when it cannot go.
bool DELOLD(std::string_view name);
// Why the run may not write an output under a name that it took from its
// answers, its batch template or its run title: "it names a data file of
// the project" (in the project folder: the project file, an answer set, the
// drill-hole database, the pit list, a labelled model or grid file) or "it
// names an input of the run" (one of run().inputs); "" when it may. Names
// compare as files are found: the last part in any case, "\" read as "/",
// trailing blanks ignored, and any path to the same file counts.
std::string output_name_clash(std::string_view name);
// The check of such a name before anything is written: on a clash the error
// box "ERROR: Output file NAME refused: <why>" and false.
bool output_name_allowed(std::string_view name);
// The second output name at the end of a run title ("... &NAME&"), or ""
// when the title names none.
std::string second_output(std::string_view title);
// Copies the main output (report .PRN, or plot .PLT with its .SCL) to the
// second name of the run title. A refused or failed copy writes a
// " WARNING: " line to the log; the run still counts as completed.
void COPYOUT(std::string_view output, std::string_view title);
// The run title with its second output name and the two marks blanked.
void STRIPAMP(std::string_view title, std::string& printable);
// Writes the flag file FL: one line, a blank and the output name. False
// when it could not be written (error box shown).
bool FLAGOUT(std::string_view FL, std::string_view output);
// The channels the end of a run closes; 95 and the log (1001) stay open.
inline constexpr std::array<std::pair<int, int>, 2> kClosedChannelRanges{{{1, 94}, {96, 200}}};
// Closes every open channel of kClosedChannelRanges.
void CLOSEALL();
void INITHOOK(int& first_channel);
void DONEHOOK(int& first_channel);

}  // namespace frame
