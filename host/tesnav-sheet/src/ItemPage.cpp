#include "ItemPage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SettingNames.h"
#include "tesnav/Root.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

bool cutSuffix(std::u16string& text, const std::u16string& suffix) {
  if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  text.resize(text.size() - suffix.size());
  return true;
}

PageItem itemOfRow(const std::u16string& row) {
  PageItem item;
  item.row = row;
  std::u16string text = row;
  cutSuffix(text, u" [warning]") || cutSuffix(text, u" [stop]");
  item.disabled = cutSuffix(text, u" (disabled)");
  const size_t colon = text.find(u": ");
  item.hasControl = colon != std::u16string::npos || (!text.empty() && text.back() == u':');
  item.label = colon != std::u16string::npos ? text.substr(0, colon) : text;
  if (colon != std::u16string::npos) item.value = text.substr(colon + 2);
  return item;
}

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The model's item the page shows under `label`; null for none.
const ModelItem* modelItemOf(const std::vector<ModelItem>& model, const std::u16string& label) {
  for (const ModelItem& m : model)
    if (m.named.label == label) return &m;
  return nullptr;
}

// The page's items by label and, where the model has them, by name.
std::vector<tesnav::cli::Named> namedItems(const std::vector<PageItem>& items, const std::vector<ModelItem>& model) {
  std::vector<tesnav::cli::Named> named;
  for (const PageItem& item : items) {
    const ModelItem* m = modelItemOf(model, item.label);
    named.push_back({m ? m->named.name : u"", item.label});
  }
  return named;
}

// The page's options of `item` by label and, where the model has them, by
// name; a hidden option stays an empty entry.
std::vector<tesnav::cli::Named> namedOptions(const std::vector<std::u16string>& labels, const ModelItem* item) {
  std::vector<tesnav::cli::Named> named;
  for (const std::u16string& label : labels) {
    tesnav::cli::Named option{u"", label};
    for (size_t i = 0; item && !label.empty() && i < item->options.size(); ++i)
      if (item->options[i].label == label) {
        option.name = item->options[i].name;
        break;
      }
    named.push_back(option);
  }
  return named;
}

// An item whose label ends with "..." is a button of the library's sheet
// (it opens a dialog there), not a setting: the item page shows it as a
// list of Off and On all the same.
bool isButton(const std::u16string& label) {
  for (const std::u16string& dots : {std::u16string(u"..."), std::u16string(u"\u2026")})
    if (label.size() > dots.size() && label.compare(label.size() - dots.size(), dots.size(), dots) == 0) return true;
  return false;
}

const char kButtonWords[] = "a button of the sheet's own pages (it opens a dialog there), nothing to set";

HWND shownControl(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  return control && IsWindowVisible(control) ? control : nullptr;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// What an item page's driver folder is made of: a link to each of the driver
// folder's entries and the configuration without the user-interface library.
struct ItemPageMaking {
  std::vector<fs::path> entries;
  std::string ini;
};

std::string textOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the placed folder is what `making` makes: its configuration as
// written and every link leading to its entry. A folder damaged since (its
// configuration changed, a link gone or turned into something else) is not.
bool wholeFolder(const fs::path& folder, const ItemPageMaking& making) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(folder / "tesnavcl.ini", ec)) ||
      textOf(folder / "tesnavcl.ini") != making.ini)
    return false;
  for (const fs::path& entry : making.entries)
    if (fs::read_symlink(folder / entry.filename(), ec) != entry || ec) return false;
  return true;
}

// Takes a damaged folder out of its place whole (a run beside it still
// using it keeps what it has open) and removes it.
void removeDamaged(const fs::path& folder) {
  std::error_code ec;
  const fs::path aside = folder.string() + ".damaged-" + std::to_string(getpid());
  fs::rename(folder, aside, ec);
  if (!ec) fs::remove_all(aside, ec);
}

}  // namespace

std::string itemPageFolder(const std::string& driverFolder) {
  std::error_code ec;
  const fs::path source = fs::absolute(driverFolder, ec);
  ItemPageMaking making;
  for (const auto& entry : fs::directory_iterator(source, ec))
    if (entry.path().filename() != "tesnavcl.ini") making.entries.push_back(entry.path());
  std::sort(making.entries.begin(), making.entries.end());
  std::ifstream in(source / "tesnavcl.ini");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("GUI_DllName", 0) != 0) making.ini += line + "\n";
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&](const std::string& text) {
    for (unsigned char c : text + '\0') hash = (hash ^ c) * 1099511628211ull;
  };
  mix(source.string());
  for (const fs::path& entry : making.entries) mix(entry.filename().string());
  mix(making.ini);
  char name[48];
  std::snprintf(name, sizeof name, "item-page-driver-%016llx", static_cast<unsigned long long>(hash));

  // Made once for each such driver and then used in place by every run:
  // built aside and renamed into place whole, so that a run beside it
  // never sees a part of one, nor one taken away under it. One that was
  // damaged since is made again; none is made through a link.
  const fs::path base = tesnav::rootSubfolder("tesnav-sheet");
  const fs::path folder = base / name;
  if (!tesnav::ownStorePath(folder.string())) return {};
  if (fs::exists(fs::symlink_status(folder, ec))) {
    if (wholeFolder(folder, making)) return folder.string();
    removeDamaged(folder);
  }
  const fs::path building = base / (std::string(name) + ".part-" + std::to_string(getpid()));
  fs::remove_all(building, ec);
  if (!fs::create_directory(building, ec)) return {};
  for (const fs::path& entry : making.entries) fs::create_symlink(entry, building / entry.filename(), ec);
  std::ofstream(building / "tesnavcl.ini") << making.ini;
  fs::rename(building, folder, ec);
  if (ec) fs::remove_all(building, ec);  // another run placed it first
  return wholeFolder(folder, making) ? folder.string() : std::string();
}

std::vector<PageItem> pageItems(HWND page) {
  std::vector<PageItem> items;
  for (const std::u16string& row : tesnav::cpsui::itemRows(page)) items.push_back(itemOfRow(row));
  return items;
}

std::vector<std::u16string> optionsOf(HWND page, const PageItem& item) {
  std::vector<std::u16string> options;
  if (!item.hasControl || !tesnav::cpsui::clickItem(page, item.label)) return options;
  HWND list = shownControl(page, tesnav::cpsui::kListId);
  if (!list) return options;
  for (std::u16string option : tesnav::ui::items(list)) {
    cutSuffix(option, u" (disabled)");
    options.push_back(option);  // hidden options stay as empty texts: indices follow the list
  }
  return options;
}

std::u16string rowOf(const PageItem& item) {
  const std::u16string shown = item.label + u": " + item.value;
  if (!isButton(item.label) || item.row.compare(0, shown.size(), shown) != 0) return item.row;
  return item.label + item.row.substr(shown.size());
}

std::u16string describeControl(HWND page, const PageItem& item, const std::vector<ModelItem>& model) {
  if (!item.hasControl) return u"";
  const ModelItem* m = modelItemOf(model, item.label);
  const std::u16string name = m && tesnav::cli::folded(m->named.name) != tesnav::cli::folded(item.label)
                                  ? u"name: " + m->named.name + u"; "
                                  : u"";
  if (isButton(item.label)) return name + tesnav::utf16FromUtf8(kButtonWords);
  const std::vector<std::u16string> options = optionsOf(page, item);
  if (!options.empty()) return name + u"options: " + tesnav::cli::listNamed(namedOptions(options, m));
  if (shownControl(page, tesnav::cpsui::kNumberId)) return name + u"takes a number";
  if (shownControl(page, tesnav::cpsui::kEditId)) return name + u"takes text";
  // A list of its own (the chapter pages) is edited on the sheet's own pages.
  return name + u"set on the sheet's own pages, not here";
}

namespace {

// The model's items the page does not show.
std::vector<const ModelItem*> hiddenItems(HWND page, const std::vector<ModelItem>& model, bool device) {
  const std::vector<PageItem> items = pageItems(page);
  std::vector<const ModelItem*> hidden;
  for (const ModelItem& m : model) {
    bool shown = m.deviceOption != device;
    for (const PageItem& item : items) shown = shown || item.label == m.named.label;
    if (!shown) hidden.push_back(&m);
  }
  return hidden;
}

// The value the page now shows for the item of that label.
std::u16string shownValue(HWND page, const std::u16string& label) {
  for (const PageItem& item : pageItems(page))
    if (item.label == label) return item.value;
  return u"";
}

// A whole number written out in full ("05", "-3"); false for any other
// text, "-" and "--5" among them.
bool wholeNumber(const std::string& text, long long& value) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end && *end == 0;
}

// Numbers compare by value ("05" is 5), other texts as they are.
bool sameValue(const std::u16string& shown, const std::u16string& asked) {
  const std::string a = narrow(shown), b = narrow(asked);
  long long x = 0, y = 0;
  return a == b || (wholeNumber(a, x) && wholeNumber(b, y) && x == y);
}

// A secret's box shows a mask in place of what was typed into it.
bool shownMasked(const std::u16string& shown) {
  return !shown.empty() && shown.find_first_not_of(u'*') == std::u16string::npos;
}

ChoiceResult refused(std::string& error, const std::string& why) {
  error = why;
  return ChoiceResult::Refused;
}

ChoiceResult mistake(std::string& error, const std::string& why) {
  error = why;
  return ChoiceResult::Mistake;
}

}  // namespace

std::vector<std::u16string> pageLegend(HWND page) {
  HWND legend = shownControl(page, tesnav::cpsui::kLegendId);
  std::vector<std::u16string> lines;
  if (!legend) return lines;
  std::u16string text = tesnav::ui::text(legend);
  for (size_t end; !text.empty(); text.erase(0, end == std::u16string::npos ? text.size() : end + 1)) {
    end = text.find(u'\n');
    lines.push_back(text.substr(0, end));
  }
  return lines;
}

std::vector<std::string> hiddenItemLines(HWND page, const std::vector<ModelItem>& model, bool device) {
  std::vector<std::string> lines;
  for (const ModelItem* m : hiddenItems(page, model, device)) {
    // An item with no wording of its own is the model's inner working (what
    // a pop-up stores, the job's identity), never shown to the user.
    if (m->named.label == m->named.name) continue;
    lines.push_back("  " + narrow(tesnav::cli::listNamed({m->named})) + " (hidden now)");
    if (isButton(m->named.label))
      lines.push_back(std::string("      ") + kButtonWords);
    else if (!m->options.empty())
      lines.push_back("      options: " + narrow(tesnav::cli::listNamed(m->options)));
  }
  return lines;
}

ChoiceResult choose(HWND page, const Choice& choice, const std::vector<ModelItem>& model, std::string& error,
                    Chosen& chosen) {
  const std::vector<PageItem> items = pageItems(page);
  const int index = tesnav::cli::findNamed(namedItems(items, model), choice.item);
  if (index < 0) {
    std::vector<tesnav::cli::Named> hidden;
    for (const ModelItem* m : hiddenItems(page, model, false)) hidden.push_back(m->named);
    for (const ModelItem* m : hiddenItems(page, model, true)) hidden.push_back(m->named);
    const int known = tesnav::cli::findNamed(hidden, choice.item);
    return mistake(error, known >= 0 ? "\"" + narrow(choice.item) +
                                           "\" is not on the sheet now: the model's rules hide it with the current "
                                           "settings (--list tells the items shown and hidden)"
                                     : "no item \"" + narrow(choice.item) + "\" on the sheet (--list shows its items)");
  }
  const PageItem& item = items[static_cast<size_t>(index)];
  if (isButton(item.label))
    return mistake(error, "\"" + narrow(item.label) + "\" is " + kButtonWords +
                              ": open the sheet without --set and --list and --click it on its page");
  const ModelItem* m = modelItemOf(model, item.label);
  chosen = Chosen{item.label, m ? m->named.name : u"", choice.value};
  const std::vector<tesnav::cli::Named> options = namedOptions(optionsOf(page, item), m);
  if (!options.empty()) {
    const int option = tesnav::cli::findNamed(options, choice.value);
    if (option < 0)
      return mistake(error, "no option \"" + narrow(choice.value) + "\" for \"" + narrow(item.label) +
                                "\" (options: " + narrow(tesnav::cli::listNamed(options)) + ")");
    const tesnav::cli::Named& picked = options[static_cast<size_t>(option)];
    chosen.value = picked.name.empty() ? picked.label : picked.name;
    // A disabled item already showing the value asked for changes nothing.
    if (item.value == picked.label) return ChoiceResult::Taken;
    HWND list = shownControl(page, tesnav::cpsui::kListId);
    if (item.disabled || !list || !IsWindowEnabled(list))
      return refused(error, "\"" + narrow(item.label) + "\" cannot be changed now: the sheet shows it disabled");
    if (!tesnav::ui::selectItem(list, option) || shownValue(page, item.label) != picked.label)
      return refused(error, "the sheet did not take \"" + narrow(picked.label) + "\" for \"" + narrow(item.label) +
                                "\" (it shows \"" + narrow(shownValue(page, item.label)) + "\")");
    return ChoiceResult::Taken;
  }
  for (int id : {tesnav::cpsui::kEditId, tesnav::cpsui::kNumberId}) {
    HWND edit = shownControl(page, id);
    if (!edit) continue;
    if (!IsWindowEnabled(edit)) break;
    // The box takes no more than the item allows: a longer value is a
    // mistake to tell, not one to cut silently.
    const auto limit = static_cast<size_t>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    if (limit > 0 && choice.value.size() > limit)
      return mistake(error, tesnav::cli::tooLong(narrow(item.label), limit, narrow(choice.value), m && m->secret));
    SetWindowTextW(edit, choice.value.c_str());  // as a paste over the whole text
    const std::u16string shown = shownValue(page, item.label);
    if (!sameValue(shown, choice.value) && !(shownMasked(shown) && !choice.value.empty()))
      return refused(error, "the sheet did not take \"" + narrow(choice.value) + "\" for \"" + narrow(item.label) +
                                "\" (it shows \"" + narrow(shown) + "\")");
    return ChoiceResult::Taken;
  }
  return refused(error, "\"" + narrow(item.label) + "\" takes no value here" +
                            (item.disabled ? ": the sheet shows it disabled" : ""));
}

std::vector<std::string> droppedChoices(const std::vector<Chosen>& chosen, const Json::Value& kept) {
  std::vector<std::string> lines;
  for (const Chosen& c : chosen) {
    const std::string name = narrow(c.name);
    if (name.empty() || !kept.isMember(name)) continue;
    const std::string value = kept[name].asString();
    if (!sameValue(tesnav::utf16FromUtf8(value), c.value))
      lines.push_back(narrow(c.label) + "=" + narrow(c.value) + " (the sheet keeps " + value + ")");
  }
  return lines;
}
