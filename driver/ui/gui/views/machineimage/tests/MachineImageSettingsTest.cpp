/*
 * Checks how printer settings become the modes of each tray, and when a new set of them counts as
 * a change. The modes are built from a function that answers a setting's value by name, so a plain
 * map stands in for the real settings. The change tests feed refresh() one set after another on
 * the same object; each result depends on the call before it, so the steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MachineImageSettings.h"

namespace {

using Values = std::map<std::u16string, std::u16string>;

// The tray modes of the settings, with the names that were read.
TrayModeMap modesOf(const Values& values, std::set<std::u16string>* read = nullptr) {
  return MachineImageSettings::buildTrayModes([&](const std::u16string& name) {
    // Noted before the lookup, so names without a value are recorded as well.
    if (read) read->insert(name);
    auto it = values.find(name);
    // A missing setting reads as empty text, the same as one that is set to nothing.
    return it == values.end() ? std::u16string() : it->second;
  });
}

// With slip sheets on, the transparency tray takes the standard mode in place of the standard
// pages tray, so tray1 is missing from the first result. With them off, the transparency tray is
// ignored. Switches count only when exactly "on", and a cover that is on but has no tray adds
// nothing. Chapter rows are separated by ";" and cells by ":", with the tray in the third cell;
// one row of two cells drops the good rows too.
TEST(MachineImageSettings, BuildsTheTrayModesOfTheCurrentSettings) {
  struct Case {
    const char* what;
    Values values;
    TrayModeMap expected;
  } cases[] = {
      {"slip sheets and transparencies from one tray",
       {{u"slipsheet", u"on"},
        {u"transparency_inputtray", u"tray2"},
        {u"slipsheet_inputtray", u"tray2"},
        {u"standardpages_inputtray", u"tray1"}},
       {{u"tray2", {u"standard_inputtray", u"slipsheet_inputtray"}}}},
      {"pages and output on one name",
       {{u"slipsheet", u"off"},
        {u"standardpages_inputtray", u"tray1"},
        {u"outputtray", u"tray1"},
        {u"transparency_inputtray", u"tray3"}},
       {{u"tray1", {u"standard_inputtray", u"outputtray"}}}},
      {"slip sheet written On is off",
       {{u"slipsheet", u"On"}, {u"standardpages_inputtray", u"tray1"}, {u"slipsheet_inputtray", u"tray2"}},
       {{u"tray1", {u"standard_inputtray"}}}},
      {"covers on, the front cover without a tray",
       {{u"frontcover", u"on"}, {u"backcover", u"on"}, {u"backcover_inputtray", u"largecapacitytray"}, {u"outputtray", u"standard"}},
       {{u"largecapacitytray", {u"backcover_inputtray"}}, {u"standard", {u"outputtray"}}}},
      {"chapter pages: each tray once",
       {{u"chapterpages", u"on"}, {u"chapterpages_setting", u"1:front:tray3;5:front:tray3;9:front:tray4"}},
       {{u"tray3", {u"chapterpages_inputtray"}}, {u"tray4", {u"chapterpages_inputtray"}}}},
      {"chapter pages: a row of two cells empties the table",
       {{u"chapterpages", u"on"}, {u"chapterpages_setting", u"1:front:tray3;5:tray4"}},
       {}},
      {"chapter pages off", {{u"chapterpages", u"off"}, {u"chapterpages_setting", u"1:front:tray3"}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(modesOf(c.values), c.expected) << c.what;

  std::set<std::u16string> read;
  // With slip sheets off, the two tray names that only matter for them are not even asked for.
  modesOf({{u"slipsheet", u"off"}}, &read);
  EXPECT_FALSE(read.count(u"transparency_inputtray"));
  EXPECT_FALSE(read.count(u"slipsheet_inputtray"));
}

TEST(MachineImageSettings, AddsAModeOnceAndNothingForEmptyTexts) {
  TrayModeMap modes;
  MachineImageSettings::addTrayMode(modes, u"tray1", u"outputtray");
  MachineImageSettings::addTrayMode(modes, u"tray1", u"outputtray");
  MachineImageSettings::addTrayMode(modes, u"", u"outputtray");
  MachineImageSettings::addTrayMode(modes, u"tray2", u"");
  // Comparing the whole map also shows that an empty mode leaves no entry for tray2, not even one
  // without modes.
  EXPECT_EQ(modes, (TrayModeMap{{u"tray1", {u"outputtray"}}}));
}

TEST(MachineImageSettings, ChangesOnlyWhenTheModelTheOptionsOrTheTrayModesChange) {
  MachineImageSettings settings;
  // The first refresh counts as a change of both, as there is nothing earlier that it could equal.
  settings.refresh({{u"finisherunit", u"off"}}, {{u"tray1", {u"standard_inputtray"}}}, u"M");
  EXPECT_TRUE(settings.modelChanged());
  EXPECT_TRUE(settings.hasChanged());
  // The same three values again: both flags are worked out anew on each refresh and do not stay
  // set.
  settings.refresh({{u"finisherunit", u"off"}}, {{u"tray1", {u"standard_inputtray"}}}, u"M");
  EXPECT_FALSE(settings.modelChanged());
  EXPECT_FALSE(settings.hasChanged());
  // From here each call differs from the one before in one argument: first an option value, then
  // the modes of tray1, then the model.
  settings.refresh({{u"finisherunit", u"on"}}, {{u"tray1", {u"standard_inputtray"}}}, u"M");
  EXPECT_TRUE(settings.hasChanged());
  EXPECT_FALSE(settings.modelChanged());
  settings.refresh({{u"finisherunit", u"on"}}, {{u"tray1", {u"standard_inputtray", u"outputtray"}}}, u"M");
  EXPECT_TRUE(settings.hasChanged());
  settings.refresh({{u"finisherunit", u"on"}}, {{u"tray1", {u"standard_inputtray", u"outputtray"}}}, u"N");
  EXPECT_TRUE(settings.modelChanged());
}

}  // namespace
