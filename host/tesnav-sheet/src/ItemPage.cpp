#include "ItemPage.h"

#include <filesystem>
#include <fstream>

#include "SettingNames.h"
#include "tesnav/Root.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

bool cutSuffix(std::u16string& text, const std::u16string& suffix) {
    if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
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

std::vector<tesnav::cli::Named> labelsOf(const std::vector<std::u16string>& labels) {
    std::vector<tesnav::cli::Named> named;
    for (const std::u16string& label : labels) named.push_back({u"", label});
    return named;
}

HWND shownControl(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    return control && IsWindowVisible(control) ? control : nullptr;
}

}  // namespace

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

std::u16string describeControl(HWND page, const PageItem& item) {
    if (!item.hasControl) return u"";
    const std::vector<std::u16string> options = optionsOf(page, item);
    if (!options.empty()) return u"options: " + tesnav::cli::listNamed(labelsOf(options));
    if (shownControl(page, tesnav::cpsui::kNumberId)) return u"takes a number";
    if (shownControl(page, tesnav::cpsui::kEditId)) return u"takes text";
    return u"";
}

bool choose(HWND page, const Choice& choice, std::string& error) {
    const std::vector<PageItem> items = pageItems(page);
    std::vector<std::u16string> labels;
    for (const PageItem& item : items) labels.push_back(item.label);
    const int index = tesnav::cli::findNamed(labelsOf(labels), choice.item);
    if (index < 0) {
        error = "no item \"" + narrow(choice.item) + "\" on the sheet (--list shows its items)";
        return false;
    }
    const PageItem& item = items[static_cast<size_t>(index)];
    const std::vector<std::u16string> options = optionsOf(page, item);
    if (!options.empty()) {
        const int option = tesnav::cli::findNamed(labelsOf(options), choice.value);
        if (option < 0) {
            error = "no option \"" + narrow(choice.value) + "\" for \"" + narrow(item.label) +
                    "\" (options: " + narrow(tesnav::cli::listNamed(labelsOf(options))) + ")";
            return false;
        }
        return tesnav::ui::selectItem(shownControl(page, tesnav::cpsui::kListId), option);
    }
    for (int id : {tesnav::cpsui::kEditId, tesnav::cpsui::kNumberId}) {
        HWND edit = shownControl(page, id);
        if (!edit) continue;
        if (!IsWindowEnabled(edit)) break;
        // The box takes no more than the item allows: a longer value is a
        // mistake to tell, not one to cut silently.
        const auto limit = static_cast<size_t>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
        if (limit > 0 && choice.value.size() > limit) {
            error = "\"" + narrow(item.label) + "\" takes at most " + std::to_string(limit) + " characters, not \"" +
                    narrow(choice.value) + "\"";
            return false;
        }
        SetWindowTextW(edit, choice.value.c_str());  // as a paste over the whole text
        return true;
    }
    error = "\"" + narrow(item.label) + "\" takes no value here";
    return false;
}
