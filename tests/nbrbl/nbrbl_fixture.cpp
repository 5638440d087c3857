/*
 * Builds small grade projects and answer sets, runs the presort inside the test process and turns
 * the neighbour stream it writes back into values a test can compare. A test writes its answers
 * into the working folder before run_nbrbl, since the run takes them from the answer file there.
 * The stream is then read either as stored_stream, which keeps runs of skipped blocks packed, or
 * unpacked and cut by parse_stream.
 */
#include "nbrbl_fixture.hpp"

#include <cstring>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "store/sortstream.hpp"
#include "support/answers_builder.hpp"
#include "support/in_process.hpp"
#include "support/project_builder.hpp"

namespace nbrbl_test {

store::Project block_project(int ncol, int nrow, int nlev) { return support::grade_project(ncol, nrow, nlev); }

nbrbl::Answers base_answers() {
    nbrbl::Answers a;
    a.ANSNAME = fortio::pad("Block presort test", 64);
    a.RANGE = 50;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 5;
    a.IC1 = a.IC2 = 3;
    a.IR1 = a.IR2 = 2;
    a.IL1 = a.IL2 = 2;
    a.MAXPTHOLE = 5;
    a.TILTTYPE = 1;
    return a;
}

void write_answers(const nbrbl::Answers& a) {
    frame::AnswerRecord r(nbrbl::answer_table());
    nbrbl::write_answers(a, r);
    support::write_answer_set(nbrbl::kAnswerFile, {r});
}

std::vector<std::int32_t> stored_stream(const std::string& name) {
    const auto bytes = fortio::read_all_bytes(name);
    // A record is a 4-byte length, 4096 bytes holding 1024 integers, and the length again: 4 +
    // 4096 + 4 = 4104.
    if (bytes.size() % 4104 != 0) throw std::runtime_error("stream is not made of 4104-byte records");
    std::vector<std::int32_t> v;
    for (std::size_t rec = 0; rec < bytes.size(); rec += 4104) {
        std::int32_t head, tail;
        std::memcpy(&head, bytes.data() + rec, 4);
        std::memcpy(&tail, bytes.data() + rec + 4100, 4);
        if (head != 4096 || tail != 4096) throw std::runtime_error("broken record framing");
        for (std::size_t k = 0; k < 1024; ++k) {
            std::int32_t x;
            std::memcpy(&x, bytes.data() + rec + 4 + 4 * k, 4);
            v.push_back(x);
            // Whatever follows the end mark, in this record or in later ones, is neither returned
            // nor checked.
            if (x == -2) return v;
        }
    }
    return v;
}

ParsedStream parse_stream(const std::vector<std::int32_t>& v, int blocks_per_level) {
    ParsedStream out;
    std::size_t i = 0;
    while (i < v.size()) {
        if (v[i] == -2) {
            out.ended = true;
            break;
        }
        Level l;
        l.level = v[i++];
        for (int b = 0; b < blocks_per_level && i < v.size(); ++b) {
            // A skipped block has n = -1, so the inner loop takes nothing and the entry stays
            // {-1}. With two blocks per level, 2, -1, 1, 7, -2 gives level 2 with {-1} and {1, 7}.
            // A packed run such as -1007 would count as one block, so the input must be unpacked.
            const std::int32_t n = v[i++];
            std::vector<std::int32_t> e{n};
            for (std::int32_t k = 0; k < n && i < v.size(); ++k) e.push_back(v[i++]);
            l.blocks.push_back(std::move(e));
        }
        out.levels.push_back(std::move(l));
    }
    return out;
}

InProcess run_nbrbl(const std::vector<std::string>& args, const nbrbl::Options& opt,
                    const std::function<void(platform::ScriptedBackend&)>& script) {
    frame::ProgramInfo info{"NBRBL"};
    info.hooks = true;
    bool lists = false;
    const support::InProcessRun r = support::run_in_process(
        info, args, [&](frame::Run& run) { lists = nbrbl::run_presort(run, opt); }, script);
    InProcess out;
    // `lists` also stays false when a run fails early, so the no-neighbours code replaces only an
    // rc of 0 and a real error keeps its own.
    out.rc = r.rc == 0 && !lists ? nbrbl::kNoNeighbours : r.rc;
    out.errors = r.errors;
    out.infos = r.infos;
    out.transcript = r.transcript;
    return out;
}

}  // namespace nbrbl_test
