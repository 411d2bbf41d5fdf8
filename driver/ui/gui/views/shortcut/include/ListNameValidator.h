// A list view as an input the screen checks before it applies: valid while
// every row has a name of its own that is none of the reserved ones.
#pragma once
#include <memory>
#include <string>

#include "InputChecker.h"

class ListViewComponent;

class ListNameValidator : public InputValidator {
 public:
  explicit ListNameValidator(std::shared_ptr<ListViewComponent> list) : list_(std::move(list)) {}
  std::u16string getName() const override;
  bool isValid() override;

 private:
  std::shared_ptr<ListViewComponent> list_;
};
