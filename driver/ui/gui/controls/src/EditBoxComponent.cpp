/*
 * Runs an edit control that corrects its text while it is being typed. On EN_UPDATE the text is
 * read back, refused characters are removed and the rest is cut to the maximum length; a changed
 * text is written back before the owner is notified. settingText_ is true while the program itself
 * sets the text, which keeps such changes from being reported. validate applies the length range
 * and the list of barred words on request, directly or through the CheckedInput wrapper.
 */
#include "EditBoxComponent.h"

#include <algorithm>
#include <cwctype>
#include <new>
#include <stdexcept>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "InputChecker.h"
#include "MakeShared.h"
#include "StringUtil.h"
#include "win/codepage.h"

namespace {

bool isAscii(char16_t c) { return c < 0x80; }
// The ASCII test is needed because iswalpha also accepts letters beyond ASCII, such as accented
// ones.
bool isAsciiLetter(char16_t c) { return isAscii(c) && std::iswalpha(c); }
bool isAsciiDigit(char16_t c) { return isAscii(c) && std::iswdigit(c); }

struct CharTypeRow {
  const char16_t* type;
  bool (*accepts)(char16_t);
};

// The character types and what each accepts; any other type accepts everything.
const CharTypeRow kCharTypes[] = {
    {u"alphabet", [](char16_t c) { return isAsciiLetter(c); }},
    {u"numeric", [](char16_t c) { return isAsciiDigit(c); }},
    {u"alphanumeric", [](char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c); }},
    {u"printableascii", [](char16_t c) { return isAscii(c) && !std::iswcntrl(c); }},
    {u"validpjl", [](char16_t c) { return c != u'"' && (c == u'\t' || !std::iswcntrl(c)); }},
};

// The "0x" elements of a comma-separated list as characters (low 16 bits);
// other elements are ignored, unreadable digits give the character 0.
std::vector<char16_t> readCodes(const std::u16string& list) {
  std::vector<char16_t> codes;
  for (const std::u16string& element : SplitString(list, u",", true)) {
    if (!StartsWith(element, u"0x") && !StartsWith(element, u"0X")) continue;
    unsigned long code = 0;
    try {
      code = std::stoul(WideToUtf8(element), nullptr, 16);
    } catch (...) {
      code = 0;
    }
    // "0x41" gives 'A', and so does "0x10041" once the high bits are masked off; a plain "66" was
    // skipped above for lack of the prefix.
    codes.push_back(static_cast<char16_t>(code & 0xFFFF));
  }
  return codes;
}

// Lets a form check an edit box through the CheckedInput interface. It shares ownership of the
// box; without one, the name is empty and the check gives 0.
class EditBoxInput : public CheckedInput {
 public:
  explicit EditBoxInput(std::shared_ptr<EditBoxComponent> box) : box_(std::move(box)) {}
  std::u16string getName() const override { return box_ ? box_->getName() : std::u16string(); }
  void setFocus() override {
    if (box_) box_->setFocus();
  }
  int32_t checkInput() override { return box_ ? box_->validate() : 0; }

 private:
  std::shared_ptr<EditBoxComponent> box_;
};

bool contains(const std::vector<char16_t>& set, char16_t c) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

}  // namespace

std::shared_ptr<EditBoxComponent> EditBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                           HWND parent, std::weak_ptr<Coordinator> owner,
                                                           const std::shared_ptr<ControlIdPool>& pool,
                                                           MetaDataIF* textSource, bool mask) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new EditBoxComponent(name, rect, id, parent, std::move(owner), pool, textSource, mask));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<EditBoxAdapter> EditBoxComponent::makeAdapter(const std::shared_ptr<EditBoxComponent>& component) {
  return makeShared(new EditBoxAdapter(component));
}

std::shared_ptr<CheckedInput> EditBoxComponent::makeCheckedInput(const std::shared_ptr<EditBoxComponent>& component) {
  return makeShared(new EditBoxInput(component));
}

EditBoxComponent::EditBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                   std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                   MetaDataIF* textSource, bool mask)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      mask_(mask) {}

// A text or limit set before the window existed is given to it.
HWND EditBoxComponent::createWindow() {
  HWND window = makeWindow(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, u"Edit", text(), style() | 0x50030080);
  if (window && maximumLength_) SendMessageW(window, EM_LIMITTEXT, maximumLength_, 0);
  return window;
}

bool EditBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  try {
    // Done ahead of each message, so the mask is in place before the base class handles it; a
    // failure here does not stop the message.
    applyMask();
  } catch (...) {
  }
  return GuiComponent::onCommand(window, message, wParam, lParam, result);
}

void EditBoxComponent::onCommandNotification(int32_t code) {
  try {
    // EN_UPDATE comes before the control redraws, so a refused character is taken out before it
    // shows.
    if (code != EN_UPDATE) return;
    const std::u16string typed = readWindowText();
    std::u16string copy = typed;
    filterText(copy);
    // Writing back can raise another EN_UPDATE inside this one. That inner call finds the text
    // already filtered and writes nothing, and settingText_ keeps it from notifying, so the owner
    // hears once, from the outer call.
    if (copy != typed) setText(copy);
    if (auto owner = ownerCoordinator())
      if (!settingText_) owner->onNotify(0, nullptr);
  } catch (...) {
  }
}

void EditBoxComponent::updateText() {
  try {
    show();
    // Handlers added before the window existed start to hear it now.
    if (hasMessageHandlers()) subclass();
    applyMask();
  } catch (...) {
  }
}

// The flag is restored, not cleared: a text set while the program's own
// text is being filtered stays the program's.
void EditBoxComponent::setText(const std::u16string& text) {
  const bool outer = settingText_;
  try {
    // An unchanged text is left alone, so neither the caret moves nor a notification is raised.
    if (text == readWindowText()) return;
    // Replacing the text puts the caret at the start, so its position is taken before and given
    // back after.
    saveCaret();
    settingText_ = true;
    GuiComponent::setText(text);
    settingText_ = outer;
    restoreCaret();
  } catch (...) {
    settingText_ = outer;
  }
}

std::u16string EditBoxComponent::getText() { return readWindowText(); }

std::u16string EditBoxComponent::readWindowText() {
  try {
    if (!getHwnd()) return {};
    const int length = GetWindowTextLengthW(getHwnd());
    if (length <= 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(getHwnd(), &text[0], length + 1);
    // GetWindowTextLengthW may report more than the real length, so the count really copied
    // decides. This also drops the extra place for the terminator.
    text.resize(static_cast<size_t>(std::max(0, copied)));
    return text;
  } catch (...) {
    return {};
  }
}

void EditBoxComponent::setLengthRange(uint32_t minimum, uint32_t maximum) {
  minimumLength_ = minimum;
  maximumLength_ = maximum;
  if (getHwnd()) SendMessageW(getHwnd(), EM_LIMITTEXT, maximum, 0);
}

void EditBoxComponent::setCharType(const std::u16string& specification) {
  try {
    // The form is type;allowed;forbidden, the last two being optional. "numeric;0x2D;0x30" accepts
    // digits and '-', but not '0'. A wrong number of parts throws before anything is assigned, so
    // the earlier rules stay.
    const WideStringList parts = SplitString(specification, u";", true);
    if (parts.empty() || parts.size() > 3) throw std::runtime_error("PSD chartype : Syntax Error.");
    charType_ = parts[0];
    allowed_ = parts.size() >= 2 ? readCodes(parts[1]) : std::vector<char16_t>{};
    forbidden_ = parts.size() == 3 ? readCodes(parts[2]) : std::vector<char16_t>{};
  } catch (...) {
  }
}

bool EditBoxComponent::refuses(char16_t character) const {
  // The order sets the rank: forbidden_ beats allowed_, and allowed_ beats the character type.
  if (contains(forbidden_, character)) return true;
  if (contains(allowed_, character)) return false;
  for (const CharTypeRow& row : kCharTypes)
    if (charType_ == row.type) return !row.accepts(character);
  return false;
}

uint32_t EditBoxComponent::ansiLength(const std::u16string& text) {
  if (text.empty()) return 0;
  // Without an output buffer the call only returns the bytes needed in the thread's ANSI code
  // page; in code page 932 a kanji counts as 2. If it fails, the number of UTF-16 units is used
  // instead.
  const int bytes = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  return bytes > 0 ? static_cast<uint32_t>(bytes) : static_cast<uint32_t>(text.size());
}

bool EditBoxComponent::filterText(std::u16string& text) {
  // i stays put after an erase, since the next character has moved into its place: under
  // "numeric", "1a2" becomes "12" with one beep. The loop after it drops characters from the end
  // until the ANSI length fits, so three kanji of 2 bytes under a limit of 4 lose one.
  for (size_t i = 0; i < text.size();) {
    if (refuses(text[i])) {
      text.erase(i, 1);
      rejectCharacter();
    } else {
      ++i;
    }
  }
  while (!text.empty() && ansiLength(text) > maximumLength_) text.pop_back();
  return true;
}

int EditBoxComponent::validate() {
  try {
    const std::u16string text = readWindowText();
    // With a range of 4 to 8, "abc" fails. An empty text passes this test unless required_ is set,
    // and a disabled box skips it, but the barred words below are compared in every case.
    if (isEnabled() && !(text.empty() && !required_) && (text.size() < minimumLength_ || text.size() > maximumLength_))
      return 1;
    return std::find(ngWords_.begin(), ngWords_.end(), text) != ngWords_.end() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void EditBoxComponent::selectAll() {
  if (getHwnd()) SendMessageW(getHwnd(), EM_SETSEL, 0, -1);
}

void EditBoxComponent::applyMask() {
  // Without a mask or a window there is nothing to do, so callers need not test for either.
  if (!mask_ || !getHwnd()) return;
  const LONG_PTR windowStyle = GetWindowLongPtrW(getHwnd(), GWL_STYLE);
  if (!(windowStyle & ES_PASSWORD)) SetWindowLongPtrW(getHwnd(), GWL_STYLE, windowStyle | ES_PASSWORD);
  SendMessageW(getHwnd(), EM_SETPASSWORDCHAR, u'*', 0);
}

void EditBoxComponent::saveCaret() {
  if (!getHwnd()) return;
  DWORD start = 0;
  // Only the start is asked for, so restoreCaret turns a selection into a plain caret at its
  // beginning.
  SendMessageW(getHwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  savedCaret_ = static_cast<int32_t>(start);
}

void EditBoxComponent::restoreCaret() {
  if (getHwnd()) SendMessageW(getHwnd(), EM_SETSEL, savedCaret_, savedCaret_);
}

void EditBoxComponent::rejectCharacter() {
  saveCaret();
  // The refused character stands just before the caret, so the caret steps back over it: behind
  // "12a" it goes from 3 to 2, and never below 0. It is moved in the window itself because setText
  // reads it from there again when it writes the filtered text.
  savedCaret_ = std::max(0, savedCaret_ - 1);
  restoreCaret();
  MessageBeep(MB_OK);
}
