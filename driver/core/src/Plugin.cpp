/*
 * Loads a plug-in DLL, asks it for its function list and forwards calls to the functions found
 * there, together with the instance the plug-in created. Functions are looked up by numeric id,
 * and one the plug-in lacks turns its call into a zero result or no action. While the settings
 * dialog is open, the plug-in's message boxes are redirected to a centering version. Function
 * pointers and instance depend on the loaded library, which sets the order of setup and teardown.
 */
#include "Plugin.h"

#include "CenteringMessageBox.h"
#include "ImportHook.h"

#include <algorithm>
#include <new>
#include <vector>

#include "MakeShared.h"

namespace {

using namespace pluginfn;

// An id missing here is never bound, even if the plug-in offers it, so a new call must be added to
// this list too.
const uint32_t kBoundIds[] = {kCreate,          kRelease,          kBeginSettings, kEndSettings,  kSettingsDialog,
                              kCreateJobObject, kReleaseJobObject, kJobDataSize,   kJobEvent,     kJobCall28,
                              kJobCall29,       kOpenPlugin,       kClosePlugin,   kListItems,    kAttachDatabase,
                              kSetItemValue,    kGetItemInfo,      kCheckItem,     kReleaseRecord};

// Modes 0 and 2 pass unchanged, every other value becomes 1: 5 is handed over as 1.
int32_t handedMode(int32_t mode) { return mode == 0 || mode == 2 ? mode : 1; }

}  // namespace

bool PluginMessageBoxHooks::load(const std::u16string& hookName, HMODULE base, CriticalSection* lock) {
  if (!ImportHook::loadModule(hookName, base, lock)) return false;  // "Failed : ImageDirectoryEntryToData()"
  // Taken only after loadModule, which is given the same lock itself.
  CriticalSectionGuard guard(lock);
  ImportHook::replaceImport(hookName, u"user32.dll", u"MessageBoxW",
                            reinterpret_cast<const void*>(&CenteringMessageBoxW));
  return true;
}

void PluginMessageBoxHooks::unload(const std::u16string& hookName, CriticalSection* lock) {
  ImportHook::release(hookName, lock);
}

int32_t PluginMessageBoxHooks::useCount(const std::u16string& hookName, CriticalSection* lock) {
  CriticalSectionGuard guard(lock);
  return ImportHook::referenceCount(hookName);
}

// A missing printer, an empty path or a DLL that does not load gives null; a failed allocation
// goes to ThrowBadAllocation instead.
std::unique_ptr<Plugin> Plugin::create(const std::u16string& name, HMODULE, CriticalSection* lock,
                                       PrinterHandle* printer, const std::u16string& path, int32_t mode) {
  if (!printer || path.empty()) return nullptr;
  std::unique_ptr<Plugin> plugin(new (std::nothrow) Plugin(lock, printer));
  if (!plugin) ThrowBadAllocation("Bad Allocation : Plugin.");
  if (!plugin->load(name, path, mode)) return nullptr;
  return plugin;
}

Plugin::~Plugin() { unload(); }

bool Plugin::bindFunctions() {
  auto getFuncList = library_->function<PLUGIN_GetFuncListFn>("PLUGIN_GetFuncList");
  if (!getFuncList) return false;
  std::unique_ptr<PluginFuncList> list(new PluginFuncList{});
  // The list is filled in a local object first, so list_ changes only when the plug-in accepts the
  // request by returning 1.
  if (getFuncList(1, list.get()) != 1) return false;
  list_ = std::move(list);
  functions_.clear();
  for (uint32_t id : kBoundIds) {
    void* function = nullptr;
    // The search does not stop at a match, so of several entries with the same id the last one
    // counts.
    for (uint32_t i = 0; list_->entries && i < list_->count; ++i)
      if (static_cast<uint32_t>(list_->entries[i].id) == id) function = list_->entries[i].function;
    // Missing functions do not fail the binding; load insists on kCreate alone.
    if (function) functions_[id] = function;
  }
  return true;
}

void* Plugin::findFunction(uint32_t id) const {
  auto found = functions_.find(id);
  return found == functions_.end() ? nullptr : found->second;
}

bool Plugin::load(const std::u16string& name, const std::u16string& path, int32_t mode) {
  library_ = DllFile::create(path);
  if (library_ && bindFunctions()) {
    if (auto create = function<Create>(kCreate)) {
      instance_ = create(printer_, name.c_str(), lock_, handedMode(mode));
      // Every database of a job loads the plug-ins again: one that binds
      // stays loaded after its first load.
      library_->keep();
      return true;
    }
  }
  // The function pointers lead into the DLL, so they are dropped before the library.
  functions_.clear();
  list_.reset();
  library_.reset();
  return false;
}

void Plugin::unload() {
  // The release function is code in the DLL and must run before library_ is reset. Clearing
  // instance_ afterwards keeps a second unload from releasing it twice.
  if (library_ && instance_) {
    if (auto release = function<Release>(kRelease)) release(instance_);
  }
  instance_ = nullptr;
  functions_.clear();
  library_.reset();
  list_.reset();
}

// A result of 0 may come from the plug-in or mean that it has no such function; the same holds for
// the other calls that return a number.
LONG_PTR Plugin::beginSettings(const WCHAR* name) {
  auto f = function<Named>(kBeginSettings);
  return f ? f(instance_, name) : 0;
}

LONG_PTR Plugin::endSettings(const WCHAR* name) {
  auto f = function<Named>(kEndSettings);
  return f ? f(instance_, name) : 0;
}

void Plugin::showSettingsDialog(const WCHAR* name, HWND parent, MetaDataIF* metaData) {
  auto f = function<SettingsDialog>(kSettingsDialog);
  if (!f) return;
  // The plug-in's name is part of the hook name, which keeps the hooks of different plug-ins
  // apart. A null name leaves the bare prefix.
  const std::u16string hookName = std::u16string(u"msgbox_hook_plugin_") + (name ? name : u"");
  // The result is ignored: without the hook the dialog still opens, only its message boxes are not
  // centered.
  PluginMessageBoxHooks::load(hookName, library_ ? library_->handle() : nullptr, lock_);
  f(instance_, parent, metaData);
  PluginMessageBoxHooks::unload(hookName, lock_);
}

LONG_PTR Plugin::openPlugin(const WCHAR* name) {
  auto f = function<Named>(kOpenPlugin);
  return f ? f(instance_, name) : 0;
}

LONG_PTR Plugin::closePlugin(const WCHAR* name) {
  auto f = function<Named>(kClosePlugin);
  return f ? f(instance_, name) : 0;
}

// The plug-in's function takes no name, so the argument is dropped here, as in most calls below.
LONG_PTR Plugin::listItems(const WCHAR*) {
  auto f = function<NoArgument>(kListItems);
  return f ? f(instance_) : 0;
}

LONG_PTR Plugin::attachDatabase(const WCHAR*, void* record) {
  auto f = function<OneArgument>(kAttachDatabase);
  return f ? f(instance_, record) : 0;
}

LONG_PTR Plugin::setItemValue(const WCHAR*, void* item, void* value) {
  auto f = function<TwoArguments>(kSetItemValue);
  return f ? f(instance_, item, value) : 0;
}

LONG_PTR Plugin::getItemInfo(const WCHAR*, void* item) {
  auto f = function<OneArgument>(kGetItemInfo);
  return f ? f(instance_, item) : 0;
}

LONG_PTR Plugin::checkItem(const WCHAR*, void* item, void* result) {
  auto f = function<TwoArguments>(kCheckItem);
  return f ? f(instance_, item, result) : 0;
}

LONG_PTR Plugin::releaseRecord(const WCHAR*, void* record) {
  auto f = function<OneArgument>(kReleaseRecord);
  return f ? f(instance_, record) : 0;
}

LONG_PTR Plugin::createJobObject(const WCHAR*, uint32_t type, void* table, void* context) {
  auto f = function<CreateJobObject>(kCreateJobObject);
  return f ? f(instance_, type, table, context) : 0;
}

LONG_PTR Plugin::releaseJobObject(const WCHAR*, void* table, void* context) {
  auto f = function<ReleaseJobObject>(kReleaseJobObject);
  return f ? f(instance_, table, context) : 0;
}

// Without a bound function *size stays as it was, so the caller should set it beforehand.
void Plugin::getJobDataSize(const WCHAR*, uint32_t event, void* table, void* context, uint32_t* size) {
  if (auto f = function<JobDataSize>(kJobDataSize)) f(instance_, event, table, context, size);
}

// The buffer and its length are passed on unchecked; they must agree, since the plug-in sees
// nothing else about the buffer's size.
void Plugin::raiseJobEvent(const WCHAR*, uint32_t event, void* table, void* context, uint32_t length, BYTE* buffer) {
  if (auto f = function<JobEvent>(kJobEvent)) f(instance_, event, table, context, length, buffer);
}

void Plugin::jobCall28(const WCHAR*, void* a, void* b) {
  if (auto f = function<JobCall28>(kJobCall28)) f(instance_, a, b);
}

bool Plugin::jobCall29(const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e) {
  auto f = function<JobCall29>(kJobCall29);
  // Only the low byte carries the answer, so a return value of 0x100 counts as false.
  return f ? (f(instance_, name, a, b, c, d, e) & 0xFF) != 0 : false;
}
