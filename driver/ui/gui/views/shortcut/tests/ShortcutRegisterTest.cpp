// The register-shortcut button's coordinator over the shortcut model.
#include "ShortcutFixture.h"
#include "ShortcutRegister.h"
#include "StaticComponent.h"

namespace {

using namespace shortcut_test;

// A button stand-in that only keeps its state.
class StateButton : public StaticComponent {
 public:
  // There is no control id, so the button never needs a real window control and its state can be
  // read directly.
  StateButton() : StaticComponent(u"register", ItemRect{}, kNoControlId, nullptr, nullptr, nullptr, Text) {}
};

// Sets up the model and the coordinator on top of the shared fixture, with the button under the
// same name as the coordinator.
class ShortcutRegisterTest : public ShortcutFixture {
 protected:
  // The base goes first because create() and the coordinator use what it sets up.
  void SetUp() override {
    ShortcutFixture::SetUp();
    shortcuts_ = create();
    register_ = ShortcutRegister::create(u"register", model_, shortcuts_);
    register_->addItem(u"register", button_);
  }
  // Puts the texts where the coordinator looks for them, in the temporary document, as if the user
  // had typed them.
  void typed(const std::u16string& name, const std::u16string& comment) {
    writeStorageValue(storage_->tempDocument, ShortcutRegister::kNamePath, name);
    writeStorageValue(storage_->tempDocument, ShortcutRegister::kCommentPath, comment);
  }
  std::u16string temp(const char16_t* path) { return JsonGetStringAt(storage_->tempDocument, path); }

  std::shared_ptr<ShortcutModel> shortcuts_;
  std::shared_ptr<ShortcutRegister> register_;
  std::shared_ptr<StateButton> button_ = std::make_shared<StateButton>();
};

TEST_F(ShortcutRegisterTest, AnEmptyNameRegistersNothing) {
  typed(u"", u"kept");
  register_->onNotify(0, nullptr);
  // Only the two factory shortcuts are there, and the typed comment stays for another try.
  EXPECT_EQ(2u, shortcuts_->getNames(true).size());
  EXPECT_EQ(u"kept", temp(ShortcutRegister::kCommentPath));
}

TEST_F(ShortcutRegisterTest, RegistersTheCurrentSettingsSelectsAndSavesThem) {
  caps_.items[u"duplex"].current = u"longedge";
  // The refresh carries the changed value to the shortcut model, which turns untitled, and that
  // enables the button.
  model_->refresh(false, false);
  ASSERT_EQ(ShortcutModel::UntitledMode, shortcuts_->mode());
  EXPECT_EQ(GuiComponent::Enabled, button_->state());

  typed(u"Both sides", u"");
  register_->onNotify(0, nullptr);
  const Names ids = shortcuts_->getNames(true);
  // Two factory shortcuts and the new one, which is the last.
  ASSERT_EQ(3u, ids.size());
  EXPECT_EQ(ids.back(), shortcuts_->getCurrentName());
  EXPECT_EQ(u"Both sides", shortcuts_->getText(ids.back(), u"name", true));
  // The typed name is emptied after registering, so a second press registers nothing.
  EXPECT_EQ(u"", temp(ShortcutRegister::kNamePath));
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", ids.back())) << "committed";
  register_->onValueChanged();
  EXPECT_EQ(GuiComponent::Disabled, button_->state()) << "the settings are a shortcut now";

  // The new shortcut captured duplex as longedge, so going back to off leaves it.
  caps_.items[u"duplex"].current = u"off";
  model_->refresh(false, false);
  EXPECT_EQ(GuiComponent::Enabled, button_->state()) << "a covered change makes them untitled again";
}

}  // namespace
