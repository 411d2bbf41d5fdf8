// Every test starts with a fresh, empty stand-in root of its own, whether it
// runs alone or with the rest of its binary in one process: what one test
// adds (a printer, a setting, a spooled job) is no other test's. After each
// test, the environment variables and the thread's code page it set are put
// back, and the drawing calls' log and the drawing objects' report are
// emptied. The window system is strict for every test: what it reports (a
// message box nobody scripted, a modal loop nothing ends, a dialog left open)
// fails the test; after each test it is reset whole. The locale is pinned
// (C) so that no test follows the machine's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tesnav/CodePage.h"
#include "tesnav/Gdi.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// The process's environment variables by name.
std::map<std::string, std::string> environmentNow() {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return variables;
}

// Sets the environment back to `before`.
void restoreEnvironment(const std::map<std::string, std::string>& before) {
  const std::map<std::string, std::string> now = environmentNow();
  for (const auto& [name, value] : now)
    if (before.count(name) == 0) unsetenv(name.c_str());
  for (const auto& [name, value] : before) {
    const auto found = now.find(name);
    if (found == now.end() || found->second != value) setenv(name.c_str(), value.c_str(), 1);
  }
}

class EachTestAlone : public ::testing::EmptyTestEventListener {
 public:
  // With `freshRoots`, each test gets a root of its own.
  explicit EachTestAlone(bool freshRoots) : freshRoots_(freshRoots) {}

 private:
  void OnTestStart(const ::testing::TestInfo&) override {
    if (freshRoots_) tesnav::testing::freshRoot();
    environment_ = environmentNow();
    codePage_ = tesnav::threadCodePage();
    tesnav::ui::setStrict(true);
    tesnav::ui::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "window system: " << what; });
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& what : tesnav::ui::endTest()) ADD_FAILURE() << "window system: " << what;
    tesnav::ui::setFailureHandler(nullptr);
    // The next test starts with no windows and the window system's settings whole.
    tesnav::ui::reset();
    tesnav::msgbox::reset();
    restoreEnvironment(environment_);
    tesnav::setThreadCodePage(codePage_);
    tesnav::gdi::setCallLog(false);
    tesnav::gdi::clearCallLog();
    tesnav::gdi::resetObjectReport();
  }

  const bool freshRoots_;
  // As the test started.
  std::map<std::string, std::string> environment_;
  uint32_t codePage_ = 0;
};

// The user's locale is the same for every test, whatever the machine's:
// no LC_ALL or LC_MESSAGES, and LANG the C locale (the stand-in's default
// locale), for the tests and the programs they start.
void pinLocale() {
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "C.UTF-8", 1);
}

}  // namespace

int main(int argc, char** argv) {
  pinLocale();
  ::testing::InitGoogleTest(&argc, argv);
  // A root the caller names (to look into it after) is kept for every test.
  const char* fresh = std::getenv("TESNAV_FRESH_ROOT");
  const bool freshRoots = (fresh && *fresh == '1') || !std::getenv("TESNAV_ROOT");
  // The test environments are set up in a root too.
  if (freshRoots) tesnav::testing::freshRoot();
  ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone(freshRoots));
  return RUN_ALL_TESTS();
}
