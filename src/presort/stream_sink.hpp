// The entry sink of a presort run: each entry goes to the sort stream as
// its count followed by its point numbers.
#pragma once

#include <span>

#include "presort/search.hpp"
#include "store/sortstream.hpp"

namespace presort {

class StreamSink : public EntrySink {
public:
    explicit StreamSink(store::SortStream& s) : s_(s) {}
    void entry(std::span<const std::int32_t> points) override {
        s_.SORTOUT(static_cast<std::int32_t>(points.size()));
        for (std::int32_t p : points) s_.SORTOUT(p);
    }

private:
    store::SortStream& s_;
};

}  // namespace presort
