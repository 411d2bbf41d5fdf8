// The register-shortcut button's coordinator: once the button's actions have
// let the user type a name and a comment (into the temporary document), it
// saves the current settings as a new shortcut, makes it current and commits
// the shortcuts; it keeps the button enabled only while the settings match
// no shortcut.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "Coordinator.h"

class GuiComponent;
class ShortcutModel;

class ShortcutRegister : public Coordinator {
 public:
  static constexpr const char16_t* kNamePath = u".shortcut_new_name";
  static constexpr const char16_t* kCommentPath = u".shortcut_new_comment";

  // Attached to the model; running out of memory is thrown on.
  static std::shared_ptr<ShortcutRegister> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  std::shared_ptr<ShortcutModel> shortcuts);
  ShortcutRegister(const std::u16string& name, std::shared_ptr<DataModel> model,
                   std::shared_ptr<ShortcutModel> shortcuts);

  void update() override {}
  // Registers what the button's actions left in the temporary document.
  void onNotify(int32_t event, void* data) override;
  // Enables the button only for "untitled" settings.
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ShortcutRegister"; }

  void addItem(const std::u16string& key, const std::shared_ptr<GuiComponent>& component);

 private:
  std::map<std::u16string, std::shared_ptr<GuiComponent>> items_;
  std::shared_ptr<ShortcutModel> shortcuts_;
};
