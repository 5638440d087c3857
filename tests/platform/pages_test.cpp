// Fields of the layout pages in the kit: spin fields, one-character
// fields, grid rows that can be disabled, and pages that an unattended run
// leaves with Cancel.
#include <gtest/gtest.h>

#include <string>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace {

using platform::kit;

// Drives the kit's layout dialogs through a scripted backend, and in the last test through the
// unattended one. The fixture gives the shared kit a fresh ScriptedBackend before a test and an
// unattended backend afterwards, so dialogs and script steps do not leak from one test to the
// next. A test loads a dialog, changes it by direct calls or by script text, and reads the record
// back through the kit. Scripted edits need load_script first, then deliver, then wait_event, and
// only then the reads.
class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        // The pointer is taken before the move, because the kit owns the backend from then on; it
        // is good only until TearDown installs another one.
        script = b.get();
        kit().reset();
        kit().set_backend(std::move(b));
    }
    void TearDown() override {
        kit().reset();
        kit().set_backend(platform::make_unattended_backend());
    }
    platform::ScriptedBackend* script = nullptr;
};

TEST_F(Pages, SpinFieldReadsAnIntegerHeldToItsRange) {
    kit().dialog_load(platform::kDlgTextMethod);
    kit().put_int(1018, 3);
    EXPECT_EQ(kit().get_string(1018), "3");
    // Blanks and a plus sign are accepted, 0 and -4 are raised to 1, and 99999 is lowered to
    // 32767. Text that is no number reads as 3, the value from put_int, even after 12 was typed
    // and read in between.
    const struct {
        const char* typed;
        int read;
    } cases[] = {{" 12 ", 12}, {"0", 1}, {"-4", 1}, {"99999", 32767}, {"x7", 3}, {"", 3}, {"+5", 5}};
    for (const auto& c : cases) {
        kit().put_string(1018, c.typed);
        EXPECT_EQ(kit().get_int(1018), c.read) << c.typed;
    }
}

TEST_F(Pages, OneCharacterFieldKeepsOneCharacter) {
    kit().dialog_load(platform::kDlgTextDelimiters);
    kit().put_string(1016, "/x");
    EXPECT_EQ(kit().get_string(1016), "/");
    std::string error;
    ASSERT_TRUE(script->load_script("field 1016 ;;;\n", error)) << error;
    // Field changes have to be asked for; otherwise wait_event would run past the edit instead of
    // returning at it.
    kit().deliver(platform::Event::Type::FieldChanged, true);
    kit().wait_event();
    EXPECT_EQ(kit().get_string(1016), ";");
}

TEST_F(Pages, DisabledGridRowsTakeNoEdits) {
    kit().dialog_load(platform::kDlgTextUserWidths);
    kit().enable_grid_row(1020, 2, false);
    EXPECT_FALSE(kit().grid_row_enabled(1020, 2));
    EXPECT_TRUE(kit().grid_row_enabled(1020, 3));
    std::string error;
    // Each step names field, column, row and text. Both cells are in column 2, so only the row
    // decides which edit is refused.
    ASSERT_TRUE(script->load_script("cell 1020 2 2 9\ncell 1020 2 3 15\n", error)) << error;
    kit().deliver(platform::Event::Type::FieldChanged, true);
    kit().wait_event();
    kit().wait_event();
    EXPECT_EQ(kit().get_cell(1020, 2, 2), "");
    EXPECT_EQ(kit().get_cell(1020, 2, 3), "15");
    // A smaller grid forgets the rows it lost; growing again brings them back enabled.
    kit().put_grid_size(1020, 2, 1);
    kit().put_grid_size(1020, 2, 104);
    EXPECT_TRUE(kit().grid_row_enabled(1020, 2));
    // Row 105 is one past the 104 rows just set.
    kit().enable_grid_row(1020, 105, false);
    EXPECT_EQ(kit().last_error(), platform::kErrNoControl);
}

TEST_F(Pages, PageButtonsAndFonts) {
    for (int id : {platform::kDlgTextMethod, platform::kDlgTextDelimiters, platform::kDlgTextAutoWidths,
                   platform::kDlgTextUserWidths}) {
        auto d = platform::resource_dialog(id);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->page);
        // The first page has 1007 enabled and 1008 disabled; the other three have it the other way
        // round.
        const bool first = id == platform::kDlgTextMethod;
        EXPECT_EQ(d->control(1007)->enabled, first) << id;
        EXPECT_EQ(d->control(1008)->enabled, !first) << id;
        EXPECT_TRUE(d->control(1)->enabled && d->control(2)->enabled && d->control(1009)->enabled);
        // The default button is one that can be pressed.
        EXPECT_TRUE(d->control(platform::default_button(*d))->enabled) << id;
        EXPECT_EQ(d->fixed_pitch, id == platform::kDlgTextAutoWidths || id == platform::kDlgTextUserWidths);
    }
}

TEST(UnattendedPages, PageIsLeftWithCancelAndBoxesWithTheirDefault) {
    auto& k = kit();
    k.reset();
    k.set_backend(platform::make_unattended_backend());
    k.dialog_load(platform::kDlgTextMethod);
    k.dialog_show(50, 50, 0, platform::ShowType::Modal);
    EXPECT_EQ(k.exit_button(), platform::kCancel);
    k.dialog_load(platform::kDlgOkCancel);
    k.dialog_show(50, 50, 0, platform::ShowType::Modal);
    EXPECT_EQ(k.exit_button(), platform::kOK);
    k.reset();
}

}  // namespace
