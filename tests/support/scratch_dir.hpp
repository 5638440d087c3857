// A fresh empty folder for one test, removed afterwards; the working
// directory moves into it while the object lives (project files are found
// relative to it), and the channel table is emptied on both ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "fortio/channels.hpp"

namespace support {

class ScratchDir {
public:
    ScratchDir() {
        fortio::channels().close_all();
        old_ = std::filesystem::current_path();
        std::string templ = (std::filesystem::temp_directory_path() / "strativa-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
        std::filesystem::current_path(path_);
    }
    // Virtual: project folders and seam projects derive from it.
    virtual ~ScratchDir() {
        fortio::channels().close_all();
        std::error_code ec;
        // Only a folder that is still the working directory hands it back:
        // when a newer folder replaced this one, the newer one stays current
        // (tests never fall back to writing into the source tree).
        if (std::filesystem::equivalent(std::filesystem::current_path(ec), path_, ec))
            std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

}  // namespace support
