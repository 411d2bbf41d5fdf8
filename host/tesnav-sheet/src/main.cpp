// tesnav-sheet: opens the printing preferences (or, with --device, the
// printer properties) of a printer of the stand-in root as the print system
// does: the printer's interface module runs on the common property sheet,
// headless, under the title the print system gives it ("<printer> Printing
// Preferences", "<printer> Properties"). Each --set picks a value for an
// item of the item page, as a user would; then OK (or Cancel) closes the
// sheet (a page that refuses its entries stays with its warnings, which are
// printed, and the sheet is cancelled). Prints the sheet's pages, the
// messages the clicks and entries brought up, its items as the sheet showed them
// (--list adds each item's options) and the outcome: applied, saved as the
// user's defaults (--save), kept in the printer's properties, listed
// (--device --list, which closes with Cancel), or cancelled.
// --png writes a picture of the sheet; --apply presses Apply before OK;
// --page TITLE turns to another page first; then, in the order given,
// --click CAPTION clicks a control of it as a user would (a picture by
// "Picture: CAPTION"; a dialog the click opens is told with its controls
// and closed), --enter CAPTION=TEXT types the text into the field under
// that caption (or picks the drop-down entry of that text), --tab TITLE
// picks a tab of the page's tab menu, and --scroll N turns the wheel N
// notches over the page's scrolled area. Dialogs shown while the sheet
// opens and the addresses handed to the browser are listed after the sheet.
// --walk looks every page, menu tab and dialog of the sheet over as a
// user would and tells what is wrong with each (a shown internal name or
// placeholder, a cut text, overlapping or misplaced controls, missing or
// doubled mnemonics, a tab order against the layout); it fails on a fault.
// Choices (--set) and the list of items (--list) are made on the printer
// interface's built-in item page: with them (or with --item-page) the sheet
// is opened as it is without a user-interface library; otherwise the pages
// of that library are listed with their controls.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DriverConfig.h"
#include "DriverModules.h"
#include "ItemPage.h"
#include "DamagedHives.h"
#include "DamagedPrinter.h"
#include "PrinterInterface.h"
#include "SavedDevmode.h"
#include "SavedPreferences.h"
#include "SheetPages.h"
#include "SheetWalk.h"
#include "UserSteps.h"
#include "SettingNames.h"
#include "SystemError.h"
#include "commctrl.h"
#include "compstui.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/FileDialogs.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/SystemTexts.h"
#include "tesnav/Windows.h"
#include "windows.h"
#include "winspool.h"

namespace {

using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);

const tesnav::cli::Tool kTool{
    "tesnav-sheet",
    "usage: tesnav-sheet <printer> [--device] [--list] [--rows] [--item-page] [--set ITEM=VALUE]... [--page TITLE]\n"
    "                    [--click CAPTION]... [--enter CAPTION=TEXT]... [--tab TITLE]... [--scroll N]...\n"
    "                    [--key KEY]...\n"
    "                    [--dialog-enter CAPTION=TEXT]... [--dialog-click CAPTION]... [--dialog-key KEY]...\n"
    "                    [--dialog-ok]\n"
    "                    [--dialog-png FILE] [--file PATH] [--yes] [--shown-png FILE] [--png FILE] [--apply]\n"
    "                    [--cancel] [--save] [--walk]\n"
    "  --device   the printer's properties instead of its printing preferences\n"
    "  --list     each item of the item page with its name and options\n"
    "  --rows     each row of the page's list views below its line (\"cell | cell\")\n"
    "  --item-page  the built-in item page, as without a user-interface library\n"
    "  --set      ITEM by its name or label, VALUE by an option's name or label (any case),\n"
    "             or the text or number to enter\n"
    "  --page     turns to the page of that title, with or without its & and in any case\n"
    "             (again and again, in the order given; with --set, --list or --item-page the\n"
    "             sheet is the built-in item page, whose one page is Advanced);\n"
    "             --click clicks the control of that caption (as the page shows it, with or without its &)\n"
    "             (a picture as \"Picture: CAPTION\", Help the sheet's button when the page has none);\n"
    "             a dialog it opens is listed and closed; a help topic opened is listed\n"
    "  --enter    types TEXT into the field under CAPTION, or picks the list entry of that text\n"
    "  --tab      picks the tab of that title of the page's tab menu; --scroll turns the wheel N notches\n"
    "  --key      presses a key on the page: Tab, Shift+Tab, Enter, Space, Escape, an arrow, Alt+LETTER\n"
    "  --dialog-enter, --dialog-click, --dialog-key  the same, in their order, in the dialog a click opens;\n"
    "             --dialog-ok closes it with OK (else Cancel); --dialog-png pictures it first\n"
    "  --file     the path every file dialog answers; --yes answers Yes to every question\n"
    "  --shown-png  a picture of the first dialog shown without waiting for the user\n"
    "  --png      a picture of the sheet; --apply presses Apply before OK (or Cancel); --cancel presses Cancel\n"
    "  --save     keeps the printing preferences as the user's defaults of the printer\n"
    "  --walk     looks every page, menu tab and dialog over and tells its faults (then cancels)\n"};

struct Options {
  std::u16string printer;
  bool device = false;
  bool cancel = false;
  bool save = false;
  bool apply = false;
  bool list = false;
  bool rows = false;
  bool itemPage = false;
  bool walk = false;
  // Pages turned, then clicks, entries, tabs, the wheel and keys on them, in their order.
  std::vector<Action> actions;
  // In the dialog a click opens: clicks, entries and keys, in their order.
  std::vector<Action> dialogActions;
  bool dialogOk = false;
  std::string dialogPng;
  std::u16string file;
  bool yes = false;
  std::string png;
  std::string shownPng;
  std::vector<Choice> choices;
};

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// 0 when the options are read; else the status to end with.
int parse(int argc, char** argv, Options& o, bool& done) {
  done = false;
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool takesValue = a == "--png" || a == "--set" || a == "--page" || a == "--click" || a == "--enter" ||
                            a == "--tab" || a == "--scroll" || a == "--dialog-enter" || a == "--dialog-click" ||
                            a == "--dialog-png" || a == "--shown-png" || a == "--file" || a == "--key" ||
                            a == "--dialog-key";
    if (takesValue && i + 1 >= argc) return tesnav::cli::mistake(kTool, a + " needs a value");
    if (tesnav::cli::isHelp(a)) {
      done = true;
      return tesnav::cli::help(kTool);
    } else if (a == "--device")
      o.device = true;
    else if (a == "--cancel")
      o.cancel = true;
    else if (a == "--save")
      o.save = true;
    else if (a == "--apply")
      o.apply = true;
    else if (a == "--rows")
      o.rows = true;
    else if (a == "--list")
      o.list = true;
    else if (a == "--item-page")
      o.itemPage = true;
    else if (a == "--walk")
      o.walk = true;
    else if (a == "--png")
      o.png = argv[++i];
    else if (a == "--shown-png")
      o.shownPng = argv[++i];
    else if (a == "--page")
      o.actions.push_back({Action::Page, tesnav::utf16FromUtf8(argv[++i]), {}});
    else if (a == "--key") {
      if (!knownKey(argv[++i])) return tesnav::cli::mistake(kTool, std::string("no key \"") + argv[i] + "\"");
      o.actions.push_back({Action::Key, tesnav::utf16FromUtf8(argv[i]), {}});
    } else if (a == "--click")
      o.actions.push_back({Action::Click, tesnav::utf16FromUtf8(argv[++i]), {}});
    else if (a == "--tab")
      o.actions.push_back({Action::Tab, tesnav::utf16FromUtf8(argv[++i]), {}});
    else if (a == "--dialog-click")
      o.dialogActions.push_back({Action::Click, tesnav::utf16FromUtf8(argv[++i]), {}});
    else if (a == "--dialog-key") {
      if (!knownKey(argv[++i])) return tesnav::cli::mistake(kTool, std::string("no key \"") + argv[i] + "\"");
      o.dialogActions.push_back({Action::Key, tesnav::utf16FromUtf8(argv[i]), {}});
    }
    else if (a == "--dialog-ok")
      o.dialogOk = true;
    else if (a == "--dialog-png")
      o.dialogPng = argv[++i];
    else if (a == "--file")
      o.file = tesnav::utf16FromUtf8(argv[++i]);
    else if (a == "--yes")
      o.yes = true;
    else if (a == "--dialog-enter") {
      std::string caption, text;
      if (!tesnav::cli::splitSetting(argv[++i], caption, text) || text.empty())
        return tesnav::cli::mistake(kTool, std::string("--dialog-enter needs CAPTION=TEXT: ") + argv[i]);
      o.dialogActions.push_back({Action::Enter, tesnav::utf16FromUtf8(caption), tesnav::utf16FromUtf8(text)});
    } else if (a == "--scroll") {
      const std::string notches = argv[++i];
      if (notches.empty() || notches.find_first_not_of("-0123456789") != std::string::npos)
        return tesnav::cli::mistake(kTool, "--scroll needs a number of notches: " + notches);
      o.actions.push_back({Action::Scroll, tesnav::utf16FromUtf8(notches), {}});
    } else if (a == "--enter") {
      std::string caption, text;
      if (!tesnav::cli::splitSetting(argv[++i], caption, text))
        return tesnav::cli::mistake(kTool, a + " needs CAPTION=TEXT: " + argv[i]);
      o.actions.push_back({Action::Enter, tesnav::utf16FromUtf8(caption), tesnav::utf16FromUtf8(text)});
    } else if (a == "--set") {
      std::string item, value;
      if (!tesnav::cli::splitSetting(argv[++i], item, value))
        return tesnav::cli::mistake(kTool, std::string("--set needs ITEM=VALUE: ") + argv[i]);
      o.choices.push_back({tesnav::utf16FromUtf8(item), tesnav::utf16FromUtf8(value)});
    } else if (tesnav::cli::isOption(a) || named) {
      return tesnav::cli::unknownWord(kTool, a);
    } else {
      o.printer = tesnav::utf16FromUtf8(a);
      named = true;
    }
  }
  if (!named || o.printer.empty()) return tesnav::cli::mistake(kTool, "no printer named");
  for (const std::string& png : {o.png, o.dialogPng, o.shownPng}) {
    if (png.empty()) continue;
    const std::filesystem::path folder = std::filesystem::absolute(png).parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
      return tesnav::cli::failure(kTool, "cannot write " + png + ": no folder " + folder.string());
  }
  return 0;
}

void warnOfSavedDevmode(const tesnav::host::PrinterInterface& driver, const std::u16string& printer) {
  const std::string fault = tesnav::host::SavedDevmodeFault(driver, printer);
  if (!fault.empty()) std::fprintf(stderr, "tesnav-sheet: warning: %s\n", fault.c_str());
}

// The print system frames the driver's sheet: its header carries the title
// of the dialog the user opened.
SheetFn driverSheet = nullptr;
std::u16string sheetTitle;

LONG WINAPI framedSheet(PROPSHEETUI_INFO* info, LPARAM lParam) {
  const LONG answer = driverSheet(info, lParam);
  if (info && info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER && lParam) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (!header->pTitle || !*header->pTitle) header->pTitle = const_cast<LPWSTR>(sheetTitle.c_str());
  }
  return answer;
}

// What the sheet's rows and, with --list, the items' options say.
std::vector<std::string> itemLines(HWND page, bool withOptions, const std::vector<ModelItem>& model) {
  std::vector<std::string> lines;
  for (const PageItem& item : pageItems(page)) {
    lines.push_back("  " + narrow(rowOf(item)));
    const std::u16string control = withOptions ? describeControl(page, item, model) : std::u16string();
    if (!control.empty()) lines.push_back("      " + narrow(control));
  }
  for (const std::u16string& line : pageLegend(page)) lines.push_back("  legend: " + narrow(line));
  return lines;
}

// "<lead><caption>: <text>" for each message box shown since the first of them.
void appendBoxes(std::vector<std::string>& lines, const std::string& lead, size_t first) {
  const std::vector<tesnav::msgbox::Record> shown = tesnav::msgbox::records();
  for (size_t i = first; i < shown.size(); ++i)
    lines.push_back(lead + narrow(shown[i].caption) + ": " + narrow(shown[i].text));
}

// The names no text of the sheet may show: the model's items and options,
// lower-case words (numbers are values, and a capital marks a name a user
// gave, such as a watermark's "Confidential", and so does a letter beyond
// ASCII).
std::set<std::u16string> internalNames(const std::vector<ModelItem>& model) {
  std::set<std::u16string> names;
  auto add = [&](const std::u16string& name) {
    const bool number = name.find_first_not_of(u"0123456789") == std::u16string::npos;
    const bool capital = name.find_first_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ") != std::u16string::npos;
    const bool ascii = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    if (!number && !capital && ascii) names.insert(name);
  };
  for (const ModelItem& item : model) {
    add(item.named.name);
    for (const tesnav::cli::Named& option : item.options) add(option.name);
  }
  return names;
}

// Why no page of that title is there, with the titles there are; on the
// built-in item page, also where the others are.
std::string noPage(HWND frame, const std::u16string& title, bool itemPage) {
  const std::string no = "no page \"" + narrow(title) + "\" (pages: " + pageTitles(frame) + ")";
  if (!itemPage) return no;
  return no + ": --set, --list and --item-page open the built-in item page, which has no other; the sheet's own "
              "pages open without them, to act in with --click, --enter and --tab";
}

// A run that only lists the printer's properties (--device --list with
// nothing chosen, clicked, typed or applied) closes them with Cancel: OK
// would write them to the printer (its data, and the spooler told), and
// listing saves nothing. The printing preferences are kept only with
// --save; their OK writes only what was changed or found damaged.
bool onlyLists(const Options& o) {
  if (!o.device || !o.list || !o.choices.empty() || o.apply) return false;
  return std::all_of(o.actions.begin(), o.actions.end(), [](const Action& a) { return a.kind == Action::Page; });
}

std::string outcome(const Options& o, LONG shown, DWORD result) {
  const std::string code = " (result " + std::to_string(result) + ")";
  if (onlyLists(o)) return "listed" + code + ": nothing changed";
  // The printer's properties ask the printer for its options as they open
  // and apply its answer themselves: that stays after a Cancel, and the
  // sheet's result says so.
  if (shown != CPSUI_OK && o.device && result == CPSUI_OK)
    return "cancelled" + code +
           ": the sheet applied the printer's options as it opened (it asks the printer for them); they stay in "
           "the printer's properties";
  if (shown != CPSUI_OK) return "cancelled" + code + ": nothing changed";
  // Cancel after an Apply (or after what the page applied itself, such as
  // the printer's answer to Get from the Printer) keeps what was applied.
  if (o.cancel && o.device) return "cancelled" + code + ": what was applied before stays in the printer's properties";
  if (o.cancel && o.save) return "cancelled" + code + ": what was applied before is saved as the user's defaults";
  if (o.cancel) return "cancelled" + code + ": what was applied before stays (--save keeps it as the user's defaults)";
  if (o.device) return "saved" + code + " in the printer's properties";
  if (o.save) return "saved" + code + " as the user's defaults of the printer";
  return "applied" + code + ": not kept (--save keeps the choices as the user's defaults)";
}

// The choices the settings of a document sheet closed with OK do not hold,
// once the driver's conversion has checked them against the model (as the
// print system keeps them).
std::vector<std::string> keptOrNot(const Options& o, const tesnav::host::PrinterInterface& driver, LONG shown,
                                   const std::vector<BYTE>& output, const std::vector<Chosen>& chosen) {
  if (o.device || shown != CPSUI_OK || chosen.empty()) return {};
  std::vector<BYTE> kept = output;
  Json::Value settings;
  if (!driver.convert(o.printer, kept) || !driver.settingsOf(kept, settings)) return {};
  return droppedChoices(chosen, settings);
}

// Why the driver showed no sheet, in words: a printer its driver never
// installed (added without the driver's printer event) has no model for the
// sheet to show.
std::string whyNotShown(HANDLE printer, DWORD error) {
  DWORD type = 0, needed = 0;
  const DWORD model = GetPrinterDataExW(printer, u"PrinterDriverData", u"DriverModelName", &type, nullptr, 0, &needed);
  if (model == ERROR_FILE_NOT_FOUND)
    return "the driver could not show the sheet: the printer was never installed by its driver (added with "
           "--no-driver-event), so it has no model; `tesnav-spool remove` and `tesnav-spool add` install it";
  return "the driver could not show the sheet" + (error ? " (" + tesnav::cli::errorText(error) + ")" : std::string());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool done = false;
  if (const int status = parse(argc, argv, o, done); status != 0 || done) return status;
  tesnav::host::WarnOfSetAsideHives("tesnav-sheet");
  const std::string printerText = narrow(o.printer);
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(o.printer, config)) {
    const std::string damaged = tesnav::host::DamagedPrinterText(o.printer);
    return tesnav::cli::failure(kTool, damaged.empty() ? tesnav::cli::noPrinter(printerText) : damaged);
  }
  const tesnav::host::DriverModules modules = tesnav::host::driverModulesOf(config);
  const std::string driverFolder = modules.folder;
  if (const std::string fault = tesnav::host::DriverConfigFault(driverFolder); !fault.empty())
    return tesnav::cli::failure(kTool, fault);
  const bool itemPage = !o.choices.empty() || o.list || o.itemPage;
  const std::string folder = itemPage ? itemPageFolder(driverFolder) : driverFolder;
  if (folder.empty())
    return tesnav::cli::failure(kTool, "cannot make the item page's driver folder under " +
                                           tesnav::rootSubfolder("tesnav-sheet"));
  // The printer interface module the printer's install record names, in
  // the folder the sheet is shown from.
  const std::string interfaceModule = folder + "/" + narrow(config.configFile);
  const std::unique_ptr<tesnav::host::PrinterInterface> driver =
      config.configFile.empty() ? nullptr
                                : tesnav::host::PrinterInterface::load(interfaceModule, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!driver)
    return tesnav::cli::failure(kTool,
                                "cannot load " + interfaceModule + " (" + tesnav::cli::errorText(GetLastError()) + ")");
  driverSheet = driver->find<SheetFn>(o.device ? "DrvDevicePropertySheets" : "DrvDocumentPropertySheets");
  // The printer's properties change the printer itself: they are opened
  // for its administration, as the print system opens them for an
  // administrator; a user who may not administer it gets them opened with
  // a user's rights, to look at.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  const bool opened =
      driverSheet &&
      (OpenPrinterW(o.printer.c_str(), &printer, o.device ? &admin : nullptr) ||
       (o.device && GetLastError() == ERROR_ACCESS_DENIED && OpenPrinterW(o.printer.c_str(), &printer, nullptr)));
  if (!opened) {
    const std::string why = driverSheet ? "cannot open the printer (" + tesnav::cli::errorText(GetLastError()) + ")"
                                        : "the printer's interface module has no property sheets";
    return tesnav::cli::failure(kTool, why);
  }
  // The page shows labels; the model's databases know the names behind them.
  const bool named = !o.choices.empty() || o.list || o.walk;
  const std::vector<ModelItem> model = named ? ModelItemsOf(*driver, printer) : std::vector<ModelItem>();
  sheetTitle = o.device ? tesnav::ui::propertiesTitle(o.printer) : tesnav::ui::preferencesTitle(o.printer);
  std::u16string name = o.printer;
  std::vector<BYTE> input = savedUserDevmode(printer);
  if (!o.device) warnOfSavedDevmode(*driver, o.printer);
  const std::string damagedOptions = tesnav::host::DamagedDeviceOptionsText(*driver, printer, o.printer);
  if (!damagedOptions.empty()) std::fprintf(stderr, "tesnav-sheet: warning: %s\n", damagedOptions.c_str());
  std::vector<BYTE> output(4840, 0);
  DOCUMENTPROPERTYHEADER document{sizeof(DOCUMENTPROPERTYHEADER),
                                  0,
                                  printer,
                                  name.data(),
                                  input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data()),
                                  reinterpret_cast<DEVMODEW*>(output.data()),
                                  0,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (input.empty() ? 0u : DM_IN_BUFFER)};
  DEVICEPROPERTYHEADER device{sizeof(DEVICEPROPERTYHEADER), 0, printer, name.data()};

  std::string error;
  int errorStatus = 1;
  std::vector<std::string> lines;
  const LayoutCheck check(internalNames(model));
  SheetWalk walk(check);
  ShownDialogs shownDialogs(sheetTitle, o.shownPng, [&](HWND dialog) {
    if (o.walk) walk.onShown(dialog);
  });
  if (!o.file.empty()) tesnav::ui::answerFileDialogs([&](bool, const OPENFILENAMEW&) { return o.file; });
  if (o.yes) tesnav::msgbox::scriptReplies(std::vector<int>(16, IDYES));
  // A dialog a click opens is told, with its controls, and closed; the
  // first gets the dialog actions.
  bool dialogActed = false;
  std::vector<Chosen> chosen;
  tesnav::ui::whileModal([&](HWND modal) {
    if (!modal || tesnav::ui::text(modal) == sheetTitle) return false;
    if (walk.onModal(modal)) return true;
    lines.push_back("dialog: " + narrow(tesnav::ui::text(modal)));
    const bool acting = !dialogActed;
    dialogActed = true;
    for (const Action& action : acting ? o.dialogActions : std::vector<Action>{}) {
      std::string unknown;
      const FieldEntry entry = action.kind == Action::Enter ? enterField(modal, action.target, action.text)
                                                            : FieldEntry{FieldEntry::NoField, {}};
      const bool done = action.kind == Action::Key     ? pressKey(modal, action.target, unknown)
                        : action.kind == Action::Enter ? entry.outcome == FieldEntry::Typed
                                                       : clickCaption(modal, action.target);
      // A field that does not take what was typed refuses it, with its rule.
      if (!done && error.empty())
        error = entry.outcome == FieldEntry::Refused ? "--dialog-enter: " + entry.rule
                                                     : "no control \"" + narrow(action.target) + "\" in the dialog",
        errorStatus = 2;
      if (done && action.kind == Action::Key) lines.push_back("  " + focusLine());
    }
    const std::vector<std::string> controls = controlLines(modal, o.rows);
    for (const std::string& control : controls) lines.push_back("  " + control);
    if (acting && error.empty() && !o.dialogPng.empty()) {
      // The picture paints the dialog whole, children included, as a capture
      // of the window asks it to: what painted before it came up is not kept.
      RedrawWindow(modal, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      if (!tesnav::ui::savePng(modal, o.dialogPng)) error = "cannot write " + o.dialogPng;
    }
    // A question the dialog asks is answered Yes with --yes.
    const bool yes = !acting && o.yes && GetDlgItem(modal, IDYES);
    SendMessageW(modal, WM_COMMAND, yes ? IDYES : acting && o.dialogOk && error.empty() ? IDOK : IDCANCEL, 0);
    return true;
  });
  tesnav::ui::onModal(sheetTitle, [&](HWND frame) {
    lines = {"sheet: " + narrow(sheetTitle)};
    const std::vector<std::string> pages = pageLines(frame);
    lines.insert(lines.end(), pages.begin(), pages.end());
    if (o.walk) {
      walk.walk(frame, sheetTitle);
      tesnav::ui::click(GetDlgItem(frame, IDCANCEL));
      return;
    }
    // The steps run page by page: each page turned to is listed, with what
    // its steps brought up, before the next is turned to.
    HWND page = PropSheet_GetCurrentPageHwnd(frame);
    std::u16string title;
    auto runSteps = [&](size_t from, size_t to) {
      const size_t shownBefore = tesnav::msgbox::records().size();
      const int beeps = tesnav::ui::beepCount();
      for (size_t i = from; i < to && error.empty(); ++i) {
        if (!runAction(page, o.actions[i], error)) errorStatus = 2;
        if (o.actions[i].kind == Action::Key && error.empty()) lines.push_back(focusLine());
      }
      if (tesnav::ui::beepCount() > beeps)
        lines.push_back("refused characters: " + std::to_string(tesnav::ui::beepCount() - beeps));
      appendBoxes(lines, "message: ", shownBefore);
      if (!title.empty()) lines.push_back("page: " + narrow(title));
      const std::vector<std::string> controls = controlLines(page, o.rows);
      lines.insert(lines.end(), controls.begin(), controls.end());
      lines.push_back(sheetButtonsLine(frame));
    };
    size_t from = 0;
    for (size_t i = 0; i <= o.actions.size() && error.empty(); ++i) {
      if (i < o.actions.size() && o.actions[i].kind != Action::Page) continue;
      // The page's steps so far, then the turn (a title the sheet does not have is a usage mistake).
      if (i > from || i == o.actions.size() || !title.empty()) runSteps(from, i);
      if (i == o.actions.size()) break;
      title = turnTo(frame, o.actions[i].target);
      if (title.empty()) error = noPage(frame, o.actions[i].target, itemPage), errorStatus = 2;
      page = PropSheet_GetCurrentPageHwnd(frame);
      from = i + 1;
    }
    for (const Choice& choice : o.choices) {
      if (!error.empty()) break;
      Chosen made;
      const ChoiceResult result = choose(page, choice, model, error, made);
      if (result == ChoiceResult::Taken) chosen.push_back(made);
      if (result != ChoiceResult::Taken) errorStatus = result == ChoiceResult::Mistake ? 2 : 1;
    }
    const std::vector<std::string> items = itemLines(page, o.list, model);
    lines.insert(lines.end(), items.begin(), items.end());
    if (o.list) {
      const std::vector<std::string> hidden = hiddenItemLines(page, model, o.device);
      lines.insert(lines.end(), hidden.begin(), hidden.end());
    }
    if (error.empty() && !o.png.empty() && !tesnav::ui::savePng(frame, o.png)) error = "cannot write " + o.png;
    if (error.empty() && o.apply) tesnav::ui::click(GetDlgItem(frame, IDC_PS_APPLYNOW));
    const size_t boxes = tesnav::msgbox::records().size();
    tesnav::ui::click(GetDlgItem(frame, error.empty() && !o.cancel && !onlyLists(o) ? IDOK : IDCANCEL));
    // A page that refuses its entries stays, with its warnings; the
    // user then gives up with Cancel.
    if (PropSheet_GetCurrentPageHwnd(frame)) {
      appendBoxes(lines, "warning: ", boxes);
      if (error.empty()) error = "OK was refused: the page stays", errorStatus = 1;
      tesnav::ui::click(GetDlgItem(frame, IDCANCEL));
    }
  });
  DWORD result = 0;
  const LONG shown = CommonPropertySheetUIW(
      nullptr, framedSheet, o.device ? reinterpret_cast<LPARAM>(&device) : reinterpret_cast<LPARAM>(&document),
      &result);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  for (const std::string& line : afterSheetLines(shownDialogs)) std::printf("%s\n", line.c_str());
  for (const std::string& line : walk.lines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);  // what the sheet showed comes before a failure's text
  int status = 0;
  if (o.walk && walk.faultCount()) {
    status = tesnav::cli::failure(kTool, "the walk found " + std::to_string(walk.faultCount()) + " faults");
  } else if (!error.empty()) {
    status = errorStatus == 2 ? tesnav::cli::mistake(kTool, error) : tesnav::cli::failure(kTool, error, errorStatus);
  } else if (shown < 0) {
    status = tesnav::cli::failure(kTool, whyNotShown(printer, GetLastError()));
  } else if (const std::vector<std::string> dropped = keptOrNot(o, *driver, shown, output, chosen); !dropped.empty()) {
    for (const std::string& line : dropped) std::printf("refused: %s\n", line.c_str());
    status = tesnav::cli::failure(kTool, "the sheet did not keep every choice: nothing is saved");
  } else {
    if (o.save && !o.device && shown == CPSUI_OK && result == CPSUI_OK) {
      // The user's own default, as printing preferences keep it.
      DWORD saveError = 0;
      if (!savePreferences(*driver, printer, o.printer, input, output, saveError))
        status = tesnav::cli::failure(kTool,
                                      "the settings could not be saved (" + tesnav::cli::errorText(saveError) + ")");
    }
    if (status == 0) std::printf("%s\n", outcome(o, shown, result).c_str());
  }
  ClosePrinter(printer);
  return status;
}
