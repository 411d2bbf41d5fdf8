#include "PopupAnswers.h"

#include <set>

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
  std::string refusedEntry;  // the first entry a field refused, with the field's rule
  struct Shown {
    std::string title, outcome;
    std::vector<PageField> fields;  // as the dialog was closed
    bool accepted = false;
  };
  std::vector<Shown> shown;
  std::set<size_t> toldBoxes;
};

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The pop-up's dialogs are screens of the driver's own, shown with no owner;
// a box a dialog shows is owned by it.
bool isPopupDialog(HWND modal) {
  return modal && !GetParent(modal) && GetWindowLongPtrW(modal, GWLP_USERDATA) != 0;
}

// A box's text as one line: without the line ends it closes with.
std::string line(const std::u16string& text) {
  std::string said = narrow(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
  return said;
}

// ": <caption>: <text>" for each message box shown from `first` on, each
// kept as told.
std::string boxesSince(PopupAnswers::State& s, size_t first) {
  std::string said;
  const std::vector<tesnav::msgbox::Record> boxes = tesnav::msgbox::records();
  for (size_t i = first; i < boxes.size(); ++i) {
    said += ": " + narrow(boxes[i].caption) + ": " + line(boxes[i].text);
    s.toldBoxes.insert(i);
  }
  return said;
}

// Types the entries the dialog has fields for; then OK or Cancel.
void answer(PopupAnswers::State& s, HWND dialog) {
  PopupAnswers::State::Shown shown{narrow(tesnav::ui::text(dialog)), "cancelled", {}, false};
  std::string refused;
  for (size_t i = 0; i < s.entries.size() && refused.empty(); ++i) {
    const FieldEntry entry = enterField(dialog, s.entries[i].caption, s.entries[i].text);
    if (entry.outcome == FieldEntry::Typed) s.typed[i] = true;
    if (entry.outcome == FieldEntry::Refused) refused = entry.rule;
  }
  if (!refused.empty()) {
    // As a user who sees a field keep less than was typed, the dialog is
    // given up.
    shown.outcome = "cancelled: " + refused;
    if (s.refusedEntry.empty()) s.refusedEntry = refused;
  } else if (s.ok) {
    shown.fields = pageFields(dialog);
    const size_t boxes = tesnav::msgbox::records().size();
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    shown.accepted = !IsWindow(dialog) || !IsWindowVisible(dialog);
    // OK refused what was entered: the user gives up.
    shown.outcome = shown.accepted ? "answered" : "cancelled: OK refused its entries";
    shown.outcome += boxesSince(s, boxes);
  } else {
    shown.outcome = "cancelled (--dialog-ok answers it with OK)";
  }
  if (shown.fields.empty()) shown.fields = pageFields(dialog);
  if (!shown.accepted && IsWindow(dialog)) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  s.shown.push_back(shown);
}

// "\"A\", \"B\"": the fields' captions, quoted.
std::string quoted(const std::vector<PageField>& fields) {
  std::string list;
  for (const PageField& field : fields) list += (list.empty() ? "\"" : ", \"") + narrow(field.caption) + "\"";
  return list.empty() ? "no field" : list;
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

std::string PopupAnswers::mistake(const std::function<std::string()>& noneShown) const {
  if (!state_->refusedEntry.empty()) return "--dialog-enter: " + state_->refusedEntry;
  for (size_t i = 0; i < state_->entries.size(); ++i) {
    if (state_->typed[i]) continue;
    std::string fields;
    for (const State::Shown& shown : state_->shown)
      fields += (fields.empty() ? ": " : "; ") + ("the dialog \"" + shown.title + "\" has ") + quoted(shown.fields);
    return "no print-time dialog has a field \"" + narrow(state_->entries[i].caption) + "\"" +
           (state_->shown.empty() ? " (none was shown: " + noneShown() + ")" : fields);
  }
  return std::string();
}

std::string PopupAnswers::dialogWith(const std::u16string& caption) const {
  for (const State::Shown& shown : state_->shown)
    for (const PageField& field : shown.fields)
      if (field.caption == caption) return shown.title;
  return std::string();
}

int PopupAnswers::filled(const std::u16string& caption) const {
  for (const State::Shown& shown : state_->shown)
    for (const PageField& field : shown.fields)
      if (shown.accepted && field.caption == caption) return field.text.empty() ? 0 : 1;
  return -1;
}

std::vector<std::string> PopupAnswers::untoldBoxes(size_t first) const {
  std::vector<std::string> lines;
  const std::vector<tesnav::msgbox::Record> boxes = tesnav::msgbox::records();
  for (size_t i = first; i < boxes.size(); ++i)
    if (!state_->toldBoxes.count(i)) lines.push_back("message: " + narrow(boxes[i].caption) + ": " + line(boxes[i].text));
  return lines;
}
