// The named-settings exports of the module as a printing program calls them:
// a devmode's settings read, written back and validated by the conversion,
// and the sample model's items with their options, limits and defaults.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DrvDevmode.h"
#include "KeptModelItems.h"
#include "PrinterHandle.h"
#include "SettingsApi.h"
#include "compstui.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);

Json::Value parsed(const std::u16string& text) {
  const std::string bytes = tesnav::utf8FromUtf16(text);
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(bytes.data(), bytes.data() + bytes.size(), &value, &errors)) << errors;
  return value;
}

class SettingsExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test adds its printer to a root of its own.
    tesnav::testing::freshRoot();
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, &admin, &all));
    const std::u16string model = u"Teska Sample Printer";
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataExW(admin, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                                               reinterpret_cast<const BYTE*>(model.c_str()),
                                               static_cast<DWORD>((model.size() + 1) * sizeof(char16_t))));
    ClosePrinter(admin);
    const std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavui.dll");
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module);
    convert = find<ConvertFn>("DrvConvertDevMode");
    readSettings = find<TUI_GetDevmodeSettingsFn>("TUI_GetDevmodeSettings");
    writeSettings = find<TUI_SetDevmodeSettingsFn>("TUI_SetDevmodeSettings");
    modelItems = find<TUI_GetModelItemsFn>("TUI_GetModelItems");
    namedModelItems = find<TUI_GetNamedModelItemsFn>("TUI_GetNamedModelItems");
    ASSERT_TRUE(convert && readSettings && writeSettings && modelItems && namedModelItems);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  template <typename F>
  F find(const char* export_) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, export_)));
  }
  DrvDevmode_S defaults() {
    DrvDevmode_S out;
    std::memset(&out, 0, sizeof out);
    LONG needed = sizeof out;
    EXPECT_TRUE(convert(name, nullptr, reinterpret_cast<PDEVMODEW>(&out), &needed, CDM_DRIVER_DEFAULT));
    return out;
  }
  Json::Value settingsOf(const DrvDevmode_S& devmode) {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(&devmode);
    DWORD needed = 0;
    EXPECT_FALSE(readSettings(dm, sizeof devmode, nullptr, 0, &needed));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    std::u16string text(needed, u'\0');
    EXPECT_TRUE(readSettings(dm, sizeof devmode, &text[0], needed, &needed));
    text.resize(needed - 1);
    return parsed(text);
  }
  // The answer of the named check for `names` (a JSON array); null when it fails.
  Json::Value namedAnswer(HANDLE printer, const char16_t* names) {
    DWORD needed = 0;
    EXPECT_FALSE(namedModelItems(printer, names, nullptr, 0, &needed));
    std::u16string text(needed, u'\0');
    if (!namedModelItems(printer, names, &text[0], needed, &needed)) return Json::Value();
    text.resize(needed - 1);
    return parsed(text);
  }
  // The model's item of that name; null when there is none.
  const Json::Value* item(const Json::Value& items, const std::string& itemName) {
    for (const Json::Value& i : items)
      if (i["name"].asString() == itemName) return &i;
    return nullptr;
  }
  HMODULE module = nullptr;
  ConvertFn convert = nullptr;
  TUI_GetDevmodeSettingsFn readSettings = nullptr;
  TUI_SetDevmodeSettingsFn writeSettings = nullptr;
  TUI_GetModelItemsFn modelItems = nullptr;
  TUI_GetNamedModelItemsFn namedModelItems = nullptr;
  WCHAR name[7] = u"Office";
};

TEST_F(SettingsExports, SettingsWrittenByNameReadBackAndAreValidated) {
  DrvDevmode_S devmode = defaults();
  Json::Value settings = settingsOf(devmode);
  ASSERT_TRUE(settings.isMember("duplex"));
  settings["duplex"] = "opentoleft";
  settings["jobname"] = "Quarterly";
  Json::StreamWriterBuilder writer;
  const std::u16string text = tesnav::utf16FromUtf8(Json::writeString(writer, settings));
  // The public part's field of a setting goes with it (the conversion takes it over the stream's).
  auto* dm = reinterpret_cast<DEVMODEW*>(&devmode);
  dm->dmDuplex = 2;
  dm->dmFields |= DM_DUPLEX;
  ASSERT_TRUE(writeSettings(dm, sizeof devmode, text.c_str(), TRUE));
  EXPECT_EQ(0u, devmode.publicChecksum);  // left to the conversion to check
  EXPECT_EQ("opentoleft", settingsOf(devmode)["duplex"].asString());
  DrvDevmode_S converted;
  LONG needed = sizeof converted;
  ASSERT_TRUE(convert(name, reinterpret_cast<PDEVMODEW>(&devmode), reinterpret_cast<PDEVMODEW>(&converted), &needed,
                      CDM_CONVERT));
  EXPECT_EQ("opentoleft", settingsOf(converted)["duplex"].asString());
  EXPECT_EQ("Quarterly", settingsOf(converted)["jobname"].asString());
}

TEST_F(SettingsExports, RefusesWhatIsNoDriverDevmodeOrNoSettings) {
  DrvDevmode_S devmode = defaults();
  auto* dm = reinterpret_cast<DEVMODEW*>(&devmode);
  DWORD needed = 0;
  EXPECT_FALSE(readSettings(dm, sizeof(DEVMODEW), nullptr, 0, &needed));  // the public part alone
  EXPECT_FALSE(readSettings(nullptr, sizeof devmode, nullptr, 0, &needed));
  EXPECT_FALSE(writeSettings(dm, sizeof devmode, u"[1, 2]", TRUE));
  EXPECT_FALSE(writeSettings(dm, sizeof devmode, u"{ broken", TRUE));
  EXPECT_FALSE(writeSettings(dm, sizeof devmode, nullptr, TRUE));
  // Settings beyond the stream's room do not fit; the devmode stays as it was.
  const DrvDevmode_S before = devmode;
  std::u16string huge = u"{\"jobname\": \"";
  uint32_t seed = 1;
  for (int i = 0; i < 20000; ++i, seed = seed * 1103515245u + 12345u)
    huge += static_cast<char16_t>(u'a' + (seed >> 16) % 26);
  huge += u"\"}";
  EXPECT_FALSE(writeSettings(dm, sizeof devmode, huge.c_str(), TRUE));
  EXPECT_EQ(0, std::memcmp(&before, &devmode, sizeof devmode));
}

TEST_F(SettingsExports, ModelItemsGiveOptionsLimitsDefaultsAndLabels) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(modelItems(printer, nullptr, 0, &needed));
  std::u16string text(needed, u'\0');
  ASSERT_TRUE(modelItems(printer, &text[0], needed, &needed));
  ClosePrinter(printer);
  text.resize(needed - 1);
  const Json::Value items = parsed(text);
  ASSERT_TRUE(items.isArray());
  const Json::Value* duplex = item(items, "duplex");
  ASSERT_NE(nullptr, duplex);
  EXPECT_EQ("pickone", (*duplex)["kind"].asString());
  EXPECT_TRUE((*duplex)["listed"].asBool());
  EXPECT_FALSE((*duplex)["default"].asString().empty());
  bool openToLeft = false;
  for (const Json::Value& option : (*duplex)["options"])
    openToLeft = openToLeft || (option["name"].asString() == "opentoleft" && !option["label"].asString().empty());
  EXPECT_TRUE(openToLeft);
  const Json::Value* jobName = item(items, "jobname");
  ASSERT_NE(nullptr, jobName);
  EXPECT_EQ("string", (*jobName)["kind"].asString());
  EXPECT_EQ(16, (*jobName)["maxLength"].asInt());
}

// A check of settings by name asks for those items alone: each is described
// as in the whole list, labelled by its name.
TEST_F(SettingsExports, NamedModelItemsAreThoseOfTheWholeListLabelledByName) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  const Json::Value named = namedAnswer(printer, u"[\"duplex\", \"jobname\", \"nosuchitem\"]");
  DWORD needed = 0;
  modelItems(printer, nullptr, 0, &needed);
  std::u16string text(needed, u'\0');
  ASSERT_TRUE(modelItems(printer, &text[0], needed, &needed));
  text.resize(needed - 1);
  const Json::Value all = parsed(text);
  Json::Value expected(Json::arrayValue);
  for (Json::Value i : all) {
    const std::string itemName = i["name"].asString();
    if (itemName != "duplex" && itemName != "jobname") continue;
    i["label"] = itemName;
    if (i.isMember("options"))
      for (Json::Value& option : i["options"]) option["label"] = option["name"];
    expected.append(i);
  }
  ASSERT_EQ(2u, expected.size());
  EXPECT_EQ(expected, named);
  for (const char16_t* refused : {u"{\"duplex\": 1}", u"[1]", u"not json"})
    EXPECT_FALSE(namedModelItems(printer, refused, nullptr, 0, &needed)) << tesnav::utf8FromUtf16(refused);
  EXPECT_FALSE(namedModelItems(printer, nullptr, nullptr, 0, &needed));
  ClosePrinter(printer);
}

// The items a check by name read are kept for the next check while the
// printer's data and the driver's files stay the same. A description that
// only the kept file holds shows where each answer comes from.
TEST_F(SettingsExports, NamedItemsKeptByACheckServeTheNextOnlyForTheSameModelAndData) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  const std::unique_ptr<PrinterHandle> handle = PrinterHandle::wrap(printer);
  const auto setPrinterData = [&](const char16_t* value, DWORD type, const void* bytes, DWORD size) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, &admin, &all));
    EXPECT_EQ(ERROR_SUCCESS, SetPrinterDataExW(admin, u"PrinterDriverData\\common_scope", value, type,
                                               static_cast<const BYTE*>(bytes), size));
    ClosePrinter(admin);
  };
  // Kept in the user's folder of the printer, once the printer names it.
  std::vector<std::string> texts;
  ASSERT_EQ(1u, namedAnswer(printer, u"[\"duplex\"]").size());
  EXPECT_FALSE(KeptModelItems(module, nullptr, handle.get()).find({"duplex"}, texts));
  const std::u16string directory = u"office";
  setPrinterData(u"PrinterDirectoryName", REG_SZ, directory.c_str(),
                 static_cast<DWORD>((directory.size() + 1) * sizeof(char16_t)));
  const Json::Value read = namedAnswer(printer, u"[\"duplex\"]");
  ASSERT_EQ(1u, read.size());
  if (!KeptModelItems(module, nullptr, handle.get()).find({"duplex"}, texts))
    GTEST_SKIP() << "the driver's files are too new to keep what is read from them";
  EXPECT_EQ(read, namedAnswer(printer, u"[\"duplex\"]"));
  // A text item and a plug-in's item are read and not kept; what was kept
  // before stays.
  ASSERT_EQ(2u, namedAnswer(printer, u"[\"jobname\", \"wmk_print\"]").size());
  EXPECT_FALSE(KeptModelItems(module, nullptr, handle.get()).find({"jobname"}, texts));
  EXPECT_FALSE(KeptModelItems(module, nullptr, handle.get()).find({"wmk_print"}, texts));
  EXPECT_TRUE(KeptModelItems(module, nullptr, handle.get()).find({"duplex"}, texts));
  Json::Value marked = read[0];
  marked["default"] = "kept";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const auto keepMarked = [&] {
    KeptModelItems(module, nullptr, handle.get()).keep({{0, "duplex", Json::writeString(writer, marked)}});
  };
  const auto duplexDefault = [&](const char16_t* names) {
    const Json::Value answer = namedAnswer(printer, names);
    const Json::Value* duplex = item(answer, "duplex");
    return duplex ? (*duplex)["default"].asString() : std::string("(none)");
  };
  const std::string modelDefault = read[0]["default"].asString();
  keepMarked();
  EXPECT_EQ("kept", duplexDefault(u"[\"duplex\"]"));
  // One item not kept: the whole answer comes from the database.
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\", \"jobname\"]"));
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\", \"nosuchitem\"]"));
  // Changed printer data: the database again, and for another model's name
  // (one the package does not have) no answer at all.
  keepMarked();
  const DWORD one = 1;
  setPrinterData(u"AnotherValue", REG_DWORD, &one, sizeof one);
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\"]"));
  keepMarked();
  const std::u16string otherModel = u"Teska Other Printer";
  setPrinterData(u"PrinterModelName", REG_SZ, otherModel.c_str(),
                 static_cast<DWORD>((otherModel.size() + 1) * sizeof(char16_t)));
  EXPECT_TRUE(namedAnswer(printer, u"[\"duplex\"]").isNull());
  const std::u16string model = u"Teska Sample Printer";
  setPrinterData(u"PrinterModelName", REG_SZ, model.c_str(), static_cast<DWORD>((model.size() + 1) * sizeof(char16_t)));
  // Back to the data it was kept for: the kept answer holds again.
  EXPECT_EQ("kept", duplexDefault(u"[\"duplex\"]"));
  // Another user locale (a default may follow its measure): the database.
  const char* before = std::getenv("TESNAV_LCID");
  const std::string locale = before ? before : "";
  const std::string other = GetUserDefaultLCID() == 0x0407 ? "0x0409" : "0x0407";
  setenv("TESNAV_LCID", other.c_str(), 1);
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\"]"));
  keepMarked();
  if (before)
    setenv("TESNAV_LCID", locale.c_str(), 1);
  else
    unsetenv("TESNAV_LCID");
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\"]"));
  // A damaged file is no file.
  size_t damaged = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tesnav::rootFolder()))
    if (entry.path().filename() == "named-items.dat") {
      std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) - 3);
      ++damaged;
    }
  ASSERT_EQ(1u, damaged);
  EXPECT_EQ(modelDefault, duplexDefault(u"[\"duplex\"]"));
  ClosePrinter(printer);
}

TEST_F(SettingsExports, ModelItemsOfAPrinterWithoutAModelAreRefused) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Bare";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  HANDLE printer = nullptr;
  WCHAR bare[5] = u"Bare";
  ASSERT_TRUE(OpenPrinterW(bare, &printer, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(modelItems(printer, nullptr, 0, &needed));
  EXPECT_EQ(0u, needed);
  ClosePrinter(printer);
}

}  // namespace
