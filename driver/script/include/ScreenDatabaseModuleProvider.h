// The module provider the script command runner adds for every run: it
// answers Tesk.CapsDB over the screen's value model and hands Tesk.LangDB and
// Tesk.PaperDB to the metadata provider it contains.
//
// The features named in the printer data value Security_Feature (scope
// common_scope, decoded by the job-code library of the screen's module) are
// hidden from scripts: they are missing from the name lists and behave as
// items that do not exist. A value that is present but cannot be decoded
// hides every feature; one that decodes to an empty text hides none; the
// model name stays readable.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "CapsDBScriptModule.h"
#include "LuaModuleProvider.h"
#include "MetadataModuleProvider.h"
#include "ScriptScreen.h"

// The stored list of hidden features as the screen's module decodes it.
struct SecurityFeatureList {
  enum State { Absent, Decoded, Undecodable };
  State state = Absent;
  std::u16string text;  // names separated by ","
};

// Reads and decodes Security_Feature for the screen (printer data through the
// screen's printer and lock, the job-code library of the screen's module).
SecurityFeatureList ReadSecurityFeature(const ScriptScreen& screen);

// Tesk.CapsDB over a screen's value model, with the hidden names.
class ScreenCapsDBSource : public CapsDBScriptSource {
 public:
  bool available() const override { return model != nullptr; }
  std::vector<std::u16string> featureNames() override;
  std::vector<std::u16string> optionNames() override;
  std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) override;
  std::u16string currentValue(const std::u16string& name) override;
  bool setValue(const std::u16string& name, const std::u16string& value) override;
  std::u16string modelName() override;

  bool isHidden(const std::u16string& name) const { return hideAll || hiddenNames.count(name) != 0; }
  // Takes the decoded list: its pieces between "," (inner empty ones kept,
  // a trailing empty one dropped), or every name for an undecodable value.
  void hide(const SecurityFeatureList& list);

  std::shared_ptr<ScriptValueModel> model;
  std::set<std::u16string> hiddenNames;
  bool hideAll = false;

 private:
  std::vector<std::u16string> visible(std::vector<std::u16string> names) const;
};

class ScreenDatabaseModuleProvider : public LuaModuleProvider {
 public:
  using SecurityFeatureReader = std::function<SecurityFeatureList(const ScriptScreen&)>;

  // The screen is not owned: it outlives the run the provider is made for.
  explicit ScreenDatabaseModuleProvider(const ScriptScreen& screen, SecurityFeatureReader reader = ReadSecurityFeature);
  void open(lua_State*) override {}
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override {}

  const ScreenCapsDBSource& source() const { return source_; }

 private:
  const ScriptScreen& screen_;
  SecurityFeatureReader reader_;
  MetadataModuleProvider metadata_;
  ScreenCapsDBSource source_;
};
