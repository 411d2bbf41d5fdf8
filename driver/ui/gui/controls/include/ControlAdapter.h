// How coordinators drive a control without knowing its class: items by key,
// the selected value, and the control's own step. An adapter over no control
// does nothing (and answers the empty value).
#pragma once
#include <memory>
#include <string>

class ControlAdapter {
 public:
  virtual ~ControlAdapter() = default;
  virtual void clearItems() {}
  virtual void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) {
    (void)key, (void)label, (void)unavailable;
  }
  virtual void addItem(const std::u16string& key, bool unavailable) { (void)key, (void)unavailable; }
  virtual void setValue(const std::u16string& value) { (void)value; }
  virtual std::u16string getValue() { return {}; }
  virtual void activate() {}
};
