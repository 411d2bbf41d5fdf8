/*
 * Runs one Lua script for a screen: it builds an environment, adds the module providers, loads the
 * script named by a resource URI and shows the error text in a message box on failure. doLua sets
 * the order: open, providers, script, error text, close.
 */
#include "ScriptCommandRunner.h"

#include <exception>
#include <memory>

#include "LuaEnv.h"
#include "ResourceUri.h"
#include "ScreenDatabaseModuleProvider.h"
#include "ScriptModuleProvider.h"
#include "ScriptStorage.h"
#include "StandardModuleProvider.h"
#include "StringUtil.h"
#include "ThreadWindowMap.h"
#include "WindowModuleProvider.h"
#include "tesnav/ModuleImage.h"

namespace ScriptCommandRunner {

namespace {

void addProviders(LuaEnv& env, const ScriptScreen& screen, HMODULE instance) {
  if (auto driver = ScriptModuleProvider::create(&env, instance, screen.printer(), screen.lock()))
    env.addProvider(driver);
  if (auto standard = openStandardModules()) env.addProvider(standard);
  env.addProvider(std::make_shared<ScreenDatabaseModuleProvider>(screen));
  env.addProvider(std::make_shared<WindowModuleProvider>());
}

// Text that is no resource URI counts as success with nothing run, so no error box appears.
bool runScript(LuaEnv& env, const std::u16string& resourceUri) {
  if (!ResourceUriResolver::isResourceUri(resourceUri)) return true;
  const LocalUriParts parts = ResourceUriResolver::splitLocalUri(resourceUri);
  return env.loadModule(parts.section, parts.name);
}

}  // namespace

bool doLua(const ScriptScreen& screen, const std::u16string& resourceUri) {
  HMODULE instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(screen.window(), GWLP_HINSTANCE));
  std::shared_ptr<LocalStorage> storage = screen.localStorage();
  LuaEnv env(true, storage ? std::make_shared<LocalScriptStorage>(storage) : nullptr);
  bool ok = false;
  try {
    env.open();
    addProviders(env, screen, instance);
    // Lives until the try block ends, so it spans the script run and is gone before the message
    // box opens.
    ThreadWindowMap::Entry entry(screen.window());
    ok = runScript(env, resourceUri);
  } catch (const std::exception& e) {
    // ok is still false here, so a thrown error reaches the same message box as a failed load.
    env.queueError(AnsiToWide(e.what()));
  }
  if (!ok) {
    const std::u16string text = env.takeErrorText();
    tesnav_import_MessageBoxW(screen.window(), text.c_str(), u"Lua Error", kLuaErrorStyle);
  }
  env.close();
  return ok;
}

}  // namespace ScriptCommandRunner
