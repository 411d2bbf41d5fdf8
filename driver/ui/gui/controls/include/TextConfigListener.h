// A read-only text control as the edit box a stored-text coordinator drives:
// it only shows the texts it is given; it answers the empty text and takes
// no limits, character type or refused words.
#pragma once
#include <memory>

#include "EditBoxComponent.h"

class TextConfigListener : public EditBoxAdapter {
 public:
  explicit TextConfigListener(std::shared_ptr<GuiComponent> text) : EditBoxAdapter(nullptr), text_(std::move(text)) {}
  std::u16string getText() override { return {}; }
  void setText(const std::u16string& text) override {
    if (text_) text_->setText(text);
  }
  void setLengthRange(uint32_t, uint32_t) override {}
  void setCharType(const std::u16string&) override {}
  void setRequired(bool) override {}
  void setNgWords(const std::vector<std::u16string>&) override {}

 private:
  std::shared_ptr<GuiComponent> text_;
};
