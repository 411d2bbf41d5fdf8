// The inputs of one screen that must be valid before the user may leave it:
// registered components, self-checking validators and capabilities-database
// text items with length limits. A check moves the focus to the first bad
// control and shows one warning box listing a wording for each bad input.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "windows.h"

class MetaDataIF;

// A control whose input is checked: 0 valid, 1 invalid, 2 the two entries differ.
class CheckedInput {
 public:
  virtual ~CheckedInput() = default;
  virtual std::u16string getName() const = 0;
  virtual void setFocus() = 0;
  virtual int32_t checkInput() = 0;
};

class InputValidator {
 public:
  virtual ~InputValidator() = default;
  virtual std::u16string getName() const = 0;
  virtual bool isValid() = 0;
};

class InputChecker {
 public:
  static std::shared_ptr<InputChecker> create(HWND window, MetaDataIF* metaData);
  virtual ~InputChecker() = default;

  virtual void addComponent(const std::shared_ptr<CheckedInput>& component);
  virtual void addValidator(const std::shared_ptr<InputValidator>& validator);
  virtual void addItemName(const std::u16string& name);
  virtual bool check(bool showMessages);

  // Warning boxes are held back for this long after the last one closed.
  static constexpr uint64_t kWarningPauseMs = 500;

 private:
  InputChecker(HWND window, MetaDataIF* metaData) : metaData_(metaData), window_(window) {}
  bool hasEntry(const std::u16string& name) const;
  int32_t checkItem(const std::u16string& name);
  void showWarning(const std::vector<std::u16string>& keys);

  MetaDataIF* metaData_;
  HWND window_;
  std::vector<std::pair<std::u16string, std::shared_ptr<CheckedInput>>> entries_;
  std::vector<std::shared_ptr<InputValidator>> validators_;
  // Monotonic milliseconds when the last box closed; none shown yet at first.
  uint64_t lastWarningClock_ = 0;
  bool warningShown_ = false;
};
