/*
 * Offers the Lua modules of the names listed below through one provider, which forwards each load
 * to a MetadataModuleProvider built on the caller's metaData pointer; opening and closing need no
 * work here.
 */
#include "DatabaseModuleProvider.h"

#include "MetadataModuleProvider.h"

namespace {

class DatabaseModuleProvider : public LuaModuleProvider {
 public:
  explicit DatabaseModuleProvider(MetaDataIF* metaData) : modules_(metaData) {
    moduleNames_ = {"Tesk.CapsDB", "Tesk.LangDB", "Tesk.PaperDB"};
  }
  void open(lua_State*) override {}
  bool loadModule(lua_State* L, const std::string& name) override { return modules_.loadModule(L, name); }
  void close() override {}

 private:
  MetadataModuleProvider modules_;
};

}  // namespace

std::shared_ptr<LuaModuleProvider> registerDatabaseModules(MetaDataIF* metaData) {
  return std::make_shared<DatabaseModuleProvider>(metaData);
}
