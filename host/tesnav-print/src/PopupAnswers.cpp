#include "PopupAnswers.h"

#include "SheetPages.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"
#include "windows.h"

struct PopupAnswers::State {
  bool active = true;
  bool ok = false;
  std::vector<Entry> entries;
  std::vector<bool> typed;
  struct Shown {
    std::string title, outcome;
    bool accepted = false;
  };
  std::vector<Shown> shown;
};

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The pop-up's dialogs are screens of the driver's own, shown with no owner;
// a box a dialog shows is owned by it.
bool isPopupDialog(HWND modal) {
  return modal && !GetParent(modal) && GetWindowLongPtrW(modal, GWLP_USERDATA) != 0;
}

// Types the entries the dialog has fields for; then OK or Cancel.
void answer(PopupAnswers::State& s, HWND dialog) {
  PopupAnswers::State::Shown shown{narrow(tesnav::ui::text(dialog)), "cancelled", false};
  for (size_t i = 0; i < s.entries.size(); ++i)
    if (enterText(dialog, s.entries[i].caption, s.entries[i].text)) s.typed[i] = true;
  if (s.ok) {
    const size_t boxes = tesnav::msgbox::records().size();
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    shown.accepted = !IsWindow(dialog) || !IsWindowVisible(dialog);
    if (shown.accepted) {
      shown.outcome = "answered";
    } else {
      // OK refused what was entered: the user gives up.
      shown.outcome = "cancelled: OK refused its entries";
      const std::vector<tesnav::msgbox::Record> said = tesnav::msgbox::records();
      for (size_t i = boxes; i < said.size(); ++i) shown.outcome += ": " + narrow(said[i].text);
    }
  } else {
    shown.outcome = "cancelled (--dialog-ok answers it with OK)";
  }
  if (!shown.accepted && IsWindow(dialog)) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  s.shown.push_back(shown);
}

}  // namespace

PopupAnswers::PopupAnswers(std::vector<Entry> entries, bool ok) : state_(std::make_shared<State>()) {
  state_->ok = ok;
  state_->typed.assign(entries.size(), false);
  state_->entries = std::move(entries);
  std::weak_ptr<State> state = state_;
  tesnav::ui::whileModal([state](HWND modal) {
    const std::shared_ptr<State> s = state.lock();
    if (!s || !s->active || !isPopupDialog(modal)) return false;
    answer(*s, modal);
    return true;
  });
}

PopupAnswers::~PopupAnswers() { state_->active = false; }

std::vector<std::string> PopupAnswers::lines() const {
  std::vector<std::string> lines;
  for (const State::Shown& shown : state_->shown) lines.push_back("dialog: " + shown.title + ": " + shown.outcome);
  return lines;
}

std::string PopupAnswers::refusal() const {
  for (const State::Shown& shown : state_->shown)
    if (!shown.accepted) return "the print-time dialog \"" + shown.title + "\" was " + shown.outcome;
  return std::string();
}

std::string PopupAnswers::unknownField() const {
  for (size_t i = 0; i < state_->entries.size(); ++i)
    if (!state_->typed[i]) return narrow(state_->entries[i].caption);
  return std::string();
}
