#include "programs/nbrpts/nbrpts_run.hpp"

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"

namespace nbrpts {

int NBRPTS(int argc, char** argv) {
    return frame::run_program(argc, argv, frame::ProgramInfo{"NBRPTS"}, [](frame::Run&) {
        const frame::AnswerTable& table = answer_table();
        frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile NBRPTS.ANS does not exist");
        frame::apply_batch_override(table, kAnswerChannel);
        (void)frame::read_current_answers(table, kAnswerChannel);
        fortio::channels().close(kAnswerChannel);
    });
}

}  // namespace nbrpts
