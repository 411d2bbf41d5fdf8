// A drop-down list of options (an extended combo box) whose items are known
// by their option names, never by position or text; the text a window asks
// the box for is the text the selected item shows (the wording of its
// option, or the text it was given). With a storage each
// option shows its picture "gui/img/<box>_<option>[_disabled].bmp", if any.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "ChoiceListAdapter.h"
#include "GuiComponent.h"
#include "IconImageList.h"
#include "ListItemTexts.h"
#include "WordingCache.h"

class LocalStorage;

class ComboBoxComponent : public GuiComponent {
 public:
  static std::shared_ptr<ComboBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                   std::shared_ptr<LocalStorage> storage = nullptr);
  ComboBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                    std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);
  // Gives both windows their own procedures back.
  ~ComboBoxComponent() override;

  void onCommandNotification(int32_t code) override;
  // Finds and subclasses the inner combo box the first time.
  void updateText() override;
  bool setFocus() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"ComboBoxComponent"; }
  std::u16string nameOfWindow(HWND window) override;

  virtual void resetItems();
  virtual void insertItem(const std::u16string& option, const std::u16string& text);
  virtual void insertWordedItem(const std::u16string& option);
  // The first item for an empty or unknown option.
  virtual void selectItem(const std::u16string& option);
  virtual std::u16string selectedItem();
  // The next item (the first after the last), then the owner hears of it.
  virtual void selectNextItem();

  HWND innerCombo() const { return innerCombo_; }

 private:
  static LRESULT CALLBACK comboWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT answerText(WPARAM capacity, LPARAM buffer);
  void subclass();

  ListItemTexts numbers_;
  WordingCache wordings_;
  // The text each item shows, by item number.
  std::map<int32_t, std::u16string> shownTexts_;
  IconImageList icons_;
  HWND innerCombo_ = nullptr;
  WNDPROC outerProc_ = nullptr;
  WNDPROC innerProc_ = nullptr;
};

// The combo box as coordinators drive it.
class ComboBoxAdapter : public ChoiceListAdapter<ComboBoxComponent> {
 public:
  using ChoiceListAdapter<ComboBoxComponent>::ChoiceListAdapter;
};
