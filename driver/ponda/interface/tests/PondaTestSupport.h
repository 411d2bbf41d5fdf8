// Test helpers of the pop-up library: a driver folder hosting it (the probe
// module stands for tesnavcp.dll) with the job-code fake, the environment the
// pop-up objects share, a metadata interface over a capabilities database
// fake, a scripted dialog layer and packed settings streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Encrypt.h"
#include "FakeCapsDB.h"
#include "FakeDriverFolder.h"
#include "JsonHelper.h"
#include "MetaDataIF.h"
#include "PackedBlob.h"
#include "PondaEnvironment.h"
#include "PondaRegistry.h"
#include "PopupDialogLayer.h"
#include "PopupKind.h"
#include "StringUtil.h"
#include "tesnav/Identity.h"
#include "windows.h"

namespace pondatest {

using Bytes = std::vector<BYTE>;

class FakeMetaData : public MetaDataIF {
 public:
  explicit FakeMetaData(CapsDBIF* caps) : caps_(caps) {}
  CapsDBIF* getCapsDB(int32_t) override { return caps_; }
  LangDB* getLangDB(int32_t) override { return nullptr; }
  PaperDB* getPaperDB() override { return nullptr; }
  DeviceDBIF* getDeviceDB() override { return nullptr; }
  HelpDB* getHelpDB() override { return nullptr; }
  MediaTypeDB* getMediaTypeDB() override { return nullptr; }
  PluginIF* getPluginFolder(int32_t) override { return nullptr; }

 private:
  CapsDBIF* caps_;
};

// Answers each kind's dialog as scripted (confirmed unless told), records
// the kinds it was asked for, and may type values into the settings.
class ScriptedDialogs : public PopupDialogLayer {
 public:
  std::vector<std::u16string> shown;
  std::map<std::u16string, bool> answers;
  std::function<void(const std::u16string&, MetaDataIF*, PopupKind&)> onShow;
  void showPopupDialog(const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind, bool& proceed) override {
    proceed = true;
    shown.push_back(kindName);
    if (onShow) onShow(kindName, metaData, kind);
    auto it = answers.find(kindName);
    proceed = it == answers.end() || it->second;
  }
};

// A packed settings stream of string members.
inline Bytes pack(const std::map<std::string, std::string>& members) {
  Json::Value root(Json::objectValue);
  for (const auto& [k, v] : members) root[k] = v;
  const std::string text = Json::FastWriter().write(root);
  Bytes out;
  CompressWithLengthPrefix(text.data(), text.size(), &out);
  return out;
}

inline std::map<std::string, std::string> unpack(const Bytes& bytes) {
  std::map<std::string, std::string> members;
  std::vector<uint8_t> text;
  if (!DecompressVectorWithLengthPrefix(bytes, &text)) return members;
  Json::Value root;
  std::string errors;
  if (!JsonParseText(std::string(text.begin(), text.end()), root, errors) || !root.isObject()) return members;
  for (const std::string& name : root.getMemberNames()) members[name] = root[name].asString();
  return members;
}

// A driver folder with the job-code fake; the environment over it.
class PondaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
    drv_.add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
    drv_.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
    ASSERT_NE(drv_.module(), nullptr);
    environment_.module = drv_.module();
    environment_.encrypt = Encrypt::create(drv_.module());
    ASSERT_TRUE(environment_.encrypt);
  }
  void TearDown() override { tesnav::resetIdentity(); }

  static void failJobCode(const char* words) { setenv("TESNAV_FAKE_JOBCODE_FAIL", words, 1); }
  static void runAs(const std::u16string& user) {
    tesnav::Identity id = tesnav::currentIdentity();
    id.user = user;
    id.domain.clear();
    tesnav::setIdentity(id);
  }
  // The raw value under the current user's key.
  static bool rawValue(const std::u16string& key, const std::u16string& name, DWORD& type, Bytes& bytes) {
    CurrentUserHive hive;
    HKEY k = nullptr;
    if (RegOpenKeyExW(hive.get(), key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    LSTATUS rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &size);
    bytes.resize(size);
    if (rc == ERROR_SUCCESS && size) rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, bytes.data(), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
  }

  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavcp.dll"};
  PondaEnvironment environment_;
};

}  // namespace pondatest
