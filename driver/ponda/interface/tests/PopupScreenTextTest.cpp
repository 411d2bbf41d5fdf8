/*
 * Checks the JSON texts that describe the pop-up dialogs, together with the dialog name and gate
 * item chosen for each kind. Some texts are compared character by character, because member order
 * and left-out members are part of the result; others are parsed and checked by structure. The job
 * type dialog is the one whose name and layout also depend on a second argument, the job type,
 * which is looked up in a table.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include "PopupScreenText.h"

namespace {

using namespace popupscreen;

// A parse error marks the test as failed but does not stop it, so the caller goes on with whatever
// root was read.
Json::Value parse(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
  return root;
}

// Comparing the whole text also fixes the member order and the absence of spaces. The buttons
// stand 6 apart: ok ends at 87 + 72 = 159 and cancel starts at 165, cancel ends at 165 + 87 = 252
// and help starts at 258.
TEST(PopupScreenText, TheUserCodeScreenIsExactlyItsText) {
  EXPECT_EQ(userCodeScreen(),
            "{\"type\":\"Screen::Dialog\",\"params\":{\"width\":343,\"height\":123},\"modules\":[{\"type\":\"Gui::"
            "EditBox::Feature\",\"name\":\"usercode\",\"params\":{\"x\":19,\"y\":40,\"width\":232,\"height\":19,"
            "\"label\":{\"width\":313}}},{\"type\":\"Gui::PushButton::Ok\",\"name\":\"ok\",\"params\":{\"x\":87,\"y\":"
            "89,\"width\":72,\"height\":22}},{\"type\":\"Gui::PushButton::Cancel\",\"name\":\"cancel\",\"params\":{"
            "\"x\":165,\"y\":89,\"width\":87,\"height\":22}},{\"type\":\"Gui::PushButton::Help\",\"name\":\"help\","
            "\"params\":{\"x\":258,\"y\":89,\"width\":72,\"height\":22}}]}");
}

// Positions and widths match the user code screen, but no module may carry a height member, not
// even one of 0.
TEST(PopupScreenText, TheBillingCodeScreenHasTheSamePlacesWithoutHeights) {
  const Json::Value root = parse(billingCodeScreen());
  ASSERT_EQ(root["modules"].size(), 4u);
  EXPECT_EQ(root["modules"][0]["name"].asString(), "billingcode");
  for (const Json::Value& module : root["modules"]) EXPECT_FALSE(module["params"].isMember("height"));
  EXPECT_NE(
      billingCodeScreen().find(
          "{\"type\":\"Gui::PushButton::Cancel\",\"name\":\"cancel\",\"params\":{\"x\":165,\"y\":89,\"width\":87}}"),
      std::string::npos);
}

TEST(PopupScreenText, TheLoginScreen) {
  const std::string text = loginScreen();
  EXPECT_NE(text.find("{\"type\":\"Gui::EditBox::Feature\",\"name\":\"loginusername\",\"params\":{\"x\":19,\"y\":29,"
                      "\"width\":295}}"),
            std::string::npos);
  // The confirm box writes its height although it is 0, both for itself and for the repeated
  // entry, whereas a plain module leaves a 0 height out.
  EXPECT_NE(text.find("{\"type\":\"Gui::EditBox::Confirm::Feature\",\"name\":\"loginpassword\",\"params\":{\"x\":19,"
                      "\"y\":76,\"width\":285,\"height\":0,\"label\":{\"width\":360},\"confirm\":{\"x\":19,\"y\":117,"
                      "\"width\":285,\"height\":0,\"label\":{\"width\":360}},\"mask\":true}}"),
            std::string::npos);
  // The searched text ends with the brackets that close the module list and the whole screen, so a
  // match proves that no module follows.
  EXPECT_NE(text.find("{\"type\":\"Gui::Line\",\"name\":\"line1\",\"params\":{\"x\":21,\"y\":55,\"length\":292}}]}"),
            std::string::npos)
      << "the line comes last";
  const Json::Value root = parse(text);
  EXPECT_EQ(root["params"]["width"].asInt(), 422);
  EXPECT_EQ(root["params"]["height"].asInt(), 188);
  std::vector<std::string> names;
  for (const Json::Value& module : root["modules"]) names.push_back(module["name"].asString());
  EXPECT_EQ(names, (std::vector<std::string>{"loginusername", "loginpassword", "ok", "cancel", "restoredefaults",
                                             "help", "line1"}));
  EXPECT_EQ(screenText(u"popup_singlesignon", u""), text) << "login and single sign-on share their text";
  EXPECT_EQ(dialogName(u"popup_singlesignon", u""), dialogName(u"popup_authentications", u""));
}

// The edit boxes come first, in the order of the table, followed by the same three buttons.
// Different job types may share a layout, as normalprint and sampleprint do, and
// storeandprintshared has the boxes of storedprint.
TEST(PopupScreenText, JobTypesChooseTheirLayoutThroughTheDetailsTable) {
  struct Case {
    const char16_t* jobType;
    std::vector<std::string> boxes;
  } cases[] = {
      {u"normalprint", {"userid"}},
      {u"sampleprint", {"userid"}},
      {u"lockedprint", {"userid", "password"}},
      {u"holdprint", {"userid", "filename"}},
      {u"storedprint", {"userid", "filename", "password"}},
      {u"storeandprintshared", {"userid", "filename", "password"}},
      {u"documentserverrgb", {"userid", "documentserver_filename", "documentserver_password", "username"}},
  };
  for (const Case& c : cases) {
    const Json::Value root = parse(screenText(u"popup_jobtype", c.jobType));
    EXPECT_EQ(root["params"]["width"].asInt(), 337);
    EXPECT_EQ(root["params"]["height"].asInt(), 289);
    std::vector<std::string> names;
    for (const Json::Value& module : root["modules"]) {
      names.push_back(module["name"].asString());
      EXPECT_FALSE(module["params"].isMember("height"));
      // Searching within the name also catches documentserver_password. The mask member must be
      // there for these boxes and absent from all others, not merely false.
      const bool secret = module["name"].asString().find("password") != std::string::npos;
      EXPECT_EQ(module["params"].isMember("mask"), secret);
    }
    std::vector<std::string> expected = c.boxes;
    for (const char* button : {"ok", "cancel", "help"}) expected.push_back(button);
    EXPECT_EQ(names, expected);
  }
  const std::string server = screenText(u"popup_jobtype", u"documentserver");
  EXPECT_NE(
      server.find("\"name\":\"username\",\"params\":{\"x\":21,\"y\":206,\"width\":174,\"label\":{\"width\":297}}"),
      std::string::npos);
  EXPECT_EQ(dialogName(u"popup_jobtype", u"documentserverrgb"), u"dialog_jobtype_documentserverrgb");
  // The job type is looked up by its whole name, so "normal" does not find normalprint.
  EXPECT_EQ(screenText(u"popup_jobtype", u"normal"), "") << "not in the table: no controls, only cancel";
  EXPECT_EQ(jobTypeDetailsKey(u""), u"");
  EXPECT_EQ(screenText(u"popup_other", u""), "");
  EXPECT_EQ(dialogName(u"popup_other", u""), u"");
}

// Each kind is given the job type lockedprint, yet only the job type dialog puts it into its name.
// An empty gate does not mean an unknown kind, since popup_jobtype has a dialog name but no gate;
// an empty dialog name does mark the misspelt Popup_usercode. Letter case counts.
TEST(PopupScreenText, DialogNamesAndGates) {
  struct Case {
    const char16_t* kind;
    const char16_t* name;
    const char16_t* gate;
  } cases[] = {
      {u"popup_jobtype", u"dialog_jobtype_lockedprint", u""},
      {u"popup_usercode", u"dialog_usercode", u"usercode"},
      {u"popup_billingcode", u"dialog_billingcode", u"billingcode"},
      {u"popup_authentications", u"dialog_authentication", u"btn_authentications"},
      {u"popup_singlesignon", u"dialog_authentication", u"btn_authentications"},
      {u"Popup_usercode", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogName(c.kind, u"lockedprint"), c.name);
    EXPECT_EQ(gateItem(c.kind), c.gate);
  }
}

// The writers append to the text they are given and leave it untouched when the type or the name
// is empty.
TEST(PopupScreenText, WritersNeedATypeAndAName) {
  std::string text;
  writeModule(text, "", "x", {1, 2, 3, 4}, false, "");
  writeModule(text, "T", "", {1, 2, 3, 4}, false, "");
  writeLineModule(text, "", "l", 1, 2, 3);
  writeLabeledConfirmModule(text, "T", "", {}, 1, {}, 1, false);
  EXPECT_EQ(text, "");
  // The negative x is written as it is, the height of 0 is dropped, the flag becomes the mask
  // member, and the last argument goes in as ready-made JSON behind it.
  writeModule(text, "T", "n", {-1, 2, 3, 0}, true, "\"e\":1");
  EXPECT_EQ(text, "{\"type\":\"T\",\"name\":\"n\",\"params\":{\"x\":-1,\"y\":2,\"width\":3,\"mask\":true,\"e\":1}}");
}

}  // namespace
