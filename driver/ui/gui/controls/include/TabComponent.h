// A row of tabs: one tab per key, captioned with the key's wording; picking
// another tab tells the owner, which reads the selected key.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ControlAdapter.h"
#include "GuiComponent.h"
#include "WordingCache.h"

class TabComponent : public GuiComponent {
 public:
  static std::shared_ptr<TabComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                              std::weak_ptr<Coordinator> owner,
                                              const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource);
  TabComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
               std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource)
      : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
        captions_(textSource) {}

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"TabComponent"; }

  virtual void onSelectionChanged();
  // Appends a tab; tabs are never removed.
  virtual void addTab(const std::u16string& key, const std::u16string& caption);
  // Captioned with the wording of "<name>_<key>", else of the key, else the key.
  virtual void addTabByKey(const std::u16string& key);
  // The first tab of the key; the first tab when none has it.
  virtual void selectTab(const std::u16string& key);
  // Empty when no tab is selected.
  virtual std::u16string getSelectedKey();

 private:
  std::map<int32_t, std::u16string> keys_;
  WordingCache captions_;
};

// How the sub-screen coordinator drives a tab row.
class TabMenuAdapter : public ControlAdapter {
 public:
  explicit TabMenuAdapter(std::shared_ptr<TabComponent> tabs) : tabs_(std::move(tabs)) {}
  void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) override {
    if (tabs_ && !unavailable) tabs_->addTab(key, label);
  }
  void addItem(const std::u16string& key, bool unavailable) override {
    if (tabs_ && !unavailable) tabs_->addTabByKey(key);
  }
  void setValue(const std::u16string& value) override {
    if (tabs_) tabs_->selectTab(value);
  }
  std::u16string getValue() override { return tabs_ ? tabs_->getSelectedKey() : std::u16string(); }

 private:
  std::shared_ptr<TabComponent> tabs_;
};
