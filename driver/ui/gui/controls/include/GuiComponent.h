// The base of every control of a screen: one Win32 child window (or none,
// for pure groups), its place in pixels (converted from layout units once),
// its control id, name and caption, and the state (enabled, disabled,
// hidden) it applies to the window whenever the window exists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "MessagePredicate.h"
#include "ScreenComponent.h"
#include "windows.h"

class CommandBinding;
class ControlIdPool;
class Coordinator;
class GuiContainer;
class MetaDataIF;

// Layout units: {x, y, width, height} and extra style bits of the control.
struct ItemRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t style = 0;
};

class GuiComponent : public ScreenComponent, public std::enable_shared_from_this<GuiComponent> {
 public:
  enum State : int32_t { Enabled = 0, Disabled = 1, Hidden = 2 };
  static constexpr uint16_t kNoControlId = 0xFFFF;

  GuiComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
               std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);
  ~GuiComponent() override;
  GuiComponent(const GuiComponent&) = delete;
  GuiComponent& operator=(const GuiComponent&) = delete;

  // ---- what screens ask ----
  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void paint(HDC) override {}
  void updateText() override;
  void setDisabled() override;
  std::u16string nameOfWindow(HWND window) override;
  std::shared_ptr<Coordinator> findOwner(const std::u16string& className, const std::u16string& name) override;

  // ---- the component's own ----
  virtual void onCommandNotification(int32_t) {}
  // Whether the point (parent's coordinates) lies in the window, edges included.
  virtual bool hitTest(int32_t x, int32_t y);
  virtual void invalidate(bool erase);
  // Shifts the component by pixels (the window with it, shown).
  virtual void moveBy(int32_t dx, int32_t dy);
  virtual void show();
  virtual bool isShown() const { return shown_; }
  virtual void hide();
  virtual void setHidden();
  virtual void setEnabled();
  virtual bool isEnabled() const { return state_ == Enabled && window_; }
  virtual bool isDisabled() const { return state_ == Disabled && window_; }
  virtual bool isHidden() const { return state_ == Hidden || !window_; }
  // Empties what a user typed; nothing for most kinds.
  virtual void clear() {}
  virtual void setText(const std::u16string& text);
  virtual bool setFocus();
  // With a null child: asks the parent container to focus the control after this one.
  virtual void focusNext(const std::shared_ptr<GuiComponent>& child);
  virtual HWND createWindow() = 0;
  // The pixel rectangle while shown and not hidden; all zeros otherwise.
  virtual RECT getRect();
  virtual void setStyle(uint32_t bits, bool replace);
  // Removes the bits from the window's style (the kept style stays).
  virtual void clearStyle(uint32_t bits);
  virtual std::u16string getName() const { return name_; }
  virtual uint16_t getControlId() const { return controlId_; }
  virtual HWND getHwnd() const { return window_; }
  virtual std::u16string getClassName() const = 0;
  virtual std::shared_ptr<GuiComponent> findComponent(const std::u16string& className, const std::u16string& name);
  // The handler runs when the control's window receives a message the predicate accepts.
  virtual void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler);
  // The message no longer reaches the control's own procedure (its handlers still run).
  virtual void suppressMessage(UINT message);

  const std::u16string& text() const { return text_; }
  State state() const { return state_; }
  void setParentContainer(const std::weak_ptr<GuiContainer>& parent) { parentContainer_ = parent; }
  bool hasMessageHandlers() const { return !handlers_.empty(); }

  // The procedure of subclassed controls: the control's own procedure (unless
  // the message is suppressed), then the handlers whose predicate accepts it.
  static LRESULT CALLBACK componentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  HWND parentWindow() const { return parent_; }
  std::shared_ptr<Coordinator> ownerCoordinator() const { return owner_.lock(); }
  std::shared_ptr<GuiContainer> parentContainer() const { return parentContainer_.lock(); }
  const std::weak_ptr<Coordinator>& ownerWeak() const { return owner_; }
  const ItemRect& pixelRect() const { return pixels_; }
  uint32_t style() const { return static_cast<uint32_t>(pixels_.style); }
  MetaDataIF* textSource() const { return textSource_; }
  void setLabelMode(bool on) { labelMode_ = on; }
  bool labelMode() const { return labelMode_; }
  void storeText(std::u16string text) { text_ = std::move(text); }
  // A child window of the screen's window at the component's place.
  HWND makeWindow(DWORD exStyle, const char16_t* className, const std::u16string& text, DWORD windowStyle);
  // Installs the component's window procedure once the window exists (once).
  void subclass();
  // Puts a new window in place of the current one: the old one loses the
  // component's procedure, the new one is subclassed when handlers exist and
  // gets the component's state.
  void replaceWindow(HWND window);
  void setKeptStyle(uint32_t bits) { pixels_.style = static_cast<int32_t>(bits); }
  void applyState();

 private:
  struct HandlerEntry {
    MessagePredicate predicate;
    std::vector<std::shared_ptr<CommandBinding>> handlers;
  };
  void unsubclass();
  LRESULT dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::weak_ptr<GuiContainer> parentContainer_;
  std::weak_ptr<Coordinator> owner_;
  HWND parent_;
  HWND window_ = nullptr;
  ItemRect pixels_;
  uint16_t controlId_;
  std::u16string name_;
  std::u16string text_;
  bool shown_ = false;
  State state_ = Enabled;
  std::shared_ptr<ControlIdPool> pool_;
  MetaDataIF* textSource_;
  bool labelMode_ = false;
  WNDPROC previousProc_ = nullptr;
  std::vector<HandlerEntry> handlers_;
  std::set<UINT> suppressed_;
};

// The group a coordinator shows, hides, enables and disables: kept once; a
// null component is refused ("whole_gui is NULL.").
void keepWholeGui(std::shared_ptr<GuiComponent>& held, const std::shared_ptr<GuiComponent>& component);

// A component value of a definition (a ScreenComponent reference) as a GUI
// component; null for anything else.
std::shared_ptr<GuiComponent> asGuiComponent(const std::shared_ptr<void>& value);
