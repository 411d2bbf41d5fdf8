/*
 * Wraps a Win32 Edit window that shows text and can gain or lose scroll bars as that text changes.
 * setText hands the text to the base class, then fitScrollBars measures it; if other bars are
 * needed, a new window is created, put in the old one's place and filled again. TextLinesAdapter
 * collects lines and passes the whole text through setText.
 */
#include "TextComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "DialogUnitScale.h"
#include "MakeShared.h"

namespace {

constexpr int32_t kScrollBarWidth = 17;

}  // namespace

std::shared_ptr<TextComponent> TextComponent::create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                     const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                     const std::shared_ptr<CommandBinding>& enterHandler,
                                                     const std::shared_ptr<CommandBinding>& escapeHandler,
                                                     bool automaticScrollBars, const std::u16string& initialText) {
  // Running out of memory is passed on to the caller; other exceptions become a null pointer,
  // which the caller must check for.
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto text = makeShared(new TextComponent(name, rect, id, parent, pool, textSource, automaticScrollBars));
    text->storeText(initialText);
    if (enterHandler) text->addMessageHandler(MessagePredicates::isReturnKeyDown, enterHandler);
    if (escapeHandler) text->addMessageHandler(MessagePredicates::isEscapeKeyDown, escapeHandler);
    return text;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND TextComponent::createWindow() {
  // WS_BORDER is swapped for the sunken client edge and taken out of the style, so the window does
  // not get both frames.
  const DWORD exStyle = (style() & WS_BORDER) ? (WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY) : WS_EX_NOPARENTNOTIFY;
  return makeWindow(exStyle, u"Edit", u"", (style() & ~DWORD(WS_BORDER)) | 0x50030804);
}

void TextComponent::updateText() {
  try {
    show();
    if (hasMessageHandlers()) subclass();
    if (getHwnd()) SetWindowTextW(getHwnd(), text().c_str());
  } catch (...) {
  }
}

void TextComponent::setText(const std::u16string& text) {
  GuiComponent::setText(text);
  try {
    fitScrollBars();
  } catch (...) {
  }
}

void TextComponent::fitScrollBars() {
  const uint32_t kept = style();
  const bool autoH = (kept & ES_AUTOHSCROLL) != 0;
  const bool autoV = (kept & ES_AUTOVSCROLL) != 0;
  if (!automaticScrollBars_ || !(autoH || autoV) || !getHwnd()) return;
  const TextExtent extent = GetTextWidth(text(), getHwnd(), true);
  const int32_t width = pixelRect().width;
  const int32_t height = pixelRect().height;
  bool horizontal = autoH && width < extent.width;
  bool vertical = autoV && height < extent.height;
  // A bar takes 17 pixels from the other direction, so one bar can bring the second. In a 200 x
  // 100 box, text of 210 x 90 needs a horizontal bar, and 90 + 17 no longer fits in 100, so it
  // gets both.
  if (horizontal) vertical = autoV && height < extent.height + kScrollBarWidth;
  if (vertical) horizontal = autoH && width < extent.width + kScrollBarWidth;
  if (horizontal == horizontalBar_ && vertical == verticalBar_) return;
  horizontalBar_ = horizontal;
  verticalBar_ = vertical;
  uint32_t bits = (kept & ~uint32_t(WS_HSCROLL | WS_VSCROLL));
  if (horizontal) bits |= WS_HSCROLL;
  if (vertical) bits |= WS_VSCROLL;
  // createWindow reads style(), so the new bits have to be in place before it runs.
  setKeptStyle(bits);
  HWND old = getHwnd();
  HWND fresh = createWindow();
  if (!fresh) return;
  SendMessageW(fresh, WM_SETFONT, SendMessageW(parentWindow(), WM_GETFONT, 0, 0), TRUE);
  // Inserting the new window right behind the old one keeps its place in the z-order, and so in
  // the Tab order.
  SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  // The new window takes the component's procedure and state with it, so
  // its Enter and Escape handlers keep working.
  replaceWindow(fresh);
  DestroyWindow(old);
  SetWindowTextW(fresh, text().c_str());
}

// The collected text is set again as a whole for each added line. text_ must not be null here; the
// add methods below check it first.
void TextLinesAdapter::addLine(const std::u16string& line) {
  lines_ += line + u"\r\n";
  text_->setText(lines_);
}

void TextLinesAdapter::clearItems() {
  if (!text_) return;
  lines_.clear();
  text_->setText(u"");
}

void TextLinesAdapter::addKeyedItem(const std::u16string&, const std::u16string& label, bool unavailable) {
  if (text_ && !unavailable) addLine(label);
}

void TextLinesAdapter::addItem(const std::u16string& key, bool unavailable) {
  if (text_ && !unavailable) addLine(wordings_.lookupInSection(text_->getName(), key));
}
