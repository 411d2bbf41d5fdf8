// A screen that runs in a dialog window of its own, made from a dialog
// template built in memory: modal (OK keeps the changes, Cancel, Escape and
// the close box undo them) or modeless for the length of an operation.
#pragma once
#include <cstdint>
#include <memory>

#include "ScreenWindow.h"

class CommandBinding;

class SubDialog : public ScreenWindow {
 public:
  // buildsItself: the dialog makes its own content (buildWithoutDefinition)
  // instead of reading the definition of its name.
  SubDialog(std::u16string name, const GuiContext& context, HWND owner, bool buildsItself = false);
  ~SubDialog() override;

  bool build(HWND window) override;
  std::u16string getClassName() override { return u"SubDialog"; }
  bool onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool pressOk() override;
  void pressCancel() override;

  virtual void doModal();
  virtual HWND showModeless();
  virtual void closeModeless();
  virtual bool getResult() { return result_; }
  // The client size from layout units.
  virtual void setSize(int32_t layoutWidth, int32_t layoutHeight);
  virtual void setContextHelp(bool on);
  virtual void centreOnOwner();
  // The in-memory template (built on first use); null when it cannot be made.
  virtual const DLGTEMPLATE* getTemplate();
  virtual void setCloseCommand(std::shared_ptr<CommandBinding> command) { closeCommand_ = std::move(command); }

  static constexpr DWORD kStyle = 0x94C820C4;
  static constexpr DWORD kExStyle = 0x10501;
  static constexpr DWORD kModelessStrip = WS_SYSMENU | DS_CONTEXTHELP | DS_3DLOOK;  // 0x82004
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 protected:
  // The last step of OK before the dialog accepts, once every item passed
  // its check; false keeps the dialog open with what was entered.
  virtual bool confirmEntries() { return true; }
  // Counts as confirmed without a run.
  void setAccepted() { result_ = true; }

 private:
  // A run starts afresh: a dialog cancelled in an earlier run can be cancelled again.
  void startRun();

  HWND owner_;
  bool result_ = false;
  bool closing_ = false;
  bool modeless_ = false;
  int32_t width_ = 100;
  int32_t height_ = 100;
  HGLOBAL template_ = nullptr;
  std::shared_ptr<CommandBinding> closeCommand_;
};
