// Which backend the frame chooses: the program's window backend for an
// interactive run that finds a display, otherwise the backends of before.
#include <gtest/gtest.h>

#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "support/scratch_dir.hpp"

namespace {

struct Choice {
    std::vector<std::string> args;
    bool window_found;  // the factory finds a display
    int factory_calls;
    bool window_used;
};

TEST(BackendChoice, WindowBackendOnlyForInteractiveRunsWithADisplay) {
    const Choice cases[] = {
        {{}, true, 1, true},              // interactive, display there
        {{}, false, 1, false},            // interactive, no display: as before
        {{"TF=NONE"}, true, 0, false},    // unattended: never asked
    };
    for (const auto& c : cases) {
        support::ScratchDir dir;
        auto& k = platform::kit();
        k.set_backend(nullptr);  // nothing installed: the frame chooses
        std::vector<std::string> store{"x"};
        store.insert(store.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : store) argv.push_back(a.data());
        int calls = 0;
        platform::ScriptedBackend* made = nullptr;
        frame::ProgramInfo info{"X"};
        info.window_backend = [&]() -> std::unique_ptr<platform::Backend> {
            ++calls;
            if (!c.window_found) return nullptr;
            auto b = std::make_unique<platform::ScriptedBackend>();
            made = b.get();
            return b;
        };
        bool used = false;
        const int rc = frame::run_program(static_cast<int>(argv.size()), argv.data(), info,
                                          [&](frame::Run&) { used = made && &k.backend() == made; });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(calls, c.factory_calls) << store.size();
        EXPECT_EQ(used, c.window_used) << store.size();
        EXPECT_FALSE(k.backend_installed());
    }
    platform::kit().set_backend(nullptr);
}

}  // namespace
