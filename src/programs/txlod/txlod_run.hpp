// TXLOD: block values from a text file into the project's model files.
#pragma once

namespace txlod {

// The program: start, answers, report head, model files, the reading of
// the data lines, the consolidation of sub-blocked input, the closing
// report. Returns the exit status (0 only for a completed run).
int TXLOD(int argc, char** argv);

}  // namespace txlod
