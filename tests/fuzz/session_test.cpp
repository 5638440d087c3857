// The fuzz targets' shared session: whatever order a target first uses the
// channel table and the session in, the process ends cleanly and leaves no
// scratch folder behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fortio/channels.hpp"
#include "fuzz.hpp"
#include <string>
#include <unistd.h>

namespace {

// The session first, then a file left open on a channel at exit: the exit
// handler that removes the folder runs while the table still holds it.
void session_then_open_channel() {
    fuzz::Session& s = fuzz::session();
    s.write("A.DAT", "bytes");
    fortio::channels().open_text(7, "A.DAT", fortio::Status::Old);
    std::exit(0);
}

TEST(FuzzSession, EndsCleanlyWithAChannelStillOpen) {
    // Nothing here touches the channel table before the child's session.
    std::string tmp = (std::filesystem::temp_directory_path() / "fuzz-session-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmp.data()), nullptr);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EXIT(session_then_open_channel(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("TMPDIR");
    for (const auto& e : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << e.path();
    std::filesystem::remove_all(tmp);
}

}  // namespace
