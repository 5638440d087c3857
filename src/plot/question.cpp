/*
 * Puts the question to the installed hook or, without one, to the platform's message box.
 */
#include "plot/question.hpp"

#include <string>

#include "platform/kit.hpp"

namespace plot {

namespace {
RetryCancelHook& hook() {
    static RetryCancelHook h;
    return h;
}
}  // namespace

RetryCancelHook set_retry_cancel_hook(RetryCancelHook h) {
    // The old hook is moved out before the new one goes in, so the caller can restore it later.
    RetryCancelHook prev = std::move(hook());
    hook() = std::move(h);
    return prev;
}

bool ask_retry_cancel(std::string_view message, std::string_view title) {
    if (hook()) return hook()(message, title);
    int b = platform::kit().message_box(platform::Buttons::RetryCancel, platform::Icon::Question, platform::kRetry,
                                        message, title);
    // An answer other than Cancel counts as Retry.
    return b != platform::kCancel;
}

}  // namespace plot
