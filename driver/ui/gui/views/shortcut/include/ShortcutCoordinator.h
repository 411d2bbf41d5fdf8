// The shortcut list of a settings page: "default", the user's shortcuts and,
// while the settings match none, "untitled", as a report or as preview
// icons drawn from each shortcut's settings. Choosing an entry applies it
// (warning of settings the model cannot take); a double click opens the
// management screen on it, or registers the settings for "untitled".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"
#include "ModuleConfig.h"
#include "OutputImageBinding.h"

class ConfigSketchBitmap;
namespace Json {
class Value;
}
class CriticalSection;
class GuiComponent;
class ListViewComponent;
class MetaDataIF;
class ShortcutModel;

class ShortcutCoordinator : public Coordinator {
 public:
  // iconSize in dialog units (the smaller of its two pixel scalings is
  // kept); running out of memory is thrown on. module names the folder and
  // ini of the libraries that draw the icons.
  static std::shared_ptr<ShortcutCoordinator> create(const std::u16string& name, CriticalSection* lock,
                                                     std::shared_ptr<DataModel> model, HWND window,
                                                     MetaDataIF* textSource, std::shared_ptr<ShortcutModel> shortcuts,
                                                     int32_t iconSize, HMODULE module = GetThisModuleHandle());
  ShortcutCoordinator(const std::u16string& name, CriticalSection* lock, std::shared_ptr<DataModel> model, HWND window,
                      MetaDataIF* textSource, std::shared_ptr<ShortcutModel> shortcuts, int32_t iconSize,
                      HMODULE module);
  ~ShortcutCoordinator() override;

  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ShortcutCoordinator"; }

  void setComponent(const std::shared_ptr<ListViewComponent>& list);
  // The command coordinators of the page's manager and register buttons.
  void setManagerButton(const std::shared_ptr<Coordinator>& invoker) { managerInvoker_ = invoker; }
  void setRegisterButton(const std::shared_ptr<Coordinator>& invoker) { registerInvoker_ = invoker; }
  // "label_list" or "label_icon".
  void addShortcutLabel(const std::u16string& key, const std::shared_ptr<GuiComponent>& component);
  void onDoubleClick();

  int32_t iconSize() const { return iconSize_; }
  // The picture file of a shortcut in "gui/img".
  std::u16string iconFileName(const std::u16string& id) const { return name() + u"_" + id + u".bmp"; }
  // What a shortcut's icon is drawn from: the settings that choosing it
  // leaves after the model's rules, its own values over the current ones,
  // which the features it does not cover keep; a value the printer refuses
  // (a staple with no finisher) is not drawn.
  OutputImageBinding::Settings iconSettings(const std::u16string& id);

 private:
  void checkIcons();
  // The current values that differ from their defaults, of the features no
  // shortcut covers and of the installed options, by name; text items (what
  // a user types, secrets among them) are left out.
  Json::Value uncoveredValues();
  void rebuildList(const std::u16string& current);
  void updateRows();
  void applyViewType();
  void applyViewLabels(const std::u16string& kind);
  void ensureIcon(const std::u16string& id);
  void warnUnavailable(const std::vector<std::u16string>& features);
  std::vector<std::u16string> rowTexts(const std::u16string& id);
  std::u16string wording(const std::u16string& key, const std::u16string& fallback);
  // Runs the operation with the window's drawing locked.
  template <class Operation>
  void locked(Operation operation);

  std::shared_ptr<ListViewComponent> list_;
  std::map<std::u16string, std::shared_ptr<GuiComponent>> items_;
  std::shared_ptr<ShortcutModel> shortcuts_;
  MetaDataIF* textSource_;
  int32_t iconSize_;
  std::shared_ptr<ConfigSketchBitmap> iconRenderer_;
  int32_t listenerId_ = -1;
  std::vector<std::u16string> fields_{u"name", u"comment"};
  std::u16string current_;
  std::vector<std::u16string> shown_;
  std::u16string viewType_;
  std::shared_ptr<Coordinator> managerInvoker_;
  std::shared_ptr<Coordinator> registerInvoker_;
  CriticalSection* lock_;
  HMODULE module_;
};
