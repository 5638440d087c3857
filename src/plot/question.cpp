#include "plot/question.hpp"

#include <cstdio>
#include <string>

namespace plot {

namespace {
RetryCancelHook& hook() {
    static RetryCancelHook h;
    return h;
}
}  // namespace

RetryCancelHook set_retry_cancel_hook(RetryCancelHook h) {
    RetryCancelHook prev = std::move(hook());
    hook() = std::move(h);
    return prev;
}

bool ask_retry_cancel(std::string_view message, std::string_view title) {
    if (hook()) return hook()(message, title);
    // The window layer has no Retry/Cancel box yet: show the question and
    // take its default answer, as an unattended run does.
    std::string text(message);
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::fprintf(stderr, "%.*s\n%s\n(Retry)\n", static_cast<int>(title.size()), title.data(), text.c_str());
    return true;
}

}  // namespace plot
