#include "TypingCheck.h"

#include <cstdlib>

#include "SheetPages.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

bool holdsControls(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(window, GW_CHILD);
}

// A shown field a user can type into.
bool takesTyping(HWND control) {
  return tesnav::ui::className(control) == u"Edit" && IsWindowEnabled(control) &&
         !(GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY);
}

void typingFields(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (holdsControls(child))
      typingFields(child, out);
    else if (takesTyping(child))
      out.push_back(child);
  }
}

// The caption before the field, as the page shows it, else its kind.
std::string nameOf(HWND field) {
  HWND before = GetWindow(field, GW_HWNDPREV);
  const std::u16string shown = before ? withoutMnemonics(tesnav::ui::text(before)) : u"";
  return shown.empty() ? "Edit" : "Edit \"" + narrow(shown) + "\"";
}

// A number the field writes out again in its own form ("1" as "1.0") is what was typed.
bool sameEntry(const std::u16string& typed, const std::u16string& shown) {
  if (typed == shown) return true;
  const std::string a = narrow(typed), b = narrow(shown);
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
  return !a.empty() && !b.empty() && *endA == 0 && *endB == 0 && x == y;
}

// Replaces the field's text as a user does: selects it all, then types.
void retype(HWND field, const std::u16string& text) {
  if (!IsWindow(field)) return;
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
  tesnav::ui::type(text.empty() ? std::u16string(1, u'\b') : text);
}

// The up-down control that steps the field, if any.
HWND upDownOf(HWND field) {
  for (HWND sibling = GetWindow(GetParent(field), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
    if (tesnav::ui::className(sibling) == u"msctls_updown32" &&
        reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == field)
      return sibling;
  return nullptr;
}

// A new entry in the field: a number field with its up-down is stepped, so
// that the value stays within its range; any other takes digits, which
// every kind of field accepts.
void enterProbe(HWND field, size_t index) {
  const std::u16string before = tesnav::ui::text(field);
  if (HWND upDown = upDownOf(field)) {
    SetFocus(field);
    tesnav::ui::spin(upDown, 1);
    if (tesnav::ui::text(field) == before) tesnav::ui::spin(upDown, -1);
    return;
  }
  std::u16string probe = u"135" + std::u16string(1, static_cast<char16_t>(u'1' + index % 9));
  if (probe == before) probe = u"246";
  retype(field, probe);
}

}  // namespace

std::vector<std::string> typingFaults(HWND window) {
  std::vector<HWND> fields;
  typingFields(window, fields);
  HWND focus = GetFocus();
  std::vector<std::u16string> before, took;
  for (size_t i = 0; i < fields.size(); ++i) {
    before.push_back(tesnav::ui::text(fields[i]));
    enterProbe(fields[i], i);
    took.push_back(IsWindow(fields[i]) ? tesnav::ui::text(fields[i]) : u"");
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!IsWindow(fields[i])) continue;
    const std::u16string shown = tesnav::ui::text(fields[i]);
    if (!sameEntry(took[i], shown))
      out.push_back("typed value lost: " + nameOf(fields[i]) + " took \"" + narrow(took[i]) + "\" and shows \"" +
                    narrow(shown) + "\"");
  }
  for (size_t i = fields.size(); i-- > 0;) retype(fields[i], before[i]);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return out;
}
