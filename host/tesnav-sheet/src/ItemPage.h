// The built-in item page of a sheet as tesnav-sheet reads and changes it:
// its items with their labels, values and options, and a user's choice of
// an item and a value, each named by name or label without regard to case.
// The page shows labels only; the printer model's items (`ModelItem`) give
// the names behind them.
#pragma once

#include <string>
#include <vector>

#include "ModelItems.h"
#include "windows.h"

struct PageItem {
  std::u16string label;  // as the tree shows it
  std::u16string value;  // as the tree shows it; empty for an item without a control
  bool hasControl = false;
  bool disabled = false;
  std::u16string row;  // the whole row of the tree
};

struct Choice {
  std::u16string item;
  std::u16string value;
};

// The driver folder as the print system sees it when the configuration
// names no user-interface library, so that the sheet is the built-in item
// page: links to every file, and the configuration without GUI_DllName
// (under the stand-in root, made once for each driver folder and
// configuration, and used in place by every run, also runs side by side; one
// damaged since it was made is made again). Empty when it cannot be made: a
// link stands in the way of the root's folder (told), or the root cannot be
// written.
std::string itemPageFolder(const std::string& driverFolder);
// The items of the page, top to bottom; empty when the page is no item page.
std::vector<PageItem> pageItems(HWND page);
// The item's row as the tool tells it: as the tree shows it, but a button
// of the sheet's own pages without the Off or On the page gives it.
std::u16string rowOf(const PageItem& item);
// The lines under the tree that tell what the marks on its rows mean.
std::vector<std::u16string> pageLegend(HWND page);
// The options of a list item as the page offers them (hidden ones left
// out), after selecting it; empty for an item that takes text or a number.
std::vector<std::u16string> optionsOf(HWND page, const PageItem& item);
// "options: A, B" or "takes a number" / "takes text", after selecting it,
// led by "name: N; " where the name differs from the label other than in case;
// a button of the sheet's own pages (its label ends with "...") and an item
// the page has no control for are told as such.
std::u16string describeControl(HWND page, const PageItem& item, const std::vector<ModelItem>& model);
// The model's items of the sheet (the printer's properties' when `device`)
// that the page does not show now, because the model's rules hide them:
// "  Label (name) (hidden now)" with their options below; the items with no
// wording (the model's inner working) are left out.
std::vector<std::string> hiddenItemLines(HWND page, const std::vector<ModelItem>& model, bool device);
// A choice as the model names it: the item's label and name, and the value
// (an option's name, or the text or number) the settings should then hold.
struct Chosen {
  std::u16string label;
  std::u16string name;
  std::u16string value;
};
enum class ChoiceResult { Taken, Mistake, Refused };
// Makes the choice on the page. A Mistake (an item or option the page does
// not have, a button, a text too long) and a Refusal (a disabled item, a value the page
// does not keep) come with the reason, naming the item's options where the
// value is none of them.
ChoiceResult choose(HWND page, const Choice& choice, const std::vector<ModelItem>& model, std::string& error,
                    Chosen& chosen);
// "<label>=<value> (the sheet keeps <kept>)" for each choice that the
// settings `kept` (name to value) do not hold as chosen.
std::vector<std::string> droppedChoices(const std::vector<Chosen>& chosen, const Json::Value& kept);
