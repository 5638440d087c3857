// Helpers of the plot tests: reading back plot files and answering the
// "Cancel Run?" question.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot/question.hpp"

namespace plottest {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of a text file without their CRLF.
inline std::vector<std::string> lines_of(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::string s = slurp(p), cur;
    for (char c : s) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

inline std::string golden_path(const std::string& name) {
    return std::string(STRATIVA_SOURCE_DIR) + "/tests/plot/golden/" + name;
}

// The file's bytes equal the golden file's. With STRATIVA_UPDATE_GOLDEN set
// the golden file is rewritten from the file instead (then inspect the diff).
inline bool same_as_golden(const std::filesystem::path& file, const std::string& name) {
    const std::string golden = golden_path(name);
    if (std::getenv("STRATIVA_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(file, golden, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    return slurp(file) == slurp(golden);
}

// Answers every "Cancel Run?" question with `retry` and records the texts.
class QuestionRecorder {
public:
    explicit QuestionRecorder(bool retry = true) : retry_(retry) {
        prev_ = plot::set_retry_cancel_hook([this](std::string_view m, std::string_view t) {
            asked.push_back({std::string(t), std::string(m)});
            return retry_;
        });
    }
    ~QuestionRecorder() { plot::set_retry_cancel_hook(std::move(prev_)); }
    struct Asked {
        std::string title, message;
    };
    std::vector<Asked> asked;

private:
    bool retry_;
    plot::RetryCancelHook prev_;
};

}  // namespace plottest
