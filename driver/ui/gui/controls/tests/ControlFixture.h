// A screen window over a fake capabilities database for the controls'
// tests: the window hands its control messages to the root component, as a
// screen's window procedure does.
#pragma once
#include <gtest/gtest.h>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "MetaDataAdapter.h"
#include "ScreenComponent.h"
#include "windows.h"

// Registers a window class, creates one visible window and builds a DataModel over a fake
// capabilities database for each test. Messages reaching the window go first to the component a
// test has stored in root(), and to DefWindowProcW when there is none or it declines them. A test
// fills caps_, creates its control and sets root() itself.
class ControlFixture : public ::testing::Test {
 protected:
  static ScreenComponent*& root() {
    static ScreenComponent* component = nullptr;
    return component;
  }
  static LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (root() && root()->onCommand(window, message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void SetUp() override {
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"TestScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"TestScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
  }
  void TearDown() override {
    // root() is a plain pointer to a component the test body may already have released, and
    // destroying the window sends it more messages, so the pointer is cleared first.
    root() = nullptr;
    DestroyWindow(screen_);
  }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
};
