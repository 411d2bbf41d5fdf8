// The module provider over a MetaDataIF: Tesk.CapsDB straight on the
// capabilities-database client (nothing hidden), Tesk.LangDB (language and
// wordings) and Tesk.PaperDB (paper geometry). Embedded in the screen's
// provider, which announces the names; used alone it announces none.
#pragma once

#include <memory>
#include <string>

#include "CapsDBScriptModule.h"
#include "LuaModuleProvider.h"

class CapsDBIF;
class MetaDataIF;

// Tesk.CapsDB over the client itself: lists and records the client returns
// are released through it after use.
class MetadataCapsDBSource : public CapsDBScriptSource {
 public:
  explicit MetadataCapsDBSource(CapsDBIF* caps) : caps_(caps) {}
  bool available() const override { return true; }
  std::vector<std::u16string> featureNames() override;
  std::vector<std::u16string> optionNames() override;
  std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) override;
  std::u16string currentValue(const std::u16string& name) override;
  bool setValue(const std::u16string& name, const std::u16string& value) override;
  std::u16string modelName() override;

 private:
  CapsDBIF* caps_;
};

class MetadataModuleProvider : public LuaModuleProvider {
 public:
  // The metadata interface is not owned; it outlives the script run.
  explicit MetadataModuleProvider(MetaDataIF* metaData) : metaData_(metaData) {}
  void open(lua_State*) override {}
  // "Tesk.CapsDB", "Tesk.LangDB", "Tesk.PaperDB" when the metadata interface
  // gives that database; false for any other name.
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override {}

 private:
  MetaDataIF* metaData_;
  std::unique_ptr<MetadataCapsDBSource> caps_;
};

namespace PaperDBScriptModule {
// Unit codes of Tesk.PaperDB.get: "inch" 1, "pixel" 2, any other text 0.
int32_t unitCode(const std::string& unit);
}  // namespace PaperDBScriptModule
