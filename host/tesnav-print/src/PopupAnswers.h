// The print-time dialogs of a job answered as the command line says, as a
// user would answer them: in each dialog the driver's pop-up shows while the
// document starts, the fields named by their captions get their texts, then
// OK closes it (with --dialog-ok), else Cancel. A dialog that keeps its
// entries after OK (a refused entry, a rejected account) is cancelled, with
// the warnings it showed; so is one whose field does not take what was
// typed (longer than it takes, characters it does not take), a mistake of
// the command line. What each dialog came to is kept for the run's
// messages. While it lives it answers only the pop-up's own dialogs (shown
// with no owner); a caller's own scripts for them come first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PopupAnswers {
 public:
  struct Entry {
    std::u16string caption, text;
  };
  PopupAnswers(std::vector<Entry> entries, bool ok);
  PopupAnswers(const PopupAnswers&) = delete;
  PopupAnswers& operator=(const PopupAnswers&) = delete;
  ~PopupAnswers();

  // "dialog: <title>: <what came of it>" for each dialog shown.
  std::vector<std::string> lines() const;
  // Why the pop-up let no job print: the first dialog not closed with OK,
  // with what stopped it; empty when every dialog shown was.
  std::string refusal() const;
  // The first mistake of the command line's entries: one a field refused,
  // with the field's rule; else one whose caption no dialog shown had, with
  // the captions each dialog had, or, when none was shown, `noneShown()`
  // (why none was). Empty when every entry was typed whole.
  std::string mistake(const std::function<std::string()>& noneShown) const;
  // The title of the first dialog shown that has a field of `caption`;
  // empty when none had.
  std::string dialogWith(const std::u16string& caption) const;
  // Whether the field of `caption` of a dialog closed with OK held a text
  // then (1) or was empty (0); -1 when no dialog closed with OK had it.
  int filled(const std::u16string& caption) const;
  // "message: <caption>: <text>" for each message box shown from the
  // `first` of the stand-in's record on that no dialog's outcome told.
  std::vector<std::string> untoldBoxes(size_t first) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};
