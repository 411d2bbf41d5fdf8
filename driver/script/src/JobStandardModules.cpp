/*
 * Wraps the standard module provider for job scripts: open, load and close go through to it, but a
 * load of "Native" is refused here, and that name is absent from the published list.
 */
#include "JobStandardModules.h"

#include "StandardModuleProvider.h"

namespace {

class JobStandardModules : public LuaModuleProvider {
 public:
  JobStandardModules() : inner_(openStandardModules()) { moduleNames_ = {"Bit", "UTF8", "Base64"}; }
  void open(lua_State* L) override { inner_->open(L); }
  bool loadModule(lua_State* L, const std::string& name) override {
    if (name == "Native") return false;
    return inner_->loadModule(L, name);
  }
  void close() override { inner_->close(); }

 private:
  std::shared_ptr<StandardModuleProvider> inner_;
};

}  // namespace

std::shared_ptr<LuaModuleProvider> openJobStandardModules() { return std::make_shared<JobStandardModules>(); }
