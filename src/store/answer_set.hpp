// The head every record of an answer set (PROGRAM.ANS) starts with. Record 1
// holds in its first word the number of the record with the current answers
// (1 = itself); every record then holds its run title and record length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fortio/record_layout.hpp"

namespace store {

struct AnswerSetHead {
    static constexpr std::size_t kSize = 72;
    static constexpr std::size_t kPointerOffset = 0;
    static constexpr std::size_t kReclenOffset = 68;
    std::int32_t pointer = 1;                   // record 1: the current set
    std::string title = std::string(64, ' ');  // run title
    std::int32_t reclen = 0;                    // record length in bytes
};
template <class R, class F>
    requires fortio::layout::same_record<R, AnswerSetHead>
void visit_fields(R& r, F&& f) {
    f(AnswerSetHead::kPointerOffset, r.pointer);
    f(4, r.title, 64);
    f(AnswerSetHead::kReclenOffset, r.reclen);
}

}  // namespace store
