// The check of a run that a failure ended: not completed, no flag file, one
// error box (with the given text unless it is empty).
//
//   support::expect_refused(rc, boxes, "P.FLG", "ERROR: Itype must be Rock", "not a rock project");
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/box_recorder.hpp"

namespace support {

inline void expect_refused(int rc, const BoxRecorder& boxes, const std::string& flag, const std::string& box,
                           const std::string& what) {
    EXPECT_EQ(rc, 1) << what;
    EXPECT_FALSE(std::filesystem::exists(flag)) << what;
    ASSERT_EQ(boxes.errors().size(), 1u) << what << testing::PrintToString(boxes.errors());
    if (!box.empty()) {
        EXPECT_EQ(boxes.errors()[0], box) << what;
    }
}

}  // namespace support
