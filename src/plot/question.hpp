// The Retry/Cancel question of the number labels ("Cancel Run?").
//
// Asked through the message boxes of the window layer: question icon, Retry
// preselected; an unattended run takes Retry.
#pragma once

#include <functional>
#include <string_view>

namespace plot {

// True when the answer is Retry, false for Cancel.
bool ask_retry_cancel(std::string_view message, std::string_view title);

// Replaces how the question is answered (tests); an empty function restores
// the default. Returns the previous one.
using RetryCancelHook = std::function<bool(std::string_view message, std::string_view title)>;
RetryCancelHook set_retry_cancel_hook(RetryCancelHook hook);

}  // namespace plot
