// What a user would find wrong with a page or dialog as it shows: a text
// that is an internal name (an item or option name of the model, a wording
// key such as "page_finishing") or holds a placeholder ("$min", "%s"), a
// text wider than its control, two controls that overlap where neither
// holds the other, a control outside its page or under a tab strip, a
// caption without a mnemonic or with one another caption of the page has,
// a tab order that does not follow the layout, a window that shows no text
// but its buttons', a blank between two characters of Japanese text, and a
// title cut under the caption's buttons.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "windows.h"

class LayoutCheck {
 public:
  // `names`: the internal names no text may show (the model's item and option names).
  explicit LayoutCheck(std::set<std::u16string> names);

  // The faults of a page or dialog as it shows now, each "<what>: <detail>".
  // `sheetButtons`: buttons outside the window whose letters it shares (a
  // sheet's Apply, which answers on every page).
  std::vector<std::string> faults(HWND window, const std::vector<HWND>& sheetButtons = {}) const;
  // The faults of a title: its text, and, for a top-level window, whether it
  // fits its caption.
  std::vector<std::string> titleFaults(HWND window, const std::u16string& title) const;
  // The faults of one text shown to the user ("name", "placeholder").
  std::vector<std::string> textFaults(const std::u16string& text) const;

 private:
  std::set<std::u16string> names_;
};
