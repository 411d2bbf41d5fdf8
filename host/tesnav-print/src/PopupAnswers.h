// The print-time dialogs of a job answered as the command line says, as a
// user would answer them: in each dialog the driver's pop-up shows while the
// document starts, the fields named by their captions get their texts, then
// OK closes it (with --dialog-ok), else Cancel. A dialog that keeps its
// entries after OK (a refused entry, a rejected account) is cancelled, with
// the warnings it showed. What each dialog came to is kept for the run's
// messages. While it lives it answers only the pop-up's own dialogs (shown
// with no owner); a caller's own scripts for them come first.
#pragma once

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
  // The first entry whose caption no dialog shown had; empty when each was
  // typed in one.
  std::string unknownField() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};
