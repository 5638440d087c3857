// The shared resource set: dialog templates by number.
#pragma once

#include <optional>

#include "platform/kit.hpp"

namespace platform {

constexpr int kDlgProgress = 10107;
constexpr int kDlgError = 10520;
constexpr int kDlgInfo = 10521;
constexpr int kDlgOkCancel = 10522;
constexpr int kDlgYesNo = 10523;
constexpr int kDlgYesNoCancel = 10524;
constexpr int kDlgMapList = 10530;
constexpr int kDlgAnswerSet = 20001;

// The template of dialog `id`, not loaded; nullopt when the set has none.
std::optional<Dialog> resource_dialog(int id);

}  // namespace platform
