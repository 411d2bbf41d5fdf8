// Read-only multi-line text in an edit control, with scroll bars that come
// and go as the text needs them and optional commands on Enter and Escape;
// and the adapter that lists a coordinator's items as its lines.
#pragma once
#include "ControlAdapter.h"
#include "GuiComponent.h"
#include "WordingCache.h"

class TextComponent : public GuiComponent {
 public:
  // The handlers may be empty; the initial text is shown as it is (no wording).
  static std::shared_ptr<TextComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                               const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                               const std::shared_ptr<CommandBinding>& enterHandler,
                                               const std::shared_ptr<CommandBinding>& escapeHandler,
                                               bool automaticScrollBars, const std::u16string& initialText);
  TextComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource, bool automaticScrollBars)
      : GuiComponent(std::move(name), rect, controlId, parent, {}, std::move(pool), textSource),
        automaticScrollBars_(automaticScrollBars) {}

  void updateText() override;
  // The text, then the scroll bars it needs (a window with the new bars
  // replaces the old one, with the component's handlers and state).
  void setText(const std::u16string& text) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"TextComponent"; }

 private:
  void fitScrollBars();

  bool automaticScrollBars_;
  bool horizontalBar_ = false;
  bool verticalBar_ = false;
};

class TextLinesAdapter : public ControlAdapter {
 public:
  // A keyed item shows its label; an item given by key alone reads as its
  // wording in the text source (under the text's name, else plain).
  TextLinesAdapter(std::shared_ptr<TextComponent> text, MetaDataIF* textSource)
      : text_(std::move(text)), wordings_(textSource) {}
  void clearItems() override;
  void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) override;
  void addItem(const std::u16string& key, bool unavailable) override;

 private:
  void addLine(const std::u16string& line);

  std::shared_ptr<TextComponent> text_;
  WordingCache wordings_;
  std::u16string lines_;
};
