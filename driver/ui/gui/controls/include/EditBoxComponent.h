// A single-line text field: a character-type filter applied while the user
// types (refused characters are removed with a beep), extra allowed and
// forbidden characters, a length range whose maximum counts bytes of the
// ANSI code page while typing and characters when checked, a required flag,
// refused whole texts (NG words) and an optional password mask.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GuiComponent.h"

class CheckedInput;
class EditBoxAdapter;

class EditBoxComponent : public GuiComponent {
 public:
  static std::shared_ptr<EditBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                  std::weak_ptr<Coordinator> owner,
                                                  const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                  bool mask);
  static std::shared_ptr<EditBoxAdapter> makeAdapter(const std::shared_ptr<EditBoxComponent>& component);
  // The box as a screen's input checker checks it (by validate), under its name.
  static std::shared_ptr<CheckedInput> makeCheckedInput(const std::shared_ptr<EditBoxComponent>& component);
  EditBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                   std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                   bool mask);

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void onCommandNotification(int32_t code) override;
  // Shows the window; an edit box takes no caption from the text source.
  void updateText() override;
  void setText(const std::u16string& text) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"EditBoxComponent"; }

  virtual std::u16string getText();
  virtual void setLengthRange(uint32_t minimum, uint32_t maximum);
  // "type", "type;allowed" or "type;allowed;forbidden", the sets as
  // comma-separated "0x" codes; a malformed text keeps the previous filter.
  virtual void setCharType(const std::u16string& specification);
  virtual void setRequired(bool flag) { required_ = flag; }
  // 1 when the text is refused (length out of range, or an NG word), else 0.
  virtual int validate();
  virtual void selectAll();
  virtual void setNgWords(const std::vector<std::u16string>& words) { ngWords_ = words; }
  // The whole window text (empty without a window).
  virtual std::u16string readWindowText();
  virtual void applyMask();
  virtual void saveCaret();
  virtual void restoreCaret();
  // The caret one back and a beep.
  virtual void rejectCharacter();
  // Removes refused characters and cuts the text to the byte limit; true
  // when the result is complete (always, for plain text).
  virtual bool filterText(std::u16string& text);

  const std::u16string& charType() const { return charType_; }
  uint32_t minimumLength() const { return minimumLength_; }
  uint32_t maximumLength() const { return maximumLength_; }

 protected:
  bool settingText() const { return settingText_; }

 private:
  bool refuses(char16_t character) const;
  static uint32_t ansiLength(const std::u16string& text);

  int32_t savedCaret_ = 0;
  bool mask_;
  std::u16string charType_ = u"nocheck";
  std::vector<char16_t> allowed_;
  std::vector<char16_t> forbidden_;
  uint32_t maximumLength_ = 0;
  uint32_t minimumLength_ = 0;
  bool settingText_ = false;
  bool required_ = true;
  std::vector<std::u16string> ngWords_;
};

// How a coordinator drives an edit box (or a box derived from it) without
// knowing its class; over no box every operation does nothing.
class EditBoxAdapter {
 public:
  explicit EditBoxAdapter(std::shared_ptr<EditBoxComponent> box) : box_(std::move(box)) {}
  virtual ~EditBoxAdapter() = default;
  virtual std::u16string getText() { return box_ ? box_->getText() : std::u16string(); }
  virtual void setText(const std::u16string& text) {
    if (box_) box_->setText(text);
  }
  virtual void setLengthRange(uint32_t minimum, uint32_t maximum) {
    if (box_) box_->setLengthRange(minimum, maximum);
  }
  virtual void setCharType(const std::u16string& specification) {
    if (box_) box_->setCharType(specification);
  }
  virtual void setRequired(bool flag) {
    if (box_) box_->setRequired(flag);
  }
  virtual void setNgWords(const std::vector<std::u16string>& words) {
    if (box_) box_->setNgWords(words);
  }

 private:
  std::shared_ptr<EditBoxComponent> box_;
};
