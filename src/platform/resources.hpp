// The shared resource set: dialog templates by number.
#pragma once

#include <optional>
#include <vector>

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
constexpr int kDlgSchedule = 10430;    // scheduling dialog: three grids
constexpr int kDlgModelPanel = 11900;  // variogram model panel
constexpr int kDlgPickColour = 20010;  // "Pick Pen Color"
constexpr int kDlgPlotOptions = 11901;  // variogram plot options screen
constexpr int kDlgNoDirection = 11904;  // notice: no variogram chosen
constexpr int kDlgTextMethod = 20013;      // text file layout: method
constexpr int kDlgTextDelimiters = 20014;  // delimiters
constexpr int kDlgTextAutoWidths = 20015;  // automatic column widths
constexpr int kDlgTextUserWidths = 20016;  // user column widths
constexpr int kMenuFitting = 11903;
constexpr int kMenuSchedule = 29050;     // scheduling program's menu
constexpr int kToolbarSchedule = 30101;  // its toolbar: 34 buttons sending menu numbers

// The template of dialog `id`, not loaded; nullopt when the set has none.
std::optional<Dialog> resource_dialog(int id);
// The menu `id`; nullopt when the set has none.
std::optional<Menu> resource_menu(int id);
// The toolbar `id` (buttons in order, each sending its menu number);
// nullopt when the set has none.
std::optional<std::vector<ToolButton>> resource_toolbar(int id);

}  // namespace platform
