// tesnav-sheet: opens the printing preferences (or, with --device, the
// printer properties) of a printer of the stand-in root as the print system
// does: the printer's interface module runs on the common property sheet,
// headless. Each --set picks a value for an item of the item page, as a user
// would; then OK (or Cancel) closes the sheet. Prints the outcome and the
// items as the sheet showed them; --save keeps the chosen settings as the
// user's default devmode of the printer, --png writes a picture of the sheet.
// The pages of the sheet are listed by their titles, with the page the sheet
// opened with and its size, and the controls of the current page (--page
// TITLE turns to another page first; --click CAPTION clicks a control of it
// as a user would; --enter CAPTION=TEXT types the text into the field under
// that caption, or picks the list entry of that text); --apply presses
// Apply before OK. Choices (--set)
// are made on the printer interface's built-in item page: with them the sheet
// is opened as it is without a user-interface library.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commctrl.h"
#include "compstui.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"
#include "windows.h"
#include "winspool.h"

namespace {

using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);

struct Choice {
    std::u16string item;
    std::u16string value;
};

struct Options {
    std::u16string printer;
    bool device = false;
    bool cancel = false;
    bool save = false;
    bool apply = false;
    std::u16string page;
    std::vector<std::u16string> clicks;
    std::vector<Choice> entries;
    std::string png;
    std::vector<Choice> choices;
};

int usage() {
    std::fprintf(stderr,
                 "usage: tesnav-sheet <printer> [--device] [--page TITLE] [--click CAPTION]... [--set ITEM=VALUE]...\n"
                 "                    [--enter CAPTION=TEXT]... [--png FILE] [--apply] [--cancel] [--save]\n"
                 "  ITEM is the text of an item of the sheet's item page, VALUE the option's text or the\n"
                 "  text or number to enter.\n");
    return 2;
}

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The user's choice on the item page; false when the page has no such item or value.
bool choose(HWND page, const Choice& choice, std::string& error) {
    if (!tesnav::cpsui::clickItem(page, choice.item)) {
        error = "no item \"" + narrow(choice.item) + "\"";
        return false;
    }
    HWND list = GetDlgItem(page, tesnav::cpsui::kListId);
    if (IsWindowVisible(list)) {
        const std::vector<std::u16string> options = tesnav::ui::items(list);
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == choice.value) return tesnav::ui::selectItem(list, static_cast<int>(i));
        error = "no option \"" + narrow(choice.value) + "\" for \"" + narrow(choice.item) + "\"";
        return false;
    }
    for (int id : {tesnav::cpsui::kEditId, tesnav::cpsui::kNumberId}) {
        HWND edit = GetDlgItem(page, id);
        if (!IsWindowVisible(edit)) continue;
        if (!IsWindowEnabled(edit)) break;
        SetWindowTextW(edit, choice.value.c_str());  // as a paste over the whole text
        return true;
    }
    error = "\"" + narrow(choice.item) + "\" takes no value here";
    return false;
}

HWND tabOf(HWND frame) { return tesnav::ui::find(frame, {u"SysTabControl32", u"", -1}); }

std::u16string tabTitle(HWND tab, int index) {
    char16_t title[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 255;
    SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    return title;
}

// "page N: <title>" for every tab of the sheet, then the page it opened with and its size.
std::vector<std::string> pageLines(HWND frame) {
    std::vector<std::string> lines;
    HWND tab = tabOf(frame);
    if (!tab) return lines;
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    const int current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    for (int i = 0; i < count; ++i) lines.push_back("page " + std::to_string(i + 1) + ": " + narrow(tabTitle(tab, i)));
    if (HWND page = PropSheet_GetCurrentPageHwnd(frame)) {
        RECT rect{};
        GetClientRect(page, &rect);
        lines.push_back("start page: " + narrow(tabTitle(tab, current)) + " (" + std::to_string(rect.right - rect.left) +
                        " x " + std::to_string(rect.bottom - rect.top) + ")");
    }
    return lines;
}

// Turns to the page of that title; false when the sheet has none.
bool turnTo(HWND frame, const std::u16string& title) {
    HWND tab = tabOf(frame);
    const int count = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i)
        if (tabTitle(tab, i) == title) return PropSheet_SetCurSel(frame, nullptr, i) != 0;
    return false;
}

bool isCheckBox(HWND control) {
    const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & 0xF;
    return tesnav::ui::className(control) == u"Button" && (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON);
}

// The controls of a page the user-interface library built, as the user sees them.
std::vector<std::string> controlLines(HWND page) {
    std::vector<std::string> lines;
    if (!page || GetDlgItem(page, tesnav::cpsui::kListId)) return lines;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        std::string line = "  " + narrow(tesnav::ui::className(child)) + ": " + narrow(tesnav::ui::text(child));
        if (isCheckBox(child)) line += SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [x]" : " [ ]";
        if (!IsWindowEnabled(child)) line += " (disabled)";
        lines.push_back(line);
    }
    return lines;
}

// A caption as the user reads it (without the mnemonic marks).
std::u16string readable(const std::u16string& caption) {
    std::u16string out;
    for (char16_t c : caption)
        if (c != u'&') out += c;
    return out;
}

// Types the text into the field that follows the caption (the caption's
// group holds it), or picks the entry of that text of a drop-down list.
bool enterText(HWND page, const Choice& entry) {
    HWND field = nullptr;
    for (HWND child = GetWindow(page, GW_CHILD); child && !field; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || readable(tesnav::ui::text(child)) != entry.item) continue;
        for (HWND next = GetWindow(child, GW_HWNDNEXT); next && !field; next = GetWindow(next, GW_HWNDNEXT)) {
            const std::u16string kind = tesnav::ui::className(next);
            if (IsWindowVisible(next) && (kind == u"Edit" || kind == u"ComboBoxEx32")) field = next;
        }
    }
    if (!field || !IsWindowEnabled(field)) return false;
    if (tesnav::ui::className(field) == u"ComboBoxEx32") {
        const std::vector<std::u16string> items = tesnav::ui::items(field);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == entry.value) return tesnav::ui::selectItem(field, static_cast<int>(i));
        return false;
    }
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    tesnav::ui::type(entry.value);
    return true;
}

// Clicks the visible control of the page whose caption that is.
bool clickCaption(HWND page, const std::u16string& caption) {
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && tesnav::ui::text(child) == caption) return tesnav::ui::click(child);
    return false;
}

// The driver folder as the print system sees it when the configuration names
// no user-interface library: links to every file, and the configuration
// without GUI_DllName (under the stand-in root, made afresh each run).
std::string itemPageFolder(const std::string& driverFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(tesnav::rootSubfolder("tesnav-sheet")) / "item-page-driver";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(driverFolder, ec)) {
        if (entry.path().filename() == "tesnavcl.ini") continue;
        fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename(), ec);
    }
    std::ifstream in(fs::path(driverFolder) / "tesnavcl.ini");
    std::ofstream out(folder / "tesnavcl.ini");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("GUI_DllName", 0) != 0) out << line << "\n";
    return folder.string();
}

std::vector<BYTE> printerDevmode(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
    const auto* dm = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
    if (!dm) return {};
    const auto* pub = reinterpret_cast<const DEVMODEW*>(dm);
    return std::vector<BYTE>(dm, dm + pub->dmSize + pub->dmDriverExtra);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Options o;
    o.printer = tesnav::utf16FromUtf8(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--device") o.device = true;
        else if (a == "--cancel") o.cancel = true;
        else if (a == "--save") o.save = true;
        else if (a == "--apply") o.apply = true;
        else if (a == "--page" && i + 1 < argc) o.page = tesnav::utf16FromUtf8(argv[++i]);
        else if (a == "--click" && i + 1 < argc) o.clicks.push_back(tesnav::utf16FromUtf8(argv[++i]));
        else if (a == "--png" && i + 1 < argc) o.png = argv[++i];
        else if (a == "--enter" && i + 1 < argc) {
            const std::u16string enter = tesnav::utf16FromUtf8(argv[++i]);
            const size_t equals = enter.find(u'=');
            if (equals == std::u16string::npos) return usage();
            o.entries.push_back({enter.substr(0, equals), enter.substr(equals + 1)});
        }
        else if (a == "--set" && i + 1 < argc) {
            const std::u16string set = tesnav::utf16FromUtf8(argv[++i]);
            const size_t equals = set.find(u'=');
            if (equals == std::u16string::npos) return usage();
            o.choices.push_back({set.substr(0, equals), set.substr(equals + 1)});
        } else {
            return usage();
        }
    }
    tesnav::spool::PrinterConfig config;
    if (!tesnav::spool::getPrinter(o.printer, config)) {
        std::fprintf(stderr, "tesnav-sheet: no printer \"%s\"\n", argv[1]);
        return 1;
    }
    std::string folder = config.driverFolder.empty() ? tesnav::spool::defaultDriverFolder() : config.driverFolder;
    if (!o.choices.empty()) folder = itemPageFolder(folder);
    HMODULE module = LoadLibraryExW(tesnav::windowsPath(folder + "/tesnavui.dll").c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    auto sheet = module ? reinterpret_cast<SheetFn>(GetProcAddress(
                              module, o.device ? "DrvDevicePropertySheets" : "DrvDocumentPropertySheets"))
                        : nullptr;
    HANDLE printer = nullptr;
    if (!sheet || !OpenPrinterW(o.printer.c_str(), &printer, nullptr)) {
        std::fprintf(stderr, "tesnav-sheet: the printer's interface module cannot be loaded\n");
        return 1;
    }
    std::u16string name = o.printer;
    std::vector<BYTE> input = printerDevmode(printer);
    std::vector<BYTE> output(4840, 0);
    DOCUMENTPROPERTYHEADER document{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(),
                                    input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data()),
                                    reinterpret_cast<DEVMODEW*>(output.data()), 0,
                                    DM_IN_PROMPT | DM_OUT_BUFFER | (input.empty() ? 0u : DM_IN_BUFFER)};
    DEVICEPROPERTYHEADER device{sizeof(DEVICEPROPERTYHEADER), 0, printer, name.data()};

    std::string error;
    std::vector<std::u16string> rows;
    std::vector<std::string> pages;
    tesnav::ui::onModal(u"Printing Preferences", [&](HWND frame) {
        pages = pageLines(frame);
        if (!o.page.empty() && !turnTo(frame, o.page)) error = "no page \"" + narrow(o.page) + "\"";
        HWND page = PropSheet_GetCurrentPageHwnd(frame);
        for (const std::u16string& caption : o.clicks)
            if (error.empty() && !clickCaption(page, caption)) error = "no control \"" + narrow(caption) + "\"";
        const int beeps = tesnav::ui::beepCount();
        for (const Choice& entry : o.entries)
            if (error.empty() && !enterText(page, entry)) error = "no field \"" + narrow(entry.item) + "\"";
        if (tesnav::ui::beepCount() > beeps)
            pages.push_back("refused characters: " + std::to_string(tesnav::ui::beepCount() - beeps));
        if (!o.page.empty()) pages.push_back("page: " + narrow(o.page));
        for (const std::string& line : controlLines(page)) pages.push_back(line);
        for (const Choice& choice : o.choices)
            if (error.empty() && !choose(page, choice, error)) break;
        rows = tesnav::cpsui::itemRows(page);
        if (!o.png.empty() && !tesnav::ui::savePng(frame, o.png)) error = "cannot write " + o.png;
        if (error.empty() && o.apply && !o.cancel) tesnav::ui::click(GetDlgItem(frame, IDC_PS_APPLYNOW));
        tesnav::ui::click(GetDlgItem(frame, error.empty() && !o.cancel ? IDOK : IDCANCEL));
    });
    DWORD result = 0;
    const LONG shown = CommonPropertySheetUIW(nullptr, sheet, o.device ? reinterpret_cast<LPARAM>(&device)
                                                                        : reinterpret_cast<LPARAM>(&document),
                                              &result);
    for (const std::string& line : pages) std::printf("%s\n", line.c_str());
    for (const std::u16string& row : rows) std::printf("  %s\n", narrow(row).c_str());
    int status = 0;
    if (!error.empty()) {
        std::fprintf(stderr, "tesnav-sheet: %s\n", error.c_str());
        status = 1;
    } else if (shown < 0) {
        std::fprintf(stderr, "tesnav-sheet: the sheet could not be shown (%d)\n", static_cast<int>(shown));
        status = 1;
    } else {
        std::printf("%s (result %u)\n", shown == CPSUI_OK ? "saved" : "cancelled", static_cast<unsigned>(result));
        if (o.save && !o.device && result == CPSUI_OK) {
            // The user's own default, as printing preferences keep it.
            PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(output.data())};
            if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0)) {
                std::fprintf(stderr, "tesnav-sheet: the devmode could not be saved\n");
                status = 1;
            }
        }
    }
    ClosePrinter(printer);
    FreeLibrary(module);
    return status;
}
