// The list box as coordinators drive it: items by key (an unavailable one
// left out), the selected key, and the step to the next item.
#pragma once
#include <memory>

#include "ControlAdapter.h"
#include "ListBoxComponent.h"

class ListBoxListener : public ControlAdapter {
 public:
  explicit ListBoxListener(std::shared_ptr<ListBoxComponent> box) : box_(std::move(box)) {}
  void clearItems() override {
    if (box_) box_->resetItems();
  }
  void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) override {
    if (box_ && !unavailable) box_->insertItem(key, label);
  }
  void addItem(const std::u16string& key, bool unavailable) override {
    if (box_ && !unavailable) box_->insertWordedItem(key);
  }
  void setValue(const std::u16string& value) override {
    if (box_) box_->selectItem(value);
  }
  std::u16string getValue() override { return box_ ? box_->selectedItem() : std::u16string(); }
  void activate() override {
    if (box_) box_->selectNextItem();
  }

 private:
  std::shared_ptr<ListBoxComponent> box_;
};
