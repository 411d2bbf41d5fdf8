// How the sub-screen coordinator drives an icon menu: a list view whose
// rows are the menu's entries, keyed by content name.
#pragma once
#include <memory>

#include "ControlAdapter.h"
#include "ListViewComponent.h"

class MenuListAdapter : public ControlAdapter {
 public:
  explicit MenuListAdapter(std::shared_ptr<ListViewComponent> list) : list_(std::move(list)) {}
  void clearItems() override {
    if (list_) list_->clearRows();
  }
  void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) override {
    if (list_ && !unavailable) list_->addRow(key, {label});
  }
  void addItem(const std::u16string& key, bool unavailable) override {
    if (list_ && !unavailable) list_->addNamedItem(key);
  }
  void setValue(const std::u16string& value) override {
    if (list_) list_->selectRow(value);
  }
  std::u16string getValue() override { return list_ ? list_->getSelectedKey() : std::u16string(); }

 private:
  std::shared_ptr<ListViewComponent> list_;
};
