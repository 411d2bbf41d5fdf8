// Every test process starts with a fresh, empty stand-in root. The window
// system is strict for every test: what it reports (a message box nobody
// scripted, a modal loop nothing ends, a dialog left open) fails the test;
// after each test it is reset whole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

class WindowSystemCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    tesnav::ui::setStrict(true);
    tesnav::ui::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "window system: " << what; });
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& what : tesnav::ui::endTest()) ADD_FAILURE() << "window system: " << what;
    tesnav::ui::setFailureHandler(nullptr);
    // The next test starts with no windows and the window system's settings whole.
    tesnav::ui::reset();
    tesnav::msgbox::reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* fresh = std::getenv("TESNAV_FRESH_ROOT");
  if ((fresh && *fresh == '1') || !std::getenv("TESNAV_ROOT")) tesnav::testing::freshRoot();
  ::testing::UnitTest::GetInstance()->listeners().Append(new WindowSystemCheck);
  return RUN_ALL_TESTS();
}
