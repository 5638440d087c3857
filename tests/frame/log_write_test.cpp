// A log that cannot be written while a box of an unattended run is being
// logged: the box ends normally, the failure reaches stderr once, no second
// box opens inside the first, and the run does not count as completed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "support/file_limit.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LogWrite, FullLogDuringAnErrorBoxOfAnUnattendedRun) {
    support::ScratchDir dir;
    platform::kit().set_backend(platform::make_unattended_backend());
    // Room for the start lines of the run, not for the box's text.
    {
        std::ofstream("run.log", std::ios::binary) << std::string(4000, 'x') << "\r\n";
    }
    const auto before = fs::file_size("run.log");
    std::string arg0 = "logfull", arg1 = "TF=NONE", arg2 = "BO=run.log";
    char* argv[] = {arg0.data(), arg1.data(), arg2.data()};
    bool box_returned = false;
    int status = 0;
    testing::internal::CaptureStderr();
    {
        support::FileSizeLimit limit(before + 40);
        status = frame::run_program(3, argv, frame::ProgramInfo{"LOGFULL"}, [&](frame::Run&) {
            platform::ERRBOX("ERROR: a message much longer than the forty bytes that are left in the log file");
            box_returned = true;
            platform::ERRBOX("ERROR: a second box of the same run");
        });
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(box_returned);
    EXPECT_NE(status, 0) << err;
    EXPECT_EQ(count(err, "ERROR writing to log file run.log"), 1) << err;
    EXPECT_EQ(count(err, "Strativa Error: ERROR writing to log file"), 0) << err;
    // Both boxes still reach the user.
    EXPECT_EQ(count(err, "Strativa Error: ERROR: a message much longer"), 1) << err;
    EXPECT_EQ(count(err, "Strativa Error: ERROR: a second box"), 1) << err;
    const std::string log = fortio::read_all_text("run.log");
    EXPECT_NE(log.find("\r\n Running program LOGFULL\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("second box"), std::string::npos) << log;
}

}  // namespace
