// The print road with the driver's own pop-up library, driven as a user in
// this process: the dialog the printer interface asks for at the start of
// the document is answered here, and what was typed reaches the job
// commands. Every dialog met is saved as a picture in popup-dialogs/ of the
// build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LinkedDriverFolder.h"
#include "PrintHost.h"
#include "tesnav/Identity.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"
#include "winspool.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;

// The trailing slash is part of the value, because onDialog() appends the picture's name and
// ".png" straight to it.
const std::string kPictures = std::string(TESNAV_BINARY_DIR) + "/popup-dialogs/";

// Sets up a printer named Office over a driver folder of its own and lets a test act as its user.
// customize() stores which dialogs the printer asks for, onDialog() registers what the user will
// do, and print() runs the print host in this same process, so that the registered actions meet
// its dialogs. Both must therefore come before print(), which returns once the run is over.
class PopupDialogRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::ui::reset();
    tesnav::msgbox::reset();
    std::filesystem::create_directories(kPictures);
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverFolder = driver_.folder();
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    // Full access is asked because this handle also writes the printer's data in setData().
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, &access));
    // The size of a REG_SZ value counts bytes and includes the closing zero: 8 characters here
    // give (8 + 1) * 2 = 18.
    const std::u16string directory = u"office-1";
    // Installed as the print system would have: its folder and its model.
    setData(u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", REG_SZ, directory.c_str(),
            DWORD((directory.size() + 1) * 2));
    const std::u16string model = u"Teska Sample Printer";
    setData(u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ, model.c_str(),
            DWORD((model.size() + 1) * 2));
  }
  // The identity is put back because the single sign-on test replaces it for the whole process. A
  // non-empty result of endTest() fails the test even when its body passed.
  void TearDown() override {
    ClosePrinter(printer_);
    tesnav::ui::clearModalScripts();
    tesnav::resetIdentity();
    EXPECT_TRUE(tesnav::ui::endTest().empty());
  }
  // The size is in bytes. A failed ASSERT leaves this helper, not the test that called it.
  void setData(const char16_t* key, const char16_t* name, DWORD type, const void* bytes, DWORD size) {
    ASSERT_EQ(SetPrinterDataExW(printer_, key, name, type, static_cast<const BYTE*>(bytes), size),
              DWORD(ERROR_SUCCESS));
  }
  // The printer's customization: the pop-ups asked before printing
  // ("usercode", "jobtype", ...) and settings locked to a value.
  void customize(const std::vector<std::string>& popups,
                 const std::vector<std::pair<std::string, std::string>>& locks = {}) {
    // The names and values go into the XML unescaped, so they must hold no quotes, ampersands or
    // angle brackets. Without locks the featurelock element is still written, but empty.
    std::string customization = "<ucf><featurelock>";
    for (const auto& [name, value] : locks) customization += "<item name=\"" + name + "\" fixvalue=\"" + value + "\"/>";
    customization += "</featurelock>";
    for (const std::string& type : popups) customization += "<popupbeforeprint type=\"" + type + "\"/>";
    customization += "</ucf>";
    // Binary data is stored without a closing zero. The value replaces the one before, so a test
    // can customize the same printer again and again.
    setData(u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, customization.data(),
            DWORD(customization.size()));
  }
  // Prints the sample document in this process; the job's bytes. A job
  // whose dialog was cancelled ends the run with status 1.
  std::string print(const std::vector<std::string>& settings = {}, int status = 0) {
    const std::string out = tempFolder() + "/job.out";
    // A job left here by an earlier print() could otherwise be read back as the output of a
    // cancelled run.
    std::filesystem::remove(out);
    std::vector<std::string> words = {"tesnav-print",
                                      std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json", out,
                                      "--printer", "Office"};
    for (const std::string& setting : settings) words.insert(words.end(), {"--set", setting});
    // The pointers lead into the strings of words, so they are taken after its last insertion;
    // growing the vector later could leave them dangling.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    EXPECT_EQ(status, runPrintHost(static_cast<int>(argv.size()), argv.data()));
    return readFile(out);
  }
  // While the dialog of that title is open: saved as a picture once, then the user's action.
  void onDialog(const std::u16string& title, const std::string& picture, std::function<void(HWND)> action) {
    // The action runs later, inside print(), so picture and action are captured by value. What a
    // test's own lambda holds by reference must live until print() returns.
    tesnav::ui::onModal(title, [this, picture, action](HWND dialog) {
      ++shown_;
      // The picture is taken before the action, which may close the dialog. An empty name means no
      // picture.
      if (!picture.empty()) {
        EXPECT_TRUE(tesnav::ui::savePng(dialog, kPictures + picture + ".png"));
      }
      action(dialog);
    });
  }
  // Counts the Edit controls from 0 in window order among the direct children. For index 1 the
  // first Edit compares 0 and raises seen to 1, and the second one matches; other classes never
  // reach the increment. Too few boxes give nullptr.
  static HWND edit(HWND dialog, int index) {
    int seen = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == u"Edit" && seen++ == index) return child;
    return nullptr;
  }
  // OK and Cancel by their control ids.
  static HWND button(HWND dialog, int id) { return tesnav::ui::find(dialog, {u"Button", u"", id}); }
  // Selecting from 0 to -1 marks the whole text, so typing replaces what the box already shows,
  // such as a kept user code.
  static void typeInto(HWND box, const std::u16string& text) {
    ASSERT_TRUE(box);
    tesnav::ui::click(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    tesnav::ui::type(text);
  }
  static void press(HWND dialog, int id) {
    HWND b = button(dialog, id);
    ASSERT_TRUE(b) << "no button " << id;
    tesnav::ui::click(b);
  }
  static bool carries(const std::string& job, const std::string& command) {
    return job.find(command) != std::string::npos;
  }

  LinkedDriverFolder driver_;
  HANDLE printer_ = nullptr;
  // Dialogs met by the scripts of onDialog() so far in the test; a test with several prints either
  // resets it or expects the running sum.
  int shown_ = 0;
};

TEST_F(PopupDialogRoad, EveryDialogAsItShowsAndCancelPrintsNothing) {
  const struct {
    const char* popup;
    const char* locked;  // the setting the printer fixes, with its value
    const char* value;
    const char16_t* title;
    const char* picture;
  } cases[] = {
      {"usercode", "", "", u"User Code", "dialog_usercode"},
      {"billingcode", "", "", u"Billing Code", "dialog_billingcode"},
      {"authentications", "userauthentication", "on", u"User Authentication", "dialog_authentication"},
      {"singlesignon", "userauthentication", "on", u"User Authentication", "dialog_authentication_singlesignon"},
      {"jobtype", "jobtype", "sampleprint", u"Job Type: Sample Print", "dialog_jobtype_sampleprint"},
      {"jobtype", "jobtype", "lockedprint", u"Job Type: Locked Print", "dialog_jobtype_lockedprint"},
      {"jobtype", "jobtype", "holdprint", u"Job Type: Hold Print", "dialog_jobtype_holdprint"},
      {"jobtype", "jobtype", "storedprint", u"Job Type: Stored Print", "dialog_jobtype_storedprint"},
      {"jobtype", "jobtype", "documentserver", u"Job Type: Store to Document Server", "dialog_jobtype_documentserver"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    // An empty string starts with its closing zero, so the two cases without a setting to fix take
    // the other branch.
    if (*c.locked)
      customize({c.popup}, {{c.locked, c.value}});
    else
      customize({c.popup});
    shown_ = 0;
    onDialog(c.title, c.picture, [](HWND dialog) {
      EXPECT_FALSE(GetParent(dialog)) << "a pop-up has no owner";
      tesnav::ui::closeBox(dialog);
    });
    EXPECT_TRUE(print({}, 1).empty()) << "a cancelled dialog prints no page";
    EXPECT_EQ(1, shown_);
    // Two cases share the title "User Authentication", so a script left from the first could
    // answer the second and save under the wrong picture name.
    tesnav::ui::clearModalScripts();
  }
}

TEST_F(PopupDialogRoad, TheTypedUserCodeReachesTheJobAndTheNextDialog) {
  customize({"usercode"});
  // A start value no box would show: the later comparison with an empty text proves that the
  // script ran and read the box.
  std::u16string shownBefore = u"-";
  onDialog(u"User Code", "", [&](HWND dialog) {
    shownBefore = tesnav::ui::text(edit(dialog, 0));
    typeInto(edit(dialog, 0), u"4711");
    press(dialog, IDOK);
  });
  const std::string job = print();
  EXPECT_EQ(1, shown_);
  EXPECT_EQ(u"", shownBefore);
  EXPECT_TRUE(carries(job, "@PJL SET USERCODE=\"4711\"")) << job.substr(0, 600);

  // The next job's dialog shows the kept code; Cancel prints no page.
  onDialog(u"User Code", "", [&](HWND dialog) {
    shownBefore = tesnav::ui::text(edit(dialog, 0));
    press(dialog, IDCANCEL);
  });
  EXPECT_TRUE(print({}, 1).empty()) << "a cancelled dialog prints nothing";
  EXPECT_EQ(2, shown_);
  EXPECT_EQ(u"4711", shownBefore);
}

TEST_F(PopupDialogRoad, LockedPrintAsksUserIdAndPassword) {
  customize({"jobtype"}, {{"jobtype", "lockedprint"}});
  int boxes = 0;
  onDialog(u"Job Type: Locked Print", "", [&](HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      boxes += tesnav::ui::className(child) == u"Edit";
    typeInto(edit(dialog, 0), u"tanaka");
    typeInto(edit(dialog, 1), u"1234");
    press(dialog, IDOK);
  });
  const std::string job = print();
  EXPECT_EQ(1, shown_);
  EXPECT_EQ(2, boxes) << "user ID and password";
  // The job is locked under the user ID by its password, sent encoded only.
  EXPECT_TRUE(carries(job, "@PJL SET JOBTYPE=LOCKED\r\n@PJL SET USERID=\"tanaka\"\r\n@PJL SET JOBPASSWORD=\""))
      << job.substr(0, 600);
  // Searched with its quotes, so the same four digits elsewhere in the job do not fail the test.
  EXPECT_FALSE(carries(job, "\"1234\""));
}

TEST_F(PopupDialogRoad, ARefusedSingleSignOnStaysOpenUnderItsWarning) {
  tesnav::Identity id = tesnav::currentIdentity();
  id.user = u"alice";
  id.domain.clear();
  // The account's password is "secret", so the "wrong" typed twice below agrees with itself but
  // not with the account.
  id.accounts = {{u"alice", u"", u"secret"}};
  tesnav::setIdentity(id);
  customize({"singlesignon"}, {{"userauthentication", "on"}});
  tesnav::msgbox::Record warning;
  // Registered before printing, as the warning comes up while OK is being pressed inside the
  // dialog's script.
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& box) { warning = box; });
  bool openAfterRefusal = false;
  onDialog(u"User Authentication", "", [&](HWND dialog) {
    typeInto(edit(dialog, 0), u"alice");
    typeInto(edit(dialog, 1), u"wrong");
    typeInto(edit(dialog, 2), u"wrong");
    press(dialog, IDOK);
    // Looked at between OK and Cancel: the refusal must leave the dialog up, and Cancel then lets
    // the run end with status 1.
    openAfterRefusal = IsWindow(dialog) && IsWindowVisible(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_TRUE(print({}, 1).empty());
  EXPECT_EQ(1, shown_);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(u"Warning", warning.caption);
  EXPECT_NE(std::u16string::npos, warning.text.find(u"not that of the Windows account"))
      << std::string(warning.text.begin(), warning.text.end());
}

}  // namespace
