// The value model over a fake capabilities database: ids, notifications,
// pending text values and the JSON texts the database receives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Coordinator.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "JsonTextWriters.h"
#include "MetaDataAdapter.h"

namespace {

// Counts value changes and updates apart, so a test can tell which kind of notice arrived.
struct Listener : Coordinator {
  int changes = 0;
  int updates = 0;
  explicit Listener(std::shared_ptr<DataModel> model) : Coordinator(u"listener", std::move(model), nullptr) {}
  void update() override { ++updates; }
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override { ++changes; }
  std::u16string getClassName() override { return u"Listener"; }
};

// Joins a fake database, its metadata, the adapter and a session. Each call of model() makes a new
// model on the same session, which is how two models in one test learn of each other's changes.
class Values : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two kinds of item behave differently: a pick-one value is written to the database at
    // once, while a watched text item waits in the adapter until it is committed.
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    caps_.items[u"jobname"] = {u"string", u"report", u"", 0, 1, 8, true};
    caps_.items[u"username"] = {u"string", u"ann", u"guest"};
    adapter_ = std::make_shared<MetaDataAdapter>(&meta_);
    session_ = std::make_shared<FeatureAccess>(adapter_);
  }
  std::shared_ptr<DataModel> model() { return DataModel::create(&meta_, nullptr, session_); }

  // Declared first because meta_ is given its address. Members are destroyed in reverse order, so
  // the database outlives the session and adapter above it.
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<MetaDataAdapter> adapter_;
  std::shared_ptr<FeatureAccess> session_;
};

TEST(ObserverIds, ReleasedIdsComeBackLastFirst) {
  FeatureAccess access(nullptr);
  auto observer = std::shared_ptr<DataModel>();
  // An id of -1 asks for one to be assigned, counting up from 0.
  EXPECT_EQ(0, access.registerObserver(observer, -1));
  EXPECT_EQ(1, access.registerObserver(observer, -1));
  EXPECT_EQ(2, access.registerObserver(observer, -1));
  // Id 1 becomes free and is handed out next, before the count goes on to 3. With ids 0 to 3 in
  // use, the request for the taken id 2 adds nothing, and the total is 4.
  access.unregisterObserver(1);
  access.unregisterObserver(7);  // unknown: nothing is recycled
  EXPECT_EQ(1, access.registerObserver(observer, -1));
  EXPECT_EQ(3, access.registerObserver(observer, -1));
  EXPECT_EQ(2, access.registerObserver(observer, 2));  // taken: the first observer stays
  EXPECT_EQ(4u, access.observerCount());
}

TEST(JsonTexts, EmptyInputGivesEmptyTextAndEverythingIsEscaped) {
  std::map<std::u16string, std::u16string> none;
  std::vector<std::u16string> noNames;
  // An empty map gives no text at all, not "{}". ApplyValues below shows this as a call with
  // nothing after "multi".
  EXPECT_EQ(u"", writeJsonObject(none));
  EXPECT_EQ(u"", writeJsonList(noNames));
  std::map<std::u16string, std::u16string> values{{u"duplex", u"off"}, {u"a\"b", u"say \"hi\"\u0001"}};
  // Members follow the order of the map, so a"b precedes duplex. The quote gets a backslash, and
  // the control character U+0001 becomes a six-character escape.
  EXPECT_EQ(u"{\"a\\\"b\":\"say \\\"hi\\\"\\u0001\",\"duplex\":\"off\"}", writeJsonObject(values));
  // The writer empties the map it is given, so a caller that still needs the values has to copy
  // them first.
  EXPECT_TRUE(values.empty());
  std::vector<std::u16string> names{u"duplex", u"x\\y"};
  EXPECT_EQ(u"[\"duplex\",\"x\\\\y\"]", writeJsonList(names));
}

TEST_F(Values, ChangeTravelsToOwnListenersAndOtherModelsButNotTheSender) {
  auto first = model(), second = model();
  auto own = createCoordinator<Listener>(first);
  auto other = createCoordinator<Listener>(second);
  // The last argument asks for the other models to be told as well.
  EXPECT_TRUE(first->setValue(u"duplex", u"on", true));
  EXPECT_EQ(u"on", caps_.items[u"duplex"].current);
  // One notice, not two: the sender tells its own listeners directly and is left out when the
  // other models are told.
  EXPECT_EQ(1, own->changes);
  EXPECT_EQ(1, other->changes);
  first->setSuspended(1);
  second->setValue(u"duplex", u"off", false);
  EXPECT_EQ(1, own->changes);  // suspended, and no notify-others asked for
  other.reset();               // a coordinator that died is skipped
  first->setSuspended(0);
  EXPECT_TRUE(first->setValue(u"duplex", u"on", true));
  // Lifting the suspension does not deliver the missed notice later; the count rises from 1 to 2
  // through the new set alone.
  EXPECT_EQ(2, own->changes);
}

TEST_F(Values, TextValuesWaitForCommitAndShowAsCurrent) {
  auto screen = model();
  // Watching records the current value, "report", as the one to return to. Watching the same name
  // again must not disturb that record.
  screen->watchFeature(u"jobname");
  screen->watchFeature(u"jobname");
  EXPECT_TRUE(screen->setValue(u"jobname", u"draft", false));
  EXPECT_EQ(u"report", caps_.items[u"jobname"].current);  // not yet in the database
  // The model lays the pending text over what the database holds, so a screen shows "draft" while
  // the database still says "report".
  ItemRecord shown = screen->getItem(u"jobname");
  ASSERT_TRUE(shown);
  EXPECT_EQ(u"draft", recordText(shown->currentValue));
  EXPECT_TRUE(screen->commitStrings(false));
  EXPECT_EQ(u"draft", caps_.items[u"jobname"].current);
  EXPECT_EQ("multi {\"jobname\":\"draft\"}", caps_.calls.back());
  EXPECT_EQ(u"report", screen->snapshot().at(u"jobname"));  // the first recorded value stays
}

TEST_F(Values, TextSetOnAnUnwatchedItemReachesTheDatabase) {
  auto screen = model();
  // The item is not watched, so the text is written through with no commit.
  EXPECT_TRUE(screen->setValue(u"username", u"bob", true));
  EXPECT_EQ(u"bob", caps_.items[u"username"].current);
  // False tells the caller that the adapter did not take the value and that it still has to be
  // written another way.
  EXPECT_FALSE(adapter_->setValue(u"duplex", u"on"));  // not a text item: declined, nothing stored
  EXPECT_FALSE(adapter_->hasPending(u"duplex"));
}

TEST_F(Values, RecordsStayValidWhileHeld) {
  auto screen = model();
  screen->watchFeature(u"jobname");
  ItemRecord first = screen->getItem(u"jobname");
  // Two records of one item are held next to the record of another, so reading again must not
  // invalidate those handed out before.
  ItemRecord other = screen->getItem(u"duplex");
  ItemRecord again = screen->getItem(u"duplex");
  EXPECT_EQ(u"report", recordText(first->currentValue));
  EXPECT_EQ(u"off", recordText(other->currentValue));
  // All handles are dropped before the count is taken, because a record still held would show up
  // as outstanding.
  first.reset();
  other.reset();
  again.reset();
  screen->clear();
  EXPECT_EQ(0u, caps_.outstanding());
  EXPECT_EQ(0, caps_.badReleases);
}

TEST_F(Values, RevertAndRestoreDefaultsActOnWatchedNames) {
  auto screen = model();
  screen->watchFeature(u"duplex");
  screen->watchFeature(u"jobname");
  screen->setValue(u"duplex", u"on", false);
  screen->setValue(u"jobname", u"draft", false);
  screen->revertToSnapshot();
  // Both watched names go out in one call with their first recorded values. The name "jobname" is
  // included although its draft never reached the database.
  EXPECT_EQ("multi {\"duplex\":\"off\",\"jobname\":\"report\"}", caps_.calls.back());
  screen->restoreDefaults();
  // Restoring takes two calls: the text item is reset singly first, then the remaining names
  // follow as one list. That is why the single reset is next to last in the log.
  EXPECT_EQ("resetmulti [\"duplex\"]", caps_.calls.back());
  EXPECT_EQ("reset jobname", caps_.calls[caps_.calls.size() - 2]);
}

TEST_F(Values, ApplyValuesSendsOnlyWhatTheAdapterDeclinesUnlessAll) {
  auto screen = model();
  screen->applyValues({{u"jobname", u"x"}}, false);
  // The adapter accepts the text item and nothing is left to send, but the call is still made with
  // an empty text. With true, the value is sent whether or not the adapter took it.
  EXPECT_EQ("multi ", caps_.calls.back());
  screen->applyValues({{u"jobname", u"x"}}, true);
  EXPECT_EQ("multi {\"jobname\":\"x\"}", caps_.calls.back());
}

}  // namespace

// Observers of one pass of notices read each item once; a write one of them
// makes is seen by the reads after it, and a read outside a pass is fresh.
struct Reader : Coordinator {
  // Exchanged by the test between passes; while it is empty, a notice does nothing.
  std::function<void()> onChange;
  explicit Reader(std::shared_ptr<DataModel> model) : Coordinator(u"reader", std::move(model), nullptr) {}
  void update() override {}
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override {
    if (onChange) onChange();
  }
  std::u16string getClassName() override { return u"Reader"; }
};

TEST_F(Values, ReadsOfOnePassShareTheirRecordsUntilAWrite) {
  auto screen = model();
  auto first = std::make_shared<Reader>(screen);
  auto second = std::make_shared<Reader>(screen);
  // These readers are made directly, so each is attached explicitly before the first notice is
  // sent.
  first->attach();
  second->attach();
  std::vector<std::u16string> seen;
  ItemRecord held;
  first->onChange = [&] {
    held = screen->getItem(u"duplex");
    seen.push_back(recordText(held->currentValue));
    caps_.items[u"duplex"].current = u"behind";  // the database changed without the model
    // Compares the handles, not the texts: inside a pass the second read returns the very same
    // record, although the database has already changed.
    EXPECT_EQ(held, screen->getItem(u"duplex"));
  };
  second->onChange = [&] { seen.push_back(recordText(screen->getItem(u"duplex")->currentValue)); };
  screen->notifyUpdate();
  EXPECT_EQ((std::vector<std::u16string>{u"off", u"off"}), seen);
  // The pass is over, so this read goes to the database and finds the value written behind the
  // model's back.
  EXPECT_EQ(u"behind", recordText(screen->getItem(u"duplex")->currentValue));

  seen.clear();
  bool wrote = false;
  first->onChange = [&] {
    seen.push_back(recordText(screen->getItem(u"duplex")->currentValue));
    // A set also notifies the model's own listeners, this one among them. Without the flag the
    // callback could go on writing from inside its own notice.
    if (!wrote) {
      wrote = true;
      screen->setValue(u"duplex", u"opentoleft", false);
    }
  };
  screen->notifyUpdate();
  ASSERT_FALSE(seen.empty());
  // Only the last read is checked, since the nested notice makes the number of reads depend on the
  // order of delivery.
  EXPECT_EQ(u"opentoleft", seen.back());
  held.reset();
}
