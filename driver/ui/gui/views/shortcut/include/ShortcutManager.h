// The coordinator of the shortcut-management screen: a two-column list of
// the user's shortcuts keyed by position, the enabled states of the screen's
// buttons and edit boxes, the edits written back into the shortcut model,
// and the seven commands the buttons run: store, rollBack, up, down,
// delete, import and export.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"

class GuiComponent;
class ListViewComponent;
class MetaDataIF;
class ShortcutModel;

class ShortcutManager : public Coordinator {
 public:
  // Attached to the model, with a listener id of the shortcut model;
  // running out of memory is thrown on.
  static std::shared_ptr<ShortcutManager> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                 HWND window, MetaDataIF* textSource,
                                                 std::shared_ptr<ShortcutModel> shortcuts);
  ShortcutManager(const std::u16string& name, std::shared_ptr<DataModel> model, HWND window, MetaDataIF* textSource,
                  std::shared_ptr<ShortcutModel> shortcuts);
  ~ShortcutManager() override;

  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ShortcutManager"; }

  // The report list (fixed), with the Delete key bound to deleteSelected; once.
  void attachListComponent(const std::shared_ptr<ListViewComponent>& list);
  // A control by role: "up", "down", "delete", "import", "export", "name", "comment".
  void addShortcutLabel(const std::u16string& key, const std::shared_ptr<GuiComponent>& component);

  // The commands.
  void store();
  void rollBack();
  void moveUp() { move(-1); }
  void moveDown() { move(1); }
  void deleteSelected();
  void importFile();
  void exportFile();

  const std::u16string& selected() const { return selected_; }
  std::u16string nameToLabel(const std::u16string& id) const;
  std::u16string labelToName(const std::u16string& label) const;

 private:
  void refreshList(const std::u16string& selection);
  void updateItemStates();
  void publishSelection();
  void move(int step);
  bool isEditable(const std::u16string& id);
  bool editFactoryShortcuts();
  std::vector<std::u16string> rowTexts(const std::u16string& id);
  std::u16string wording(const std::u16string& key);
  void setState(const char16_t* key, bool enabled);

  std::shared_ptr<ListViewComponent> list_;
  std::map<std::u16string, std::shared_ptr<GuiComponent>> items_;
  std::shared_ptr<ShortcutModel> shortcuts_;
  MetaDataIF* textSource_;
  int32_t listenerId_ = -1;
  std::vector<std::u16string> fields_{u"name", u"comment"};
  std::u16string selected_;
  std::vector<std::u16string> shown_;
  std::vector<std::u16string> factoryNames_;
};
