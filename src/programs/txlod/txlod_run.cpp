/*
 * Takes one Txlod object through start, read and finish, in that order, since each stage builds on
 * its state.
 */
#include "programs/txlod/txlod_run.hpp"

#include "frame/run.hpp"
#include "programs/txlod/txlod_state.hpp"

namespace txlod {

int TXLOD(int argc, char** argv) {
    return frame::run_program(argc, argv, frame::ProgramInfo{"TXLOD"}, [](frame::Run& run) {
        run.output = kReport;
        Txlod t(run);
        t.start();
        t.read();
        t.finish();
    });
}

}  // namespace txlod
