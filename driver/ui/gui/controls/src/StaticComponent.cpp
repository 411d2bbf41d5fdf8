/*
 * Creates the fixed parts of a screen: texts, sunken lines and black frames, all as Windows static
 * controls. The kind given to create decides the window styles, and only the Text kind displays a
 * caption. The component has no owner parameter in create, as it reports nothing back.
 */
#include "StaticComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "MakeShared.h"

std::shared_ptr<StaticComponent> StaticComponent::create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                         const std::shared_ptr<ControlIdPool>& pool,
                                                         MetaDataIF* textSource, Kind kind,
                                                         const std::u16string& displayText, bool labelMode) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto component = makeShared(new StaticComponent(name, rect, id, parent, pool, textSource, kind));
    // The text and the label mode are stored before the component is handed out, because
    // createWindow reads both.
    component->storeText(displayText);
    component->setLabelMode(labelMode);
    return component;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND StaticComponent::createWindow() {
  switch (kind_) {
    case Text:
      // A label marks the mnemonic of the field after it; any other text is
      // shown as it reads, its "&" included, and answers to no letter.
      return makeWindow(WS_EX_NOPARENTNOTIFY, u"Static", text().empty() ? getName() : text(),
                        style() | 0x50020000 | (labelMode() ? 0 : SS_NOPREFIX));
    case SunkenLine:
      return makeWindow(WS_EX_STATICEDGE | WS_EX_NOPARENTNOTIFY, u"Static", u"", style() | 0x50021000);
    case BlackFrame:
      return makeWindow(WS_EX_NOPARENTNOTIFY, u"Static", u"", style() | 0x50020007);
  }
  return nullptr;
}

void StaticComponent::updateText() {
  GuiComponent::updateText();
  if (kind_ == Text) return;
  // Lines and frames carry no caption, so whatever the base update stored or showed is cleared
  // from both the component and its window.
  storeText(u"");
  if (getHwnd()) SetWindowTextW(getHwnd(), u"");
}

void StaticComponent::setText(const std::u16string& text) {
  GuiComponent::setText(text);
  // Asks for a redraw so that the new text replaces the old one on screen.
  invalidate(true);
}
