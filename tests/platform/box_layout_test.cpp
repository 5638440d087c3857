// The message boxes as a window shows them: each box routine and the kit's
// message box with short, several-line and over-long texts, laid out round
// the text with the buttons in a row at the foot.
// STRATIVA_DIALOG_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/dialog_shots.hpp"

namespace {

TEST(BoxLayout, EveryBoxFitsItsText) {
    platform::kit().reset();
    support::DialogShots shots("box");
    const std::vector<std::string> texts{
        "ERROR: Cannot overwrite File ESTB.PRN",
        "ERROR: KVR ton file not compatible with current\r settings of the project",
        "Select the desired answer set from the choice box.\rThe final choice will create a new answerset, using\r"
        "the default system responses.  If you choose a prior\ranswer set, then it will either be reused (you may "
        "change\rany of the responses contained in the answer set; or, you\rmay elect to use this answer set as the "
        "starting point for\ra new set of answers by selecting radio button \"Use this\ranswerset as the starting "
        "point for a new set of answers\".",
        "WARNING: Screen color pallette file not found: /home/a-rather-long-user-name/.local/share/Quintvale/General/"
        "SCREEN.PAL",
        "",
    };
    auto& k = platform::kit();
    const std::vector<std::function<void(const std::string&)>> boxes{
        [](const std::string& t) { platform::ERRBOX(t); },
        [](const std::string& t) { platform::INFOBOX(t); },
        [](const std::string& t) { platform::OKCANCEL(platform::kCancel, t); },
        [](const std::string& t) { platform::YESNO(platform::kNo, t); },
        [](const std::string& t) { platform::YESNOCANCEL(platform::kYes, t); },
        [&](const std::string& t) {
            k.message_box(platform::Buttons::YesNo, platform::Icon::Question, platform::kNo, t, "Abort Run?");
        },
        [&](const std::string& t) {
            k.message_box(platform::Buttons::RetryCancel, platform::Icon::Exclamation, platform::kRetry, t, "Retry");
        },
    };
    for (const auto& show : boxes)
        for (const auto& t : texts) show(t);
    EXPECT_EQ(shots.faults(), std::vector<std::string>{});
    for (int id : {platform::kDlgError, platform::kDlgInfo, platform::kDlgOkCancel, platform::kDlgYesNo,
                   platform::kDlgYesNoCancel, -1})
        EXPECT_TRUE(shots.seen().count(id)) << id;

    // A box of two short lines is about as high as its two lines and its
    // buttons, not as the template, which has room for the longest text.
    platform::Dialog error = *platform::resource_dialog(platform::kDlgError);
    error.control(1002)->text = texts[1];
    const platform::Dialog shown = platform::as_shown(error);
    EXPECT_LT(platform::dialog_px_y(shown.h), 110);
    EXPECT_LE(platform::dialog_px_x(shown.w), platform::dialog_px_x(error.w));
    EXPECT_GE(platform::dialog_px_x(shown.control(1002)->w), 48 * 6);  // the longer line
}

}  // namespace
