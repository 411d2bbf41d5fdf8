// tesnav-sheet --walk: looks a sheet over as a user would, page by page:
// each tab and icon of a page's menus, and every dialog the page opens from
// a button that says it opens one ("...") or from a balloon, each checked
// by the layout check, typed into where it takes typing, and closed again;
// the sheet is cancelled afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "windows.h"

class SheetWalk {
 public:
  explicit SheetWalk(const LayoutCheck& check) : check_(check) {}

  // Walks the sheet of that frame; "walk: <where>" for each place looked
  // at, "fault: <where>: <what>" for each fault found there.
  void walk(HWND frame, const std::u16string& title);
  // A dialog or message box opened while walking: checked, then closed
  // (Cancel, else No, else OK). False when no walk is under way.
  bool onModal(HWND modal);
  // A dialog shown without waiting for the user: checked.
  void onShown(HWND dialog);

  const std::vector<std::string>& lines() const { return lines_; }
  size_t faultCount() const { return faults_; }

 private:
  void look(HWND window, const std::string& where, const std::vector<HWND>& sheetButtons = {});
  void tell(const std::string& where, const std::vector<std::string>& faults);
  void walkPage(HWND page, const std::string& where, const std::vector<HWND>& sheetButtons);
  void openDialogs(HWND page, const std::string& where);

  const LayoutCheck& check_;
  std::vector<std::string> lines_;
  size_t faults_ = 0;
  std::string place_;  // where the walk is: dialogs are told under it
  bool walking_ = false;
  std::map<HWND, int> tries_;  // how often each dialog was asked to close
};
