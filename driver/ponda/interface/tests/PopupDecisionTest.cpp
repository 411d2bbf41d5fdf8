/*
 * Runs the pop-up controller from its check to its end against scripted dialogs, a fake
 * capabilities database and the registry storage, then looks at what the storage holds. A test
 * sets capability values, builds a controller through checked(), which asks whether a pop-up is
 * needed and installs a serializer, and then calls run with a job id. The capabilities in caps_
 * are the shared state: prefilling changes them before a dialog, the dialog callback types into
 * them, and the serializer reads them afterwards. The outcome shows in the list of dialogs shown,
 * the result recorded for the job id, the job's code data and the current job code.
 */
#include <gtest/gtest.h>

#include "PondaStorageIF.h"
#include "PondaTestSupport.h"
#include "PopupControl.h"
#include "PopupJobCodeItem.h"
#include "PrinterHandle.h"

namespace {

using namespace pondatest;

// The settings the serializer may write into a stream; a value set under a name not listed here
// never reaches the stored code data.
const char16_t* const kJobCodeSettings[] = {
    u"jobtype",  u"password",   u"filename",           u"documentserver_filename", u"documentserver_password",
    u"usercode", u"userid",     u"userauthentication", u"loginusername",           u"loginpassword",
    u"username", u"billingcode"};

// Holds what one controller run needs. The controller and its objects get plain pointers to
// storage_, metaData_ and printerStandIn_, so these have to outlive it, which they do as fixture
// members.
class PopupDecision : public PondaFixture {
 protected:
  // The base set-up must come first, since the storage is created from the environment it fills.
  // All kinds start off, so a test turns on just the ones it is about. The account alice with
  // Secret1 is what a login is compared with when the single sign-on dialog may be skipped.
  void SetUp() override {
    PondaFixture::SetUp();
    environment_.dialogs = dialogs_;
    storage_ = PondaStorageIF::create(environment_, ponda::kRegistryStorage, u"Drv", u"office-7");
    for (const std::u16string& kind : PopupKind::kindNames()) caps_.setValue(kind, u"off");
    caps_.setValue(u"jobtype", u"normalprint");
    caps_.setValue(u"userauthentication", u"off");
    tesnav::Identity id;
    id.user = u"alice";
    id.accounts = {{u"alice", u"", u"Secret1", false}};
    tesnav::setIdentity(id);
  }

  // A controller over the storage whose item writes the settings' stream of
  // the job-code settings that have values.
  std::shared_ptr<PopupControl> checked(bool* needed = nullptr) {
    // A new controller is built on each call, so changes to environment_ or caps_ made since the
    // last one take effect, while storage_ carries its contents over from run to run.
    auto control = PopupControl::create(environment_, storage_.get());
    const bool answer = control->check(printer(), &metaData_);
    if (needed) *needed = answer;
    // The serializer looks at caps_ when it is called, not when it is installed here. That is why
    // values typed by a dialog callback during the run end up in the job's code data.
    if (control->item())
      control->item()->setSerializer([this](Bytes& out) {
        std::map<std::string, std::string> members;
        // A setting without a value gets no member at all rather than an empty one. The count
        // comes first because indexing a map adds the entry.
        for (const char16_t* name : kJobCodeSettings)
          if (caps_.items.count(name) && caps_.items[name].hasValue)
            members[WideToUtf8(name)] = WideToUtf8(caps_.items[name].value);
        out = pack(members);
        return true;
      });
    return control;
  }
  // Only kept by the pop-up objects, never called through.
  PrinterHandle* printer() { return reinterpret_cast<PrinterHandle*>(&printerStandIn_); }
  // Takes "current" for the current job code and anything else as a job id. A failed read gives an
  // empty map, so a test that must tell "nothing stored" from "stored but empty" has to read the
  // storage directly.
  std::map<std::string, std::string> stored(const char16_t* which) {
    Bytes bytes;
    bool ok = std::u16string(which) == u"current" ? storage_->readCurrentJobCode(bytes)
                                                  : storage_->readCodeData(which, bytes);
    return ok ? unpack(bytes) : std::map<std::string, std::string>{};
  }
  void on(std::initializer_list<const char16_t*> kinds) {
    for (const char16_t* kind : kinds) caps_.setValue(kind, u"on");
  }

  FakeCapsDB caps_;
  FakeMetaData metaData_{&caps_};
  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::unique_ptr<PondaStorageIF> storage_;
  int printerStandIn_ = 0;
};

// Needed starts true so that the false has to come from the check. The second check sees one kind
// set to "On" with a capital and one with no entry in the database, and neither counts as on.
TEST_F(PopupDecision, NoKindOnNeedsNoPopup) {
  bool needed = true;
  auto control = checked(&needed);
  EXPECT_FALSE(needed);
  EXPECT_TRUE(control->neededKinds().empty());
  caps_.setValue(u"popup_usercode", u"On");
  caps_.items.erase(u"popup_jobtype");
  checked(&needed);
  EXPECT_FALSE(needed) << "\"On\" is not \"on\"; an unknown kind is not needed";
  EXPECT_EQ(caps_.outstanding, 0) << "every text released";
}

// The skip rules act in run, not in check: the check counts five needed kinds in each case, while
// the dialogs shown differ. With user authentication off both login dialogs are left out. With it
// on, alice and Secret1 match the account and drop the single sign-on dialog, but Alice does not
// match. The two document server job types leave out the billing code.
TEST_F(PopupDecision, KindsRunInTableOrderUnderTheirSkipRules) {
  struct Case {
    const char16_t* userauthentication;
    const char16_t* jobtype;
    const char16_t* loginusername;
    const char16_t* loginpassword;
    std::vector<std::u16string> shown;
  } cases[] = {
      {u"off", u"normalprint", u"", u"", {u"popup_jobtype", u"popup_usercode", u"popup_billingcode"}},
      {u"on",
       u"normalprint",
       u"bob",
       u"x",
       {u"popup_jobtype", u"popup_usercode", u"popup_singlesignon", u"popup_authentications", u"popup_billingcode"}},
      // The Windows account accepts the login: no single sign-on question.
      {u"on", u"documentserver", u"alice", u"Secret1", {u"popup_jobtype", u"popup_usercode", u"popup_authentications"}},
      // Letter case counts for the login name.
      {u"on",
       u"documentserverrgb",
       u"Alice",
       u"Secret1",
       {u"popup_jobtype", u"popup_usercode", u"popup_singlesignon", u"popup_authentications"}},
  };
  // Turned on in the reverse of the expected order, so the order shown cannot come from the order
  // of setting.
  on({u"popup_billingcode", u"popup_authentications", u"popup_singlesignon", u"popup_usercode", u"popup_jobtype"});
  // The login name as each case has it, not as an earlier job kept it.
  caps_.setValue(u"popup_loginusername_display", u"loginname");
  for (const Case& c : cases) {
    caps_.setValue(u"userauthentication", c.userauthentication);
    caps_.setValue(u"jobtype", c.jobtype);
    caps_.setValue(u"loginusername", c.loginusername);
    caps_.setValue(u"loginpassword", c.loginpassword);
    // The scripted layer is shared by all cases, so its list is emptied before each run.
    dialogs_->shown.clear();
    bool needed = false;
    auto control = checked(&needed);
    ASSERT_TRUE(needed);
    EXPECT_EQ(control->neededKinds().size(), 5u);
    control->run(u"100");
    EXPECT_EQ(dialogs_->shown, c.shown) << WideToUtf8(c.jobtype);
    EXPECT_TRUE(storage_->readPopupResult(u"100"));
  }
}

// The job type is confirmed and the user code cancelled, so the billing code is never asked. The
// confirmation already given leaves no partial code data behind, and the job is recorded as
// refused.
TEST_F(PopupDecision, ACancelStopsTheRunAndRecordsNoCodeData) {
  on({u"popup_jobtype", u"popup_usercode", u"popup_billingcode"});
  dialogs_->answers[u"popup_usercode"] = false;
  auto control = checked();
  control->run(u"200");
  EXPECT_EQ(dialogs_->shown, (std::vector<std::u16string>{u"popup_jobtype", u"popup_usercode"}));
  Bytes bytes;
  EXPECT_FALSE(storage_->readCodeData(u"200", bytes));
  EXPECT_FALSE(storage_->readPopupResult(u"200"));
}

// The refusal is written before the first dialog and replaced only after the last one. This order
// matters because TesPonda::getPopupResult allows a job with nothing recorded, so a run that broke
// off without a record would let its job through.
TEST_F(PopupDecision, TheJobIsRefusedUntilEveryDialogWasConfirmed) {
  on({u"popup_usercode"});
  // Starts true, so only a refusal read inside the callback can make it false.
  bool resultDuringDialog = true;
  dialogs_->onShow = [&](const std::u16string&, MetaDataIF*, PopupKind&) {
    resultDuringDialog = storage_->readPopupResult(u"300");
  };
  checked()->run(u"300");
  EXPECT_FALSE(resultDuringDialog) << "a run that dies in a dialog leaves the job refused";
  EXPECT_TRUE(storage_->readPopupResult(u"300"));

  // A dialog that throws ends the run; the job stays refused.
  dialogs_->onShow = [](const std::u16string&, MetaDataIF*, PopupKind&) { throw std::bad_alloc(); };
  checked()->run(u"301");
  EXPECT_FALSE(storage_->readPopupResult(u"301"));

  // Without a dialog layer a needed dialog cannot be asked: refused.
  environment_.dialogs.reset();
  // The controller takes the dialog layer from environment_, so the reset reaches this run
  // although dialogs_ still holds the layer.
  checked()->run(u"302");
  EXPECT_FALSE(storage_->readPopupResult(u"302"));

  // A skipped dialog is no question: confirmed without a layer.
  caps_.setValue(u"popup_usercode", u"off");
  // SetUp left userauthentication off, and that is the rule that skips this kind.
  on({u"popup_authentications"});
  checked()->run(u"303");
  EXPECT_TRUE(storage_->readPopupResult(u"303"));
}

// Not even a refusal or a current job code may be written: the key made of the driver and
// directory names must hold no value at all.
TEST_F(PopupDecision, AnEmptyJobIdShowsAndRecordsNothing) {
  on({u"popup_usercode"});
  checked()->run(u"");
  EXPECT_TRUE(dialogs_->shown.empty());
  CurrentUserHive hive;
  EXPECT_TRUE(registryValueNames(hive.get(), u"SOFTWARE\\TESKA\\JOBCODEv2\\Drv\\office-7").empty());
}

// With no current job code yet, the run first keeps 1111 and B1. The dialog then types 4711, B2
// and 1234. The job's code data gets the typed values, while the kept code takes over only
// settings whose store flag is yes: the user code becomes 4711 and the billing code stays B1.
TEST_F(PopupDecision, ConfirmedValuesBecomeTheJobsCodeDataAndTheKeptOnesAreStored) {
  on({u"popup_usercode"});
  caps_.setValue(u"usercode", u"1111");
  caps_.setValue(u"password", u"9999");
  caps_.setValue(u"billingcode", u"B1");
  for (const auto& [flag, setting] : PopupJobCodeItem::storeTable()) caps_.setValue(flag, u"yes");
  // Has to follow the loop, which sets the flags of the whole store table to yes.
  caps_.setValue(u"popup_billingcode_store", u"no");
  // The first run keeps the settings as the current job code, without passwords.
  dialogs_->onShow = [&](const std::u16string&, MetaDataIF*, PopupKind&) {
    caps_.setValue(u"usercode", u"4711");
    caps_.setValue(u"billingcode", u"B2");
    caps_.setValue(u"password", u"1234");
  };
  checked()->run(u"400");
  auto job = stored(u"400");
  EXPECT_EQ(job["usercode"], "4711");
  EXPECT_EQ(job["password"], "1234") << "the job's own code data carries what it needs";
  auto kept = stored(u"current");
  EXPECT_EQ(kept["usercode"], "4711") << "stored: its flag is yes";
  EXPECT_EQ(kept["billingcode"], "B1") << "not stored: its flag is no";
  EXPECT_EQ(kept.count("password"), 0u) << "passwords are never kept for later jobs";
  EXPECT_EQ(caps_.outstanding, 0);
}

// The display flag of a setting decides what the dialog starts with: "on" or no value brings back
// the kept text, "blank" empties it and "loginname" leaves the present one. The login password
// stays as typed even with its flag on.
TEST_F(PopupDecision, APrefillPutsBackKeptValuesByTheDisplayFlags) {
  on({u"popup_usercode"});
  storage_->writeCurrentJobCode(pack({{"usercode", "4711"},
                                      {"userid", "kept-id"},
                                      {"loginusername", "kept"},
                                      {"billingcode", "B9"},
                                      {"loginpassword", "old"}}));
  caps_.setValue(u"usercode", u"");
  caps_.setValue(u"userid", u"now-id");
  caps_.setValue(u"loginusername", u"now");
  caps_.setValue(u"billingcode", u"B1");
  caps_.setValue(u"loginpassword", u"typed");
  caps_.setValue(u"popup_usercode_display", u"on");
  caps_.setValue(u"popup_userid_display", u"blank");
  caps_.setValue(u"popup_loginusername_display", u"loginname");
  caps_.setValue(u"popup_loginpassword_display", u"on");
  std::map<std::u16string, std::u16string> seen;
  // The values are captured inside the dialog because prefilling is done before it is shown.
  dialogs_->onShow = [&](const std::u16string&, MetaDataIF*, PopupKind&) {
    for (const char16_t* name : {u"usercode", u"userid", u"loginusername", u"billingcode", u"loginpassword"})
      seen[name] = caps_.items[name].value;
  };
  checked()->run(u"500");
  EXPECT_EQ(seen[u"usercode"], u"4711") << "restored";
  EXPECT_EQ(seen[u"userid"], u"") << "blank empties it";
  EXPECT_EQ(seen[u"loginusername"], u"now") << "loginname leaves it";
  EXPECT_EQ(seen[u"billingcode"], u"B9") << "a flag without a value restores too";
  EXPECT_EQ(seen[u"loginpassword"], u"typed") << "passwords are never put back";
}

// A kept code that already exists is updated member by member, not replaced by the full settings.
// The billing code has a value and a yes flag but no member in the kept code, so it stays out.
TEST_F(PopupDecision, StoringAddsNoSettingTheKeptCodeDoesNotHold) {
  on({u"popup_usercode"});
  storage_->writeCurrentJobCode(pack({{"usercode", "1"}}));
  caps_.setValue(u"popup_usercode_store", u"yes");
  caps_.setValue(u"popup_billingcode_store", u"yes");
  caps_.setValue(u"billingcode", u"B2");
  dialogs_->onShow = [&](const std::u16string&, MetaDataIF*, PopupKind&) { caps_.setValue(u"usercode", u"2"); };
  checked()->run(u"600");
  auto kept = stored(u"current");
  EXPECT_EQ(kept, (std::map<std::string, std::string>{{"usercode", "2"}}));
}

// The list keeps the order asked for and drops the unknown name, so three names give two kinds.
// Both kinds return false for a setting they do not answer, but the user code kind leaves the
// caller's text alone while the job type kind empties it. Callers must go by the return value.
TEST_F(PopupDecision, OnlyTheJobTypeKindAnswersForTheJobType) {
  caps_.setValue(u"jobtype", u"lockedprint");
  auto item = PopupJobCodeItem::create(environment_, printer(), storage_.get(), &metaData_);
  ASSERT_TRUE(item);
  auto kinds = PopupKind::createList({u"popup_usercode", u"nosuchkind", u"popup_jobtype"}, item, nullptr);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0]->name(), u"popup_usercode");
  std::u16string value = u"left";
  EXPECT_FALSE(kinds[0]->getValue(u"jobtype", value));
  EXPECT_EQ(value, u"left");
  EXPECT_TRUE(kinds[1]->getValue(u"jobtype", value));
  EXPECT_EQ(value, u"lockedprint");
  EXPECT_FALSE(kinds[1]->getValue(u"usercode", value));
  EXPECT_EQ(value, u"");
  EXPECT_FALSE(PopupJobCodeItem::create(environment_, nullptr, storage_.get(), &metaData_));
  // The interface itself exists but yields no capabilities database, and that is enough for the
  // item not to be created, just as a null printer is.
  FakeMetaData empty(nullptr);
  EXPECT_FALSE(PopupJobCodeItem::create(environment_, printer(), storage_.get(), &empty));
}

}  // namespace
