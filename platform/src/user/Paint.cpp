// Painting through the raster GDI: window DCs over the top-level surface,
// invalidation, paint delivery and LockWindowUpdate.
#include <algorithm>
#include <cstring>

#include "Glyphs.h"
#include "UserInternal.h"

namespace tesnav::user {

namespace {

// Cuts one rectangle out of a list, leaving up to four pieces of each entry: full-width strips
// above and below, then the sides at the height of the overlap. Taking (4,4,6,6) out of
// (0,0,10,10) leaves (0,0,10,4), (0,6,10,10), (0,4,4,6) and (6,4,10,6). The pieces of an entry
// never overlap each other.
std::vector<RECT> subtract(const std::vector<RECT>& from, const RECT& cut) {
  std::vector<RECT> out;
  for (const RECT& r : from) {
    RECT i;
    if (!IntersectRect(&i, &r, &cut)) {
      out.push_back(r);
      continue;
    }
    if (i.top > r.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (i.left > r.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  return out;
}

// What was drawn while updates were locked, as window and client rectangle. The view made by
// viewOf adds to it, and takeLockedDraws empties it.
std::vector<std::pair<HWND, RECT>>& lockedDraws() {
  static std::vector<std::pair<HWND, RECT>> draws;
  return draws;
}

bool isLocked(HWND hwnd) {
  HWND locked = settings().locked;
  // A lock on a window covers its descendants too.
  return locked && (hwnd == locked || IsChild(locked, hwnd));
}

// The DC view of a window's client area (whole window when `whole`).
gdi::SurfaceView viewOf(HWND hwnd, bool whole, const RECT* limit) {
  // Used without a check: GetDC, GetWindowDC and BeginPaint look the window up before they come
  // here.
  Window* w = find(hwnd);
  gdi::SurfaceView view;
  HWND root = rootOf(hwnd);
  Window* r = find(root);
  // A child has no surface of its own in this view; it draws on that of its top-level window, at
  // the offset set below.
  view.surface = r->surface;
  const RECT c = clientRectInWindow(*w);
  // From here on `screen` is the screen position of the DC's point (0,0): the client corner, or
  // the window corner when `whole`. Subtracting it turns screen coordinates into DC coordinates.
  POINT screen = clientOrigin(*w);
  if (whole) {
    screen.x -= c.left;
    screen.y -= c.top;
  }
  view.origin = POINT{screen.x - r->rect.left, screen.y - r->rect.top};
  // Visible part in DC coordinates.
  RECT area = whole ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}
                    : RECT{0, 0, c.right - c.left, c.bottom - c.top};
  if (limit) IntersectRect(&area, &area, limit);
  // Ancestors' client areas.
  for (Window* a = w->parent ? find(w->parent) : nullptr; a; a = a->parent ? find(a->parent) : nullptr) {
    // Cuts the area to the client area of each ancestor in turn, so a child that hangs over its
    // parent's edge is not drawn there.
    const POINT o = clientOrigin(*a);
    RECT ac;
    GetClientRect(a->handle, &ac);
    OffsetRect(&ac, o.x - screen.x, o.y - screen.y);
    IntersectRect(&area, &area, &ac);
  }
  std::vector<RECT> visible;
  if (!IsRectEmpty(&area)) visible.push_back(area);
  const POINT base{screen.x, screen.y};
  if (w->style & WS_CLIPCHILDREN) {
    const POINT o = clientOrigin(*w);
    for (HWND ch : w->children) {
      Window* cw = find(ch);
      if (!(cw->style & WS_VISIBLE)) continue;
      RECT cr = cw->rect;
      // Child rectangles are relative to the client area of this window. The shift is zero for a
      // client DC and the client's inset for a whole-window DC.
      OffsetRect(&cr, o.x - base.x, o.y - base.y);
      visible = subtract(visible, cr);
    }
  }
  if ((w->style & WS_CLIPSIBLINGS) && w->parent) {
    Window* p = find(w->parent);
    const POINT o = clientOrigin(*p);
    for (HWND sib : p->children) {
      // Children are listed topmost first, so stopping at the window itself leaves only the
      // siblings that lie above it to be cut out.
      if (sib == hwnd) break;
      Window* sw = find(sib);
      if (!(sw->style & WS_VISIBLE)) continue;
      RECT sr = sw->rect;
      OffsetRect(&sr, o.x - base.x, o.y - base.y);
      visible = subtract(visible, sr);
    }
  }
  // A fully covered window still gets one rectangle, an empty one, so the list passed on is never
  // empty.
  if (visible.empty()) visible.push_back(RECT{0, 0, 0, 0});
  view.visible = visible;
  if (isLocked(hwnd)) {
    view.suppressed = true;
    // Draws are recorded in client coordinates because InvalidateRect takes them that way when the
    // lock ends. The lambda captures by value, as it outlives this function.
    const POINT clientOff{whole ? -c.left : 0, whole ? -c.top : 0};
    view.suppressedDraw = [hwnd, clientOff](const RECT& rc) {
      RECT in = rc;
      OffsetRect(&in, clientOff.x, clientOff.y);
      lockedDraws().push_back({hwnd, in});
    };
  }
  return view;
}

// The title as it fits `room`: whole, or as much as fits followed by "...".
std::u16string fittedTitle(HDC dc, const std::u16string& title, int room) {
  auto width = [dc](const std::u16string& t) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return size.cx;
  };
  if (width(title) <= room) return title;
  // Characters are dropped from the end until the text and its dots fit. In a room too small even
  // for the dots, the dots alone come back.
  std::u16string cut = title;
  while (!cut.empty() && width(cut + u"...") > room) cut.pop_back();
  return cut + u"...";
}

void paintNonClient(Window& w) {
  const RECT in = nonClientInsets(w.style, w.exStyle, true);
  if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
  HDC dc = GetWindowDC(w.handle);
  if (!dc) return;
  const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT all{0, 0, width, height};
  // The fill takes in the client area as well, so the frame has to be painted before WM_PAINT is
  // sent, as paintTree does.
  fillRect(dc, all, gdi::systemColor(COLOR_BTNFACE));
  if ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_BORDER) ||
      (w.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)))
    frameRect(dc, all, gdi::systemColor(COLOR_BTNSHADOW));
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain test for non-zero would take
  // any bordered window for one with a caption.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    RECT cap{in.left - (in.left > 0 ? in.left : 0) + 3, 3, width - 3, 3 + 23};
    if (w.exStyle & WS_EX_CLIENTEDGE) cap = RECT{3, 3, width - 3, 26};
    fillRect(dc, cap, gdi::systemColor(COLOR_ACTIVECAPTION));
    // The title stops short of the caption's buttons, cut with an ellipsis
    // where it does not fit, as the system draws it.
    RECT text = cap;
    captionTextRect(w, text);
    drawText(dc, text, fittedTitle(dc, w.text, text.right - text.left), 0, true);
    RECT button;
    if (closeButtonRect(w, button)) {
      frameRect(dc, button, gdi::systemColor(COLOR_BTNTEXT));
      drawCross(dc, button, gdi::systemColor(COLOR_BTNTEXT));
    }
    if (helpButtonRect(w, button)) {
      frameRect(dc, button, gdi::systemColor(COLOR_BTNTEXT));
      drawText(dc, button, u"?", 1, true);
    }
  }
  const RECT c = clientRectInWindow(w);
  if (w.exStyle & WS_EX_CLIENTEDGE) {
    // The edge runs two pixels outside the client area. The client rectangle leaves out the scroll
    // bars, so their 17 pixels are added to bring them inside the edge.
    RECT e{c.left - 2, c.top - 2, c.right + 2 + ((w.style & WS_VSCROLL) ? 17 : 0),
           c.bottom + 2 + ((w.style & WS_HSCROLL) ? 17 : 0)};
    frameRect(dc, e, gdi::systemColor(COLOR_BTNSHADOW));
  }
  const bool enabled = !(w.style & WS_DISABLED);
  if (w.style & WS_VSCROLL)
    drawScrollBar(dc, RECT{c.right, c.top, c.right + kScrollArrow, c.bottom}, true, w.vscroll, enabled);
  if (w.style & WS_HSCROLL)
    drawScrollBar(dc, RECT{c.left, c.bottom, c.right, c.bottom + kScrollArrow}, false, w.hscroll, enabled);
  ReleaseDC(w.handle, dc);
}

// A window that does not clip its children paints over every child its
// update rectangle covers; those children paint again after it. The update
// rectangle is the bounding box of what was invalidated, so it may cover
// children that no invalidation named.
void exposeChildren(const Window& w) {
  if (w.style & WS_CLIPCHILDREN) return;
  // A copy, because InvalidateRect changes w.update while it still reads the rectangle passed to
  // it.
  const RECT box = w.update;
  InvalidateRect(w.handle, &box, w.erase);
}

bool paintTree(HWND hwnd) {
  Window* w = find(hwnd);
  // A hidden window is skipped with all its children, and its update rectangle is kept for later.
  if (!w || !(w->style & WS_VISIBLE)) return false;
  bool painted = false;
  if (!IsRectEmpty(&w->update)) {
    // The WM_PAINT handler may destroy the window; this keeps the record until the end of the
    // block.
    auto keep = hold(hwnd);
    exposeChildren(*w);
    // The frame is redrawn only when an erase was asked for. This comes before WM_PAINT because
    // BeginPaint clears the flag.
    if (w->erase) paintNonClient(*w);
    const unsigned begun = w->beginPaints;
    send(hwnd, WM_PAINT, 0, 0);
    // A procedure that painted without BeginPaint validates nothing and
    // would be asked again and again; what one invalidated after its
    // BeginPaint stays for the next round.
    if (IsWindow(hwnd) && keep->beginPaints == begun) SetRectEmpty(&keep->update);
    painted = true;
  }
  if (!IsWindow(hwnd)) return painted;
  // Children from the bottom of the z-order up, so the topmost paints last.
  const std::vector<HWND> children = find(hwnd)->children;
  // The call stands to the left of ||; the other way round, the first painted child would stop the
  // rest from being painted.
  for (auto it = children.rbegin(); it != children.rend(); ++it) painted = paintTree(*it) || painted;
  return painted;
}

}  // namespace

bool paintPending() {
  const std::vector<HWND> tops = topLevels();
  bool painted = false;
  // Runs from the bottom window up. The result tells GetMessageW whether anything was done, and so
  // whether another look at the queue is worthwhile.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) painted = paintTree(*it) || painted;
  return painted;
}

HFONT fontOf(HWND hwnd) {
  const LRESULT f = SendMessageW(hwnd, WM_GETFONT, 0, 0);
  // A window that answers WM_GETFONT with 0 gets the stock font. In neither case is the font the
  // caller's to delete.
  return f ? reinterpret_cast<HFONT>(f) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void fillRect(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  // FillRect leaves out the right and bottom edges, so a rectangle from 3 to 4 is one pixel wide.
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void frameRect(HDC dc, const RECT& r, COLORREF color) {
  // Without this the strips at right - 1 and bottom - 1 would be drawn outside an empty rectangle.
  if (IsRectEmpty(&r)) return;
  fillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
  fillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  fillRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  fillRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

namespace {

// One line of laid-out text, with its "&" marks already taken out. The underline index counts in
// this text, not in the string it came from, and -1 means none.
struct Line {
  std::u16string text;
  int underline = -1;  // index of the underlined character
};

// Splits at line ends and takes out the "&" marks.
std::vector<Line> splitLines(const std::u16string& text, UINT format) {
  // Starts with one line, so even an empty text is one line high.
  std::vector<Line> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    // Dropped so that "\r\n" ends a line only once.
    if (ch == u'\r') continue;
    if (ch == u'\n') {
      lines.emplace_back();
      continue;
    }
    if (ch == u'&' && (format & kTextPrefix)) {
      // A doubled "&&" stands for a real "&" and underlines nothing.
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        lines.back().text += u'&';
        ++i;
        continue;
      }
      // The first mark in a line wins: "Save &As" becomes "Save As" with underline 5. A mark at
      // the very end of the text is simply dropped.
      if (i + 1 < text.size() && lines.back().underline < 0 && !(format & kTextPrefixHidden))
        lines.back().underline = static_cast<int>(lines.back().text.size());
      continue;
    }
    lines.back().text += ch;
  }
  return lines;
}

int widthOf(HDC dc, const std::u16string& text, size_t from, size_t count) {
  SIZE size{0, 0};
  if (count) GetTextExtentPoint32W(dc, text.c_str() + from, static_cast<int>(count), &size);
  return size.cx;
}

// A character of Japanese or Chinese text: a line may break before and after it.
bool breaksAround(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Whether a line may break before t[at]: at a space, or next to a Japanese character.
bool breaksBefore(const std::u16string& t, size_t at) {
  return at < t.size() && (t[at] == u' ' || (at > 0 && (breaksAround(t[at]) || breaksAround(t[at - 1]))));
}

// Breaks a line at spaces and between Japanese characters (or, for a word
// wider than the line, anywhere) so that each piece fits `width`.
std::vector<Line> wrapLine(HDC dc, const Line& line, int width) {
  std::vector<Line> out;
  const std::u16string& t = line.text;
  size_t start = 0;
  while (true) {
    // Done once what remains fits, or when nothing remains.
    if (widthOf(dc, t, start, t.size() - start) <= width || start >= t.size()) break;
    size_t end = start;
    size_t lastBreak = std::u16string::npos;
    // Grows the piece a character at a time and remembers the last place to break. If "one two t"
    // is all that fits of "one two three", the cut is at 7, giving "one two" and then "three".
    while (end < t.size() && widthOf(dc, t, start, end - start + 1) <= width) {
      if (end > start && breaksBefore(t, end)) lastBreak = end;
      ++end;
    }
    // The character that no longer fits may itself be a place to break, as when a word exactly
    // fills the line and a space follows.
    if (breaksBefore(t, end)) lastBreak = end;
    // Without a break the word is cut where it stops fitting. At least one character is taken, or
    // a width narrower than a single character would loop forever.
    size_t cut = lastBreak != std::u16string::npos && lastBreak > start ? lastBreak : std::max(end, start + 1);
    Line piece{t.substr(start, cut - start), -1};
    // The underline goes to the piece that holds its character, counted from the start of that
    // piece.
    if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(cut))
      piece.underline = line.underline - static_cast<int>(start);
    out.push_back(piece);
    // Spaces at the break are dropped by the loop below, so the next piece does not begin with
    // them.
    start = cut;
    while (start < t.size() && t[start] == u' ') ++start;
  }
  Line rest{t.substr(std::min(start, t.size())), -1};
  if (line.underline >= static_cast<int>(start)) rest.underline = line.underline - static_cast<int>(start);
  out.push_back(rest);
  return out;
}

}  // namespace

char16_t mnemonicOf(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    // Skips both characters of "&&", so "A&&B &Cut" gives 'C'. The character is returned as
    // written, with no change of case.
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

UINT prefixFormat(HWND hwnd) {
  Window* w = find(hwnd);
  // The marks are taken out of the text either way; the window's state only decides whether the
  // underline shows.
  return kTextPrefix | (w && (w->uiState & UISF_HIDEACCEL) ? kTextPrefixHidden : 0);
}

namespace {

// The one place where text is divided into lines. textHeight, textBounds and drawText all go
// through it, so what is measured matches what is drawn for the same width and format.
std::vector<Line> layoutLines(HDC dc, int width, const std::u16string& text, UINT format) {
  std::vector<Line> lines;
  for (const Line& line : splitLines(text, format)) {
    if (!(format & kTextWrap)) {
      lines.push_back(line);
      continue;
    }
    for (Line& piece : wrapLine(dc, line, std::max(1, width))) lines.push_back(std::move(piece));
  }
  return lines;
}

// Cuts a line that is wider than `width` so that it ends in "...".
void cutToFit(HDC dc, Line& line, int width) {
  if (widthOf(dc, line.text, 0, line.text.size()) <= width) return;
  const std::u16string dots = u"...";
  std::u16string& t = line.text;
  while (!t.empty() && widthOf(dc, t + dots, 0, t.size() + dots.size()) > width) t.pop_back();
  // Done before the dots are added, so an underline whose character was cut away cannot end up
  // under a dot.
  if (line.underline >= static_cast<int>(t.size())) line.underline = -1;
  t += dots;
}

}  // namespace

int textHeight(HDC dc, int width, const std::u16string& text, UINT format) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  // The ellipsis flag needs no care here, since shortening a line does not change how many there
  // are.
  return lineHeight * static_cast<int>(layoutLines(dc, width, text, format).size());
}

RECT textBounds(HDC dc, const RECT& r, const std::u16string& text, UINT align, bool vcenter, UINT format) {
  const std::vector<Line> lines = layoutLines(dc, r.right - r.left, text, format);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  const int height = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (Line line : lines) {
    if (format & kTextEllipsis) cutToFit(dc, line, r.right - r.left);
    widest = std::max(widest, widthOf(dc, line.text, 0, line.text.size()));
  }
  // Text wider than the rectangle is counted as just as wide, so the offsets below cannot turn
  // negative.
  widest = std::min<int>(widest, r.right - r.left);
  RECT out{r.left, r.top, r.left + widest, r.top + height};
  // 1 centres and 2 sets to the right; anything else stays at the left. Text 40 wide in a
  // rectangle of 100 moves by 30 or by 60.
  if (align == 1) OffsetRect(&out, ((r.right - r.left) - widest) / 2, 0);
  if (align == 2) OffsetRect(&out, (r.right - r.left) - widest, 0);
  if (vcenter) OffsetRect(&out, 0, ((r.bottom - r.top) - height) / 2);
  return out;
}

void drawText(HDC dc, const RECT& r, const std::u16string& text, UINT align, bool vcenter, UINT format) {
  const std::vector<Line> lines = layoutLines(dc, r.right - r.left, text, format);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  int y = r.top;
  // One line of 13 in a height of 20 starts 3 pixels down. Text taller than the rectangle starts
  // above its top, as nothing here clips to it.
  if (vcenter) y = r.top + ((r.bottom - r.top) - lineHeight * static_cast<int>(lines.size())) / 2;
  // Keeps the text from painting a box over the background already there; the old mode is put back
  // at the end.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (Line line : lines) {
    if (format & kTextEllipsis) cutToFit(dc, line, r.right - r.left);
    const int width = widthOf(dc, line.text, 0, line.text.size());
    int x = r.left;
    if (align == 1) x = r.left + ((r.right - r.left) - width) / 2;
    if (align == 2) x = r.right - width;
    if (!line.text.empty()) TextOutW(dc, x, y, line.text.c_str(), static_cast<int>(line.text.size()));
    // The index can equal the length when a "&" stood right before a line end, and then there is
    // no character to underline.
    if (line.underline >= 0 && line.underline < static_cast<int>(line.text.size())) {
      const int left = x + widthOf(dc, line.text, 0, static_cast<size_t>(line.underline));
      const int right = left + widthOf(dc, line.text, static_cast<size_t>(line.underline), 1);
      // The underline is one pixel high and lies just below the baseline, which is the ascent down
      // from the top of the line.
      const int base = y + (tm.tmAscent > 0 ? tm.tmAscent : lineHeight - 2) + 1;
      fillRect(dc, RECT{left, base, right, base + 1}, GetTextColor(dc));
    }
    y += lineHeight;
  }
  SetBkMode(dc, oldMode);
}

std::vector<std::pair<HWND, RECT>> takeLockedDraws() {
  auto out = std::move(lockedDraws());
  // A moved-from vector is only known to be valid, not empty, so it is cleared outright.
  lockedDraws().clear();
  return out;
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

HDC GetDC(HWND hwnd) {
  if (!hwnd) return tesnav::gdi::createScreenDC();
  if (!find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return tesnav::gdi::createSurfaceDC(viewOf(hwnd, false, nullptr));
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return tesnav::gdi::createScreenDC();
  if (!find(hwnd)) return nullptr;
  return tesnav::gdi::createSurfaceDC(viewOf(hwnd, true, nullptr));
}

int ReleaseDC(HWND, HDC dc) { return tesnav::gdi::releaseSurfaceDC(dc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = find(hwnd);
  if (!w || !paint) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  RECT client;
  GetClientRect(hwnd, &client);
  // Copied first, because the update rectangle is emptied before the DC is made. The DC is limited
  // to this area, so with nothing to update it shows no drawing.
  RECT area = w->update;
  if (IsRectEmpty(&area)) area = RECT{0, 0, 0, 0};
  const bool erase = w->erase;
  // The count is how paintTree learns that the handler did call BeginPaint.
  ++w->beginPaints;
  // Emptied before any drawing, so that what the handler invalidates while it paints stays for the
  // next round.
  SetRectEmpty(&w->update);
  w->erase = false;
  HDC dc = tesnav::gdi::createSurfaceDC(viewOf(hwnd, false, &area));
  paint->hdc = dc;
  paint->rcPaint = area;
  // A non-zero answer means the background has been erased, so fErase tells the painter FALSE. The
  // handler could destroy the window, and `w` is not used after this.
  if (erase) paint->fErase = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) tesnav::gdi::releaseSurfaceDC(paint->hdc);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND top : topLevels()) InvalidateRect(top, nullptr, erase);
    return TRUE;
  }
  Window* w = find(hwnd);
  if (!w) return FALSE;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT r = rect ? *rect : client;
  if (!IntersectRect(&r, &r, &client)) {
    if (!rect)
      r = client;
    else
      return TRUE;
  }
  // The update area is one bounding box: adding (50,50,60,60) to (0,0,10,10) gives (0,0,60,60).
  // The erase flag, once set, stays until BeginPaint.
  UnionRect(&w->update, &w->update, &r);
  if (IsRectEmpty(&w->update)) w->update = r;
  if (erase) w->erase = true;
  if (!(w->style & WS_CLIPCHILDREN))
    for (HWND c : w->children) {
      Window* cw = find(c);
      RECT overlap;
      if (!IntersectRect(&overlap, &r, &cw->rect)) continue;
      // From the parent's client area to the child's window, then below to the child's client
      // area. For a child at (20,30) with insets of 2, the point (25,40) becomes (5,10) and then
      // (3,8).
      OffsetRect(&overlap, -cw->rect.left, -cw->rect.top);
      const RECT in = clientRectInWindow(*cw);
      OffsetRect(&overlap, -in.left, -in.top);
      // Set here as well, because the call below returns early when the overlap touches only the
      // child's frame.
      cw->erase = cw->erase || erase;
      InvalidateRect(c, &overlap, erase);
    }
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  SetRectEmpty(&w->update);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  // FALSE means there is nothing to paint. The area is only read and stays pending.
  return !IsRectEmpty(&w->update);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!find(hwnd)) return FALSE;
  // Paints at once, children included, without going through the message queue.
  paintTree(hwnd);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  // Invalidation comes first, so that RDW_UPDATENOW in the same call paints the new area too.
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
  auto& s = settings();
  if (hwnd) {
    // Only one window can be locked at a time; a second request fails until the first lock is
    // released.
    if (!find(hwnd) || s.locked) return FALSE;
    s.locked = hwnd;
    return TRUE;
  }
  if (!s.locked) return FALSE;
  // The lock is lifted first. Each recorded draw then becomes an invalid area, painted with the
  // next round of pending paints, and windows destroyed in the meantime are passed over.
  s.locked = nullptr;
  for (auto& [h, r] : takeLockedDraws())
    if (IsWindow(h)) InvalidateRect(h, &r, TRUE);
  return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT, UINT) {
  if (!rect) return FALSE;
  frameRect(dc, *rect, tesnav::gdi::systemColor(COLOR_BTNSHADOW));
  return TRUE;
}

}  // extern "C"
