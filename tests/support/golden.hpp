// Golden files: small expected outputs kept beside a test folder
// (tests/<folder>/golden/<name>), compared byte for byte. With
// STRATIVA_UPDATE_GOLDEN set the golden file is rewritten from the output
// instead (then inspect the diff).
//
//   support::expect_golden("NBRGD.PRN", "nbrgd", "NBRGD_window.PRN");
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fortio/files.hpp"
#include "fortio/text.hpp"

namespace support {

inline std::string golden_path(std::string_view folder, std::string_view name) {
    return std::string(STRATIVA_SOURCE_DIR) + "/tests/" + std::string(folder) + "/golden/" + std::string(name);
}

// True when `file` holds the golden file's bytes (always, after updating it).
inline bool same_as_golden(const std::filesystem::path& file, const std::string& golden) {
    if (std::getenv("STRATIVA_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(file, golden, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    return fortio::read_all_text(file.string()) == fortio::read_all_text(golden);
}

inline void expect_golden(const std::filesystem::path& file, std::string_view folder, std::string_view name) {
    EXPECT_TRUE(same_as_golden(file, golden_path(folder, name))) << file << " differs from " << name;
}

}  // namespace support
