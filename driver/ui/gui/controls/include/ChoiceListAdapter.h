// A list of options (a combo box or a list box) as coordinators drive it:
// items by key (an unavailable one left out), the selected key, and the step
// to the next item. Over no box every operation does nothing.
#pragma once
#include <memory>
#include <string>

#include "ControlAdapter.h"

template <class Box>
class ChoiceListAdapter : public ControlAdapter {
 public:
  explicit ChoiceListAdapter(std::shared_ptr<Box> box) : box_(std::move(box)) {}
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
  std::shared_ptr<Box> box_;
};
