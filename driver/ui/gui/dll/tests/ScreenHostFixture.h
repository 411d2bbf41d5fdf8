// A screen of the session's registered types on a headless window: its
// definition is given as text, and the window hands every message to the
// screen as a page's dialog procedure does.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LayoutRepository.h"
#include "MetaDataAdapter.h"
#include "RegisterGuiTypes.h"
#include "ScreenWindow.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

class HostScreen : public ScreenWindow {
 public:
  HostScreen(const std::u16string& name, const GuiContext& context)
      : ScreenWindow(name, context, ScreenType::kPropertyPage, false) {
    setControlIdPool(std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF));
  }
  // "PropertyPage" makes the screen a page of the window it is placed in.
  std::u16string getClassName() override { return kind; }
  bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_DESTROY) ++destroyed;
    return ScreenWindow::handleMessage(window, message, wParam, lParam, result);
  }
  bool onOtherMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  bool pressOk() override { return true; }
  void pressCancel() override {}
  bool busy() const { return isBusy(); }
  int destroyed = 0;
  std::u16string kind = u"HostScreen";
};

class ScreenHostFixture : public ::testing::Test {
 protected:
  static LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ScreenWindow* screen = ScreenWindow::fromWindow(window))
      if (screen->handleMessage(window, message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void SetUp() override {
    tesnav::ui::reset();
    InitCommonControls();
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = hostProc;
    hostClass.lpszClassName = u"TestHostScreen";
    RegisterClassW(&hostClass);
    registerGuiTypes(*repository_);
    context_.metaData = &meta_;
    context_.layoutRepository = repository_;
    context_.featureAccess = access_;
  }
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    screen_.reset();
    tesnav::ui::clearModalScripts();
  }
  void define(const std::u16string& name, const std::string& text) {
    ASSERT_TRUE(repository_->getDefinition(name, text)) << text;
  }
  // The screen of the definition "host", built as the window opens.
  void open(const std::string& modules, int width = 400, int height = 300) {
    repository_->forget(u"host");
    define(u"host", R"({"type": "Screen::PropertyPage", "modules": [)" + modules + "]}");
    screen_ = std::make_shared<HostScreen>(u"host", context_);
    window_ = CreateWindowExW(0, u"TestHostScreen", u"host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ScreenWindow*>(screen_.get())));
    SendMessageW(window_, WM_INITDIALOG, 0, 0);
  }
  // The first window below the root of that class and text (any text when empty).
  HWND find(HWND root, const std::u16string& className, const std::u16string& text = u"") {
    return tesnav::ui::find(root, {className, text, -1});
  }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<LayoutRepository> repository_ = std::make_shared<LayoutRepository>(nullptr, u"gui/layout");
  std::shared_ptr<FeatureAccess> access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
  GuiContext context_;
  std::shared_ptr<HostScreen> screen_;
  HWND window_ = nullptr;
};
