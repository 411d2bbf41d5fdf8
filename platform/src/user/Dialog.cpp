// Dialogs: in-memory templates (DLGTEMPLATE and DLGTEMPLATEEX), the default
// dialog procedure, dialog units, the dialog manager's keys and modal loops.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "UserInternal.h"
#include "tesnav/Paths.h"

namespace tesnav::user {

// Turns a dialog template in memory into a window with controls and runs it. createDialog parses
// the bytes, scales dialog units to pixels, creates the children and sends WM_INITDIALOG. A modal
// dialog goes on to runModal, which pumps messages through pumpOne until EndDialog marks the
// window as ended, and turns to the idle scripts when nothing is left to pump. Keys reach
// dialogKey by way of IsDialogMessageW; the tab, group and mnemonic searches share the flat list
// built by dialogControls. The modal stack, base unit overrides and failure lists live in
// settings(), while ended, result, defId and lastFocus belong to the Window record.
thread_local LONG_PTR pendingDialogProc = 0;

// Controls of a dialog in tab order, descending into visible, enabled
// WS_EX_CONTROLPARENT children.
void dialogControls(HWND parent, std::vector<HWND>& out) {
  Window* w = find(parent);
  if (!w) return;
  for (HWND c : w->children) {
    Window* cw = find(c);
    // A container that is descended into is not listed itself. A hidden or disabled one is listed
    // as a single entry without its children, so the tab and mnemonic searches pass over its whole
    // content at once.
    if ((cw->exStyle & WS_EX_CONTROLPARENT) && !cw->children.empty() && (cw->style & WS_VISIBLE) &&
        !(cw->style & WS_DISABLED))
      dialogControls(c, out);
    else
      out.push_back(c);
  }
}

namespace {

// Cursor over the packed template. Values are copied out with memcpy because a field may sit at an
// address not aligned for its type. Reading moves p on, so the fields must be taken in template
// order, even those whose value is not wanted.
struct Reader {
  const BYTE* p;
  WORD word() {
    WORD v;
    std::memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  DWORD dword() {
    DWORD v;
    std::memcpy(&v, p, 4);
    p += 4;
    return v;
  }
  short shortv() { return static_cast<short>(word()); }
  // sz_Or_Ord: 0, 0xFFFF + ordinal, or a NUL-terminated string.
  std::u16string sz(WORD* ordinal = nullptr) {
    // The ordinal is written just in the 0xFFFF case, so a caller sets its variable to 0 first and
    // can then tell "no ordinal" from a number.
    WORD first = word();
    if (first == 0) return {};
    if (first == 0xFFFF) {
      const WORD o = word();
      if (ordinal) *ordinal = o;
      return {};
    }
    std::u16string s(1, static_cast<char16_t>(first));
    while (WORD c = word()) s += static_cast<char16_t>(c);
    return s;
  }
  // Padding counts from the start of the template, not from the address: at offset 6 it skips 2
  // bytes, at offset 8 none.
  void align4(const BYTE* base) {
    const size_t off = static_cast<size_t>(p - base);
    p += (4 - off % 4) % 4;
  }
};

// One control as the template describes it, with position and size in dialog units. A nonzero
// titleOrdinal means the title was a resource number, and title is then empty.
struct Item {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string cls;
  std::u16string title;
  WORD titleOrdinal = 0;
  std::vector<BYTE> data;
};

// The defaults matter for a plain DLGTEMPLATE, which carries no weight, italic or charset fields.
struct Template {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string cls, title, face;
  WORD pointSize = 0, weight = FW_NORMAL;
  BYTE italic = 0, charset = DEFAULT_CHARSET;
  bool hasFont = false;
  std::vector<Item> items;
};

// Maps the predefined class atoms to names. An atom of 0, from an item with neither class name nor
// ordinal, ends up as a Static like other unlisted values.
std::u16string atomClass(WORD atom) {
  switch (atom) {
    case 0x80:
      return u"Button";
    case 0x81:
      return u"Edit";
    case 0x82:
      return u"Static";
    case 0x83:
      return u"ListBox";
    case 0x84:
      return u"ScrollBar";
    case 0x85:
      return u"ComboBox";
    default:
      return u"Static";
  }
}

// Reads both template layouts into one form. They differ in the order of style and exStyle, in the
// help ids, in the width of control ids and in the font fields.
Template parse(const void* data) {
  Template t;
  const BYTE* base = static_cast<const BYTE*>(data);
  Reader r{base};
  // In DLGTEMPLATEEX the second WORD is the signature 0xFFFF; in DLGTEMPLATE the same place holds
  // the high half of the style.
  const bool ex = reinterpret_cast<const WORD*>(base)[1] == 0xFFFF;
  WORD count = 0;
  if (ex) {
    r.word();   // dlgVer
    r.word();   // signature
    r.dword();  // helpID
    t.exStyle = r.dword();
    t.style = r.dword();
    count = r.word();
  } else {
    t.style = r.dword();
    t.exStyle = r.dword();
    count = r.word();
  }
  t.x = r.shortv();
  t.y = r.shortv();
  t.cx = r.shortv();
  t.cy = r.shortv();
  // The menu is not used, but it has variable length and must be read to reach the class name.
  r.sz();  // menu
  WORD clsOrd = 0;
  t.cls = r.sz(&clsOrd);
  t.title = r.sz();
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = r.word();
    if (ex) {
      t.weight = r.word();
      t.italic = *r.p++;
      t.charset = *r.p++;
    }
    t.face = r.sz();
  }
  for (WORD i = 0; i < count; ++i) {
    // Items start on a DWORD boundary. This must come before the first field of an item, since the
    // strings and creation data of the previous one can end at an odd place.
    r.align4(base);
    Item it;
    if (ex) {
      r.dword();  // helpID
      it.exStyle = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.exStyle = r.dword();
    }
    it.x = r.shortv();
    it.y = r.shortv();
    it.cx = r.shortv();
    it.cy = r.shortv();
    it.id = ex ? r.dword() : r.word();
    WORD ord = 0;
    it.cls = r.sz(&ord);
    if (it.cls.empty()) it.cls = atomClass(ord);
    it.title = r.sz(&it.titleOrdinal);
    // The creation data has to be stepped over by its own byte count, or the next item would be
    // read from the wrong offset.
    const WORD extra = r.word();
    it.data.assign(r.p, r.p + extra);
    r.p += extra;
    t.items.push_back(std::move(it));
  }
  return t;
}

// Dialog units are quarters of the base width and eighths of the base height. MulDiv rounds to
// nearest: with base units 6 x 13, 50 units across give 75 pixels and 14 units down give 22.75, so
// 23.
int mapX(const Window& w, int x) { return MulDiv(x, w.baseX, 4); }
int mapY(const Window& w, int y) { return MulDiv(y, w.baseY, 8); }

std::vector<std::function<bool(HWND)>>& idleScripts() {
  static std::vector<std::function<bool(HWND)>> scripts;
  return scripts;
}

}  // namespace

// Last resort of runIdleScripts: it is asked about a modal window after the scripts have all
// declined.
std::function<bool(HWND)>& boxAutoAnswer() {
  static std::function<bool(HWND)> f;
  return f;
}

void addIdleScript(std::function<bool(HWND)> script) { idleScripts().push_back(std::move(script)); }
void clearIdleScripts() { idleScripts().clear(); }

// Picks the base units in three steps: the override in settings if both values are positive, the
// fixed 6 x 13 for no font or a shell dialog font, and otherwise a measurement of the font itself.
void baseUnitsOf(HFONT font, int& x, int& y) {
  const auto& s = settings();
  if (s.baseUnitsX > 0 && s.baseUnitsY > 0) {
    x = s.baseUnitsX;
    y = s.baseUnitsY;
    return;
  }
  LOGFONTW lf{};
  if (font) GetObjectW(font, sizeof lf, &lf);
  const std::u16string face = tesnav::detail::lowerAscii(lf.lfFaceName);
  // A negative lfHeight gives the character height and a positive one the cell height; the
  // comparison below looks at the size alone.
  const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  // The shell dialog fonts at 8 pt (11 px at 96 dpi) have the base units
  // 6 x 13, whatever face the stand-in substitutes for them.
  if (!font || ((face == u"tahoma" || face == u"ms shell dlg" || face == u"ms shell dlg 2" || face.empty()) &&
                (height == 11 || height == 0))) {
    x = 6;
    y = 13;
    return;
  }
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE size{0, 0};
  const char16_t* letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, letters, 52, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The average width of the 52 letters, rounded: a text extent of 312 gives 312 / 26 = 12, then
  // (12 + 1) / 2 = 6. The lower bound of 1 keeps later scaling from collapsing to zero.
  x = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  y = std::max(1, static_cast<int>(tm.tmHeight));
}

// Climbs the parent chain and keeps the last match, so the outermost dialog wins. The climb ends
// at the first window that is not WS_CHILD, which keeps an owned popup from being counted to its
// owner's dialog.
HWND dialogOf(HWND control) {
  HWND h = control;
  HWND found = nullptr;
  while (Window* w = find(h)) {
    // A dialog with WS_EX_CONTROLPARENT directly inside another dialog, such as a property page,
    // is passed over: its keys belong to the dialog around it.
    if (w->dialog && !(w->exStyle & WS_EX_CONTROLPARENT && w->parent && find(w->parent) && find(w->parent)->dialog))
      found = h;
    if (!(w->style & WS_CHILD) || !w->parent) break;
    h = w->parent;
  }
  return found;
}

// The filter sees key messages before dialogKey does its own handling, and answering true uses the
// message up.
void setDialogKeyFilter(HWND dialog, std::function<bool(const MSG&)> filter) {
  if (Window* w = find(dialog)) w->keyFilter = std::move(filter);
}

// Makes an existing window count as a dialog without a template, so that dialogOf finds it and
// MapDialogRect uses the given base units.
void makeDialog(HWND hwnd, int baseX, int baseY) {
  if (Window* w = find(hwnd)) {
    w->dialog = true;
    w->baseX = baseX;
    w->baseY = baseY;
  }
}

// Every failure is kept in failures. With a handler installed it goes there and nowhere else;
// without one it is also put in unreported, which the driver's endTest collects, and printed.
void reportFailure(const std::string& what) {
  auto& s = settings();
  s.failures.push_back(what);
  if (s.failureHandler) {
    s.failureHandler(what);
    return;
  }
  s.unreported.push_back(what);
  std::fprintf(stderr, "[windows] %s\n", what.c_str());
}

HWND currentModal() { return settings().modalStack.empty() ? nullptr : settings().modalStack.back(); }
void enterModal(HWND dialog) { settings().modalStack.push_back(dialog); }
// Removes by value instead of popping the last entry, so the stack stays right even if dialogs are
// left in another order than they were entered.
void leaveModal(HWND dialog) {
  auto& st = settings().modalStack;
  st.erase(std::remove(st.begin(), st.end(), dialog), st.end());
}

// Called when a loop has run dry. True means that something acted, so the caller should pump
// again; at most one script acts per call.
bool runIdleScripts(HWND modal) {
  if (modal) {
    HWND owner = GetParent(modal);
    if (owner) SendMessageW(owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(modal));
  }
  // Scripts may add or remove scripts: run a copy.
  const auto scripts = idleScripts();
  for (const auto& script : scripts)
    if (script && script(modal)) return true;
  if (modal && boxAutoAnswer() && boxAutoAnswer()(modal)) return true;
  return false;
}

// Does one unit of work, a message or else pending painting, and returns false when there was
// none. Painting comes last so that queued messages can still change what is to be drawn.
bool pumpOne(HWND modal) {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit message was removed by PeekMessageW, so it is posted again for the enclosing
      // loops to see.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    // Messages inside the modal window are handled on its behalf; others go to the dialog their
    // window belongs to, so a modeless dialog keeps its keys as well.
    HWND dialog = modal && (msg.hwnd == modal || IsChild(modal, msg.hwnd)) ? modal : dialogOf(msg.hwnd);
    if (!(dialog && IsDialogMessageW(dialog, &msg))) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return true;
  }
  return paintPending();
}

void pumpUntilIdle() {
  // The limit ends the loop even if a window posts itself a new message each time it handles one.
  for (int i = 0; i < 100000 && pumpOne(currentModal()); ++i) {
  }
}

// Disables the owner, pumps until the dialog is ended or destroyed, then gives activation and
// focus back to the owner. Returns the value stored by EndDialog, or -1 if there is no such window
// or the loop starved.
INT_PTR runModal(HWND dialog, HWND owner) {
  Window* w = find(dialog);
  if (!w) return -1;
  // Handlers may destroy the dialog during the loop, yet ended, result and text are read
  // afterwards, so they are read through keep and not through w.
  auto keep = hold(dialog);
  // An owner that was already disabled, perhaps by another modal dialog, must stay so when this
  // one closes.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, FALSE);
  enterModal(dialog);
  int idle = 0;
  while (IsWindow(dialog) && !keep->ended) {
    if (pumpOne(dialog)) {
      idle = 0;
      continue;
    }
    if (runIdleScripts(dialog)) {
      idle = 0;
      continue;
    }
    // Counts idle rounds in a row, as both kinds of progress above set it back to 0. At the limit
    // the dialog is ended with -1, so a test reports a failure instead of hanging.
    if (++idle >= settings().modalIdleLimit) {
      std::string title = tesnav::utf8FromUtf16(keep->text);
      reportFailure("modal loop of \"" + title + "\" has nothing to do and nothing ends it");
      keep->ended = true;
      keep->result = -1;
    }
  }
  leaveModal(dialog);
  // The owner is enabled before the dialog is destroyed, so that it can take activation when the
  // dialog disappears.
  if (owner && ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  const INT_PTR result = keep->result;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) {
    settings().active = rootOf(owner);
    if (Window* o = find(owner); o && o->lastFocus && IsWindow(o->lastFocus)) SetFocus(o->lastFocus);
  }
  return result;
}

// While true, createDialog makes a child page of any template. createDialog leaves the flag set,
// so a dialog created from a handler in the meantime would become a page too.
thread_local bool pendingPageDialog = false;

// Reads a template without creating a window. The size stays in dialog units.
TemplateFacts templateFacts(const void* tmpl) {
  const Template t = parse(tmpl);
  return TemplateFacts{t.style, t.cx, t.cy, t.title};
}

// Common path for modal and modeless dialogs. Returns null if there is no template, if the window
// cannot be created, or if a handler destroys it before setup is finished.
HWND createDialog(HINSTANCE instance, const void* tmpl, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Template t = parse(tmpl);
  HFONT font = nullptr;
  if (t.hasFont) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The negative height asks for a character height: 8 points at 96 dpi give 8 * 96 / 72 =
    // 10.67, so -11, which is the size baseUnitsOf recognises for the shell fonts.
    font = CreateFontW(-MulDiv(t.pointSize, dpi, 72), 0, 0, 0, t.weight, t.italic, 0, 0, t.charset, 0, 0, 0, 0,
                       t.face.c_str());
  }
  int bx = 6, by = 13;
  baseUnitsOf(font, bx, by);
  // No window exists yet, so a bare Window record carries the base units for mapX and mapY.
  Window measure;
  measure.baseX = bx;
  measure.baseY = by;
  RECT r{0, 0, mapX(measure, t.cx), mapY(measure, t.cy)};
  // The dialog is created hidden and shown at the end, after its controls exist and WM_INITDIALOG
  // has run.
  DWORD style = t.style & ~WS_VISIBLE;
  if (modal) style &= ~WS_CHILD, style |= (t.style & WS_CHILD) ? 0 : 0;
  if (pendingPageDialog) {
    // A property page lives inside its sheet whatever frame its template names.
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
  }
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if ((t.style & DS_CONTROL) || pendingPageDialog) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  // The template gives the client size; this adds the frame. It must follow the style changes
  // above, because they decide which frame there is.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int x = mapX(measure, t.x), y = mapY(measure, t.y);
  // A popup is placed relative to the owner's client area unless DS_ABSALIGN asks for screen
  // coordinates. A child is already relative to its parent.
  if (!(style & WS_CHILD) && owner && !(t.style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  const std::u16string cls = t.cls.empty() ? std::u16string(u"#32770") : t.cls;
  // CreateWindowExW sends messages before it returns a handle, so the procedure is left here for
  // the length of that call. If its slot is still empty afterwards, it is filled in below.
  pendingDialogProc = reinterpret_cast<LONG_PTR>(proc);
  HWND hwnd = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style, x, y, r.right - r.left, r.bottom - r.top,
                              owner, nullptr, instance, reinterpret_cast<LPVOID>(param));
  pendingDialogProc = 0;
  if (!hwnd) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  Window* w = find(hwnd);
  w->dialog = true;
  w->baseX = bx;
  w->baseY = by;
  if (w->extra.size() >= 16 && !GetWindowLongPtrW(hwnd, DWLP_DLGPROC))
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // Up to here a failure has to delete the font; from here on it is recorded with the window and
  // must not be deleted separately.
  w->ownedFont = font;
  if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const Item& it : t.items) {
    // A title given as an ordinal is not text, so the control is created with a null name.
    HWND c =
        CreateWindowExW(it.exStyle | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.titleOrdinal ? nullptr : it.title.c_str(),
                        it.style | WS_CHILD, mapX(*w, it.x), mapY(*w, it.y), mapX(*w, it.cx), mapY(*w, it.cy), hwnd,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id)), instance, nullptr);
    if (c && font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Creating a control runs handlers that may destroy the dialog, and hwnd must not be used
    // after that.
    if (!IsWindow(hwnd)) return nullptr;
  }
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  auto keep = hold(hwnd);
  const LRESULT focus = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(hwnd)) return nullptr;
  // A nonzero answer to WM_INITDIALOG asks for the default focus. Zero means that the procedure
  // has set the focus itself, and an ended dialog needs none.
  if (focus && first && IsWindow(first) && !keep->ended) {
    SetFocus(first);
    if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(first, EM_SETSEL, 0, -1);
  }
  if ((t.style & WS_VISIBLE) && !keep->ended) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

namespace {

// Folds ASCII letters alone, so u'a' (97) becomes u'A' (65) and an accented letter must match
// exactly.
char16_t foldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool usable(HWND h) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The letter a control answers to: buttons and statics with a "&" mark.
char16_t controlMnemonic(HWND h) {
  const LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
  // Returns 0 for "no mnemonic". A control that wants characters is left out, since letters are
  // input to it.
  if (!(code & (DLGC_BUTTON | DLGC_STATIC)) || (code & DLGC_WANTCHARS)) return 0;
  Window* w = find(h);
  // With SS_NOPREFIX an ampersand is plain text and marks nothing.
  if ((code & DLGC_STATIC) && w && w->cls->name == u"Static" && (w->style & SS_NOPREFIX)) return 0;
  WCHAR text[256] = {};
  GetWindowTextW(h, text, 256);
  return foldCase(mnemonicOf(text));
}

void focusControl(HWND h) {
  SetFocus(h);
  // An edit field entered from the keyboard gets its whole text selected, so that typing replaces
  // it.
  if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(h, EM_SETSEL, 0, -1);
}

}  // namespace

// The dialog manager's mnemonics: the first control after the focus (in
// z-order, wrapping) whose caption marks `letter`. A label passes the focus to
// the next control that takes it; a push button is clicked; a check box or
// radio button gets the focus and is clicked.
bool mnemonic(HWND dialog, HWND focus, char16_t letter) {
  std::vector<HWND> all;
  dialogControls(dialog, all);
  const size_t n = all.size();
  // A letter of 0 has to be refused here: controlMnemonic also returns 0 for unmarked controls,
  // and the two would match.
  if (!n || !letter) return false;
  const auto at = std::find(all.begin(), all.end(), focus);
  // If the focus is not in the list, starting from the last index makes k = 1 land on index 0. The
  // focus itself is tried last, at k = n.
  const size_t from = at == all.end() ? n - 1 : static_cast<size_t>(at - all.begin());
  for (size_t k = 1; k <= n; ++k) {
    HWND h = all[(from + k) % n];
    if (!usable(h) || controlMnemonic(h) != foldCase(letter)) continue;
    const LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      const size_t i = (from + k) % n;
      // The search for a label's control runs forward without wrapping. If none follows, the
      // letter still counts as used.
      for (size_t j = i + 1; j < n; ++j)
        if (usable(all[j]) && !(SendMessageW(all[j], WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
          focusControl(all[j]);
          return true;
        }
      return true;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      SendMessageW(h, BM_CLICK, 0, 0);
      return true;
    }
    SetFocus(h);
    SendMessageW(h, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Returns true if the key has been used up, in which case IsDialogMessageW does not dispatch it.
// The focused control is asked first through WM_GETDLGCODE which keys it wants for itself.
bool dialogKey(HWND dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
  if (Window* d = find(dialog); d && d->keyFilter) {
    // Called through a copy, because the filter may replace itself or destroy the dialog while it
    // runs.
    const auto filter = d->keyFilter;
    if (filter(msg)) return true;
  }
  HWND focus = msg.hwnd;
  const LRESULT code = focus ? SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
  const WPARAM key = msg.wParam;
  if (msg.message == WM_SYSCHAR) {
    // Alt+letter: the control whose caption marks that letter.
    if (!mnemonic(dialog, focus, static_cast<char16_t>(key))) MessageBeep(0);
    return true;
  }
  if (msg.message == WM_CHAR) {
    // The dialog acts on these keys at WM_KEYDOWN, so their characters are swallowed here. A tab
    // or carriage return posted as WM_CHAR alone therefore neither moves the focus nor presses a
    // button.
    if ((key == u'\t' || key == u'\r' || key == 27) && !(code & DLGC_WANTALLKEYS)) return true;
    // A letter typed where no character is wanted matches the mnemonics too.
    if (key > u' ' && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
        mnemonic(dialog, focus, static_cast<char16_t>(key)))
      return true;
    return false;
  }
  if (code & DLGC_WANTALLKEYS) return false;
  switch (key) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      const bool back = GetKeyState(VK_SHIFT) < 0;
      HWND next = GetNextDlgTabItem(dialog, focus, back);
      if (next) {
        SetFocus(next);
        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
      }
      return true;
    }
    case VK_ESCAPE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button blocks Esc but still uses it up. With no such button, IDCANCEL is
      // sent all the same, with a null handle.
      if (cancel && !IsWindowEnabled(cancel)) return true;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return true;
    }
    case VK_RETURN: {
      // A focused push button takes Enter itself, ahead of the dialog's default button.
      if (focus && (code & DLGC_DEFPUSHBUTTON || code & DLGC_UNDEFPUSHBUTTON)) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
      }
      const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
      // Without a default id the command falls back to IDOK, whether or not a button with that id
      // exists.
      const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
      HWND button = GetDlgItem(dialog, id);
      if (button && !IsWindowEnabled(button)) return true;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      HWND next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP);
      // GetNextDlgGroupItem returns the control itself when the group offers no other, and a radio
      // button must not be clicked again then.
      if (next && next != focus) {
        SetFocus(next);
        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tesnav::user

using namespace tesnav::user;

namespace {

bool tabCandidate(HWND h) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED) && (style & WS_TABSTOP);
}

}  // namespace

extern "C" {

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return createDialog(instance, tmpl, owner, proc, param, false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  // The top-level window is what has to be disabled: a child as owner would leave the rest of its
  // window usable.
  if (owner) owner = rootOf(owner);
  HWND dialog = createDialog(instance, tmpl, owner, proc, param, true);
  if (!dialog) return -1;
  Window* w = find(dialog);
  // EndDialog was called during WM_INITDIALOG. The loop is skipped, and the window is destroyed
  // here because runModal will not do it.
  if (w->ended) {
    const INT_PTR r = w->result;
    DestroyWindow(dialog);
    return r;
  }
  if (!(w->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return runModal(dialog, owner);
}

// Marks the dialog and stores the result, but destroys nothing. runModal notices the mark after
// the current message is done and cleans up, so a handler can go on using the window after this
// call.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* w = find(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->ended = true;
  w->result = result;
  if (std::find(settings().modalStack.begin(), settings().modalStack.end(), dialog) != settings().modalStack.end())
    ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Asks the dialog procedure first and falls back to the default handling below when it answers
// zero.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = find(dialog);
  if (!w) return 0;
  auto keep = hold(dialog);
  DLGPROC proc = nullptr;
  // The window needs room for both DWLP_MSGRESULT and DWLP_DLGPROC; a class with fewer extra bytes
  // has no dialog procedure to call.
  if (w->extra.size() >= 16) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + DWLP_DLGPROC, sizeof v);
    proc = reinterpret_cast<DLGPROC>(v);
  }
  if (proc) {
    const INT_PTR answer = proc(dialog, message, wParam, lParam);
    if (!IsWindow(dialog)) return answer;
    // For these messages the procedure's answer is itself the result, a brush or the focus choice.
    // For others a nonzero answer means "handled" and the result is taken from DWLP_MSGRESULT.
    switch (message) {
      case WM_INITDIALOG:
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        if (answer || message == WM_INITDIALOG) return answer;
        break;
      default:
        if (answer) {
          LONG_PTR v;
          std::memcpy(&v, keep->extra.data() + DWLP_MSGRESULT, sizeof v);
          return v;
        }
    }
  }
  switch (message) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Posted, not sent, so that the close handling has returned before the command can end the
      // dialog.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lParam means that wParam is the control itself; otherwise wParam
      // picks the direction, nonzero for backwards.
      HWND target =
          LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) {
        SetFocus(target);
        if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case DM_GETDEFID: {
      // An id set by DM_SETDEFID wins. With 0 stored, the first control that reports itself as
      // default push button is used, and a result of 0 tells the caller there is none.
      int id = w->defId;
      if (!id) {
        std::vector<HWND> controls;
        dialogControls(dialog, controls);
        for (HWND c : controls)
          if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            id = GetDlgCtrlID(c);
            break;
          }
      }
      return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      w->defId = static_cast<int>(wParam);
      return TRUE;
    case WM_SETFOCUS: {
      // The dialog does not keep the focus: it returns to the control that last had it if that is
      // still inside, otherwise to the first tab stop.
      HWND target =
          w->lastFocus && IsChild(dialog, w->lastFocus) ? w->lastFocus : GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (target && IsWindowEnabled(target)) SetFocus(target);
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// TRUE means the message is finished, whether it was used as a dialog key or dispatched here, so
// the caller must not dispatch it again.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !find(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (dialogKey(dialog, *msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  Window* w = find(dialog);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int bx = w->baseX, by = w->baseY;
  // A window without base units of its own is measured by its font.
  if (!w->dialog || bx <= 0 || by <= 0) baseUnitsOf(w->font, bx, by);
  rect->left = MulDiv(rect->left, bx, 4);
  rect->right = MulDiv(rect->right, bx, 4);
  rect->top = MulDiv(rect->top, by, 8);
  rect->bottom = MulDiv(rect->bottom, by, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  int x = 6, y = 13;
  baseUnitsOf(nullptr, x, y);
  return MAKELONG(x, y);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  dialogControls(dialog, all);
  const size_t n = all.size();
  if (!n) return nullptr;
  // A window inside a control (the field of a combo box) stands for that
  // control; from a control that is no stop, the next stop after it.
  while (control && control != dialog && std::find(all.begin(), all.end(), control) == all.end())
    control = GetParent(control);
  const auto at = std::find(all.begin(), all.end(), control);
  // With no starting control, forward starts at n - 1 and so reaches index 0 first, while backward
  // starts at 0 and reaches n - 1 first.
  const size_t from = at != all.end() ? static_cast<size_t>(at - all.begin()) : previous ? 0 : n - 1;
  for (size_t k = 1; k <= n; ++k) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n = 5,
    // from = 0 and k = 1 it gives 4. At k = n the starting control itself is tried, so a sole tab
    // stop is returned again.
    const size_t i = previous ? (from + n - k) % n : (from + k) % n;
    if (tabCandidate(all[i])) return all[i];
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  dialogControls(dialog, all);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return nullptr;
  // The group: from the last WS_GROUP at or before the control to the next one.
  size_t i = static_cast<size_t>(it - all.begin());
  size_t start = i;
  while (start > 0 && !(GetWindowLongW(all[start], GWL_STYLE) & WS_GROUP)) --start;
  size_t end = i + 1;
  while (end < all.size() && !(GetWindowLongW(all[end], GWL_STYLE) & WS_GROUP)) ++end;
  const size_t n = end - start;
  for (size_t step = 1; step < n; ++step) {
    // Moves around inside the group. For start = 2 and n = 3, the step forward from 4 gives 2 + (2
    // + 1) % 3 = 2, and the step back from 2 gives 2 + (0 + 3 - 1) % 3 = 4.
    const size_t k = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(all[k], GWL_STYLE));
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return all[k];
  }
  return control;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    // The buffer is terminated even without an item; GetDlgItemInt relies on this, as it passes an
    // unset buffer.
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" otherwise.
  const std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextW(dialog, id, tesnav::utf16FromUtf8(s).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  WCHAR buf[64];
  GetDlgItemTextW(dialog, id, buf, 64);
  const std::string s = tesnav::utf8FromUtf16(buf);
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // The text must be a number to its very end: an empty field and "12a" both fail, and so does
  // "-1" when unsigned. Since failure also returns 0, translated is what tells it from a real 0.
  const bool ok = end != s.c_str() && *end == 0 && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  // Both ends of the range are included and missing ids are skipped. A check value outside the
  // range clears the whole group.
  for (int id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(dialog, id)) SendMessageW(item, BM_SETCHECK, id == check ? BST_CHECKED : 0, 0);
  return TRUE;
}

}  // extern "C"
