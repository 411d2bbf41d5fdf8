// The exports of tesnavpw: the module entry and PLUGIN_GetFuncList with its
// table of eighteen functions. Every function catches everything: the host
// is another module with its own run-time, and an exception leaving here
// would cross into it.
#include <type_traits>

#include "CriticalSection.h"
#include "FeatureRecords.h"
#include "PluginIF.h"
#include "PluginValueAccess.h"
#include "StructuredException.h"
#include "WatermarkCommandJob.h"
#include "WatermarkDialogContext.h"
#include "WatermarkDialogLaunch.h"
#include "WatermarkFeatureSet.h"
#include "WatermarkPlugin.h"
#include "WatermarkRenderJob.h"
#include "tesnav/ModuleImage.h"

namespace {

// Set by DllMain when the process attaches; createPlugin() passes it on to each new instance.
HINSTANCE g_module = nullptr;
// Null until DllMain has set up the lock; updateFeature() takes it.
CriticalSection* g_moduleLock = nullptr;

// Built on first use, which is the first call of DllMain. Its attach() and detach() are called
// there and follow the life of the module.
CriticalSection& moduleLock() {
  static CriticalSection lock;
  return lock;
}

// The host holds an instance as an opaque pointer, which must be the one createPlugin() returned.
// Null stays null, and the callers test for it.
WatermarkPlugin* pluginOf(void* instance) { return static_cast<WatermarkPlugin*>(instance); }

// Without an instance there is no set, so the feature functions below need only one test to cover
// both cases.
std::shared_ptr<WatermarkFeatureSet> featuresOf(void* instance) {
  WatermarkPlugin* plugin = pluginOf(instance);
  return plugin ? plugin->getFeatureSet() : nullptr;
}

// --- 0, 1: the instance ------------------------------------------------------

void* createPlugin(PrinterHandle* printer, const WCHAR* name, CriticalSection* lock, int32_t mode) {
  return WatermarkPlugin::create(printer, name, lock, g_module, mode);
}

void releasePlugin(void* instance) {
  try {
    // Deleting null does nothing, so a failed creation can be released too.
    delete pluginOf(instance);
  } catch (...) {
  }
}

// --- 10, 11, 12: the settings dialog ----------------------------------------

LONG_PTR beginSettings(void* instance, const WCHAR* name) {
  try {
    // beginEdit() takes a pointer to writable text, hence the cast. The result is 0 on each path,
    // so the host gets no sign of a failure.
    if (WatermarkPlugin* plugin = pluginOf(instance)) plugin->beginEdit(const_cast<WCHAR*>(name), nullptr, nullptr);
  } catch (...) {
  }
  return 0;
}

LONG_PTR endSettings(void* instance, const WCHAR* /*name*/) {
  try {
    if (WatermarkPlugin* plugin = pluginOf(instance)) plugin->endEdit();
  } catch (...) {
  }
  return 0;
}

void settingsDialog(void* instance, HWND parent, MetaDataIF* metaData) {
  try {
    WatermarkPlugin* plugin = pluginOf(instance);
    // A null context means no dialog. Otherwise the shared pointer keeps the context alive until
    // runWatermarkDialog() returns.
    if (std::shared_ptr<WatermarkDialogContext> context =
            plugin ? plugin->createDialogContext(parent, metaData) : nullptr)
      runWatermarkDialog(*context);
  } catch (...) {
  }
}

// --- 20, 21, 24, 25, 29: the job --------------------------------------------

LONG_PTR createJobObject(void* instance, uint32_t type, void* /*table*/, void* /*context*/) {
  WatermarkPlugin* plugin = pluginOf(instance);
  if (!plugin) return 0;
  try {
    // The first call decides the job: pages drawn (1) or the watermark as a
    // printer command (2).
    if (plugin->getJob()) return 0;
    // A type other than 1 or 2 sets no job, and jobDataSize() and jobEvent() then have nothing to
    // forward to.
    if (type == 1) plugin->setJob(WatermarkRenderJob::create(plugin->getName()));
    if (type == 2)
      plugin->setJob(
          WatermarkCommandJob::create(plugin->getHostLock(), plugin->getModuleHandle(), plugin->getPrinterHandle()));
  } catch (...) {
  }
  return 0;
}

// The job is held by the plug-in object, so this call releases nothing and the job remains in
// place.
LONG_PTR releaseJobObject(void* /*instance*/, void* /*table*/, void* /*context*/) { return 0; }

// Forwards to the job, where table and context arrive as cell and record. For the command job,
// context is thus the record whose first element is the metadata interface. Without a job, size is
// not written, so the host has to preset it.
void jobDataSize(void* instance, uint32_t event, void* table, void* context, uint32_t* size) {
  WatermarkPlugin* plugin = pluginOf(instance);
  if (!plugin) return;
  try {
    // The local shared pointer keeps the job alive for the length of the call.
    if (std::shared_ptr<PluginJob> job = plugin->getJob()) job->queryDataSize(instance, event, table, context, size);
  } catch (...) {
  }
}

// The second half of the exchange that jobDataSize() begins: length has to be the size reported
// there, or the command job leaves the buffer as it is.
void jobEvent(void* instance, uint32_t event, void* table, void* context, uint32_t length, BYTE* buffer) {
  WatermarkPlugin* plugin = pluginOf(instance);
  if (!plugin) return;
  try {
    if (std::shared_ptr<PluginJob> job = plugin->getJob())
      job->handleEvent(instance, event, table, context, length, buffer);
  } catch (...) {
  }
}

// The answer is 1 also when there is no instance or no job. A 0 means that the job said no or that
// an exception was caught.
uint32_t jobCall29(void* instance, const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e) {
  WatermarkPlugin* plugin = pluginOf(instance);
  if (!plugin) return 1;
  try {
    std::shared_ptr<PluginJob> job = plugin->getJob();
    if (!job) return 1;
    return job->call(instance, name, a, b, c, d, e) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// --- 40 to 47: the watermark features ---------------------------------------

LONG_PTR bindFeatures(void* instance, const WCHAR* /*name*/) {
  try {
    if (WatermarkPlugin* plugin = pluginOf(instance)) plugin->prepare(nullptr, nullptr, nullptr);
  } catch (...) {
  }
  return 0;
}

// The counterpart of bindFeatures(): it resets what prepare() set up.
LONG_PTR unbindFeatures(void* instance, const WCHAR* /*name*/) {
  try {
    if (WatermarkPlugin* plugin = pluginOf(instance)) plugin->resetPrepared();
  } catch (...) {
  }
  return 0;
}

// The chain returned belongs to the host until it comes back through releaseFeatureRecord(). It
// must not be freed in any other way, because it was allocated by this module's run-time. A 0
// stands for no set, an empty list or a failure alike.
LONG_PTR getFeatureList(void* instance) {
  try {
    if (std::shared_ptr<WatermarkFeatureSet> set = featuresOf(instance))
      return reinterpret_cast<LONG_PTR>(MakeFeatureList(*set));
  } catch (...) {
  }
  return 0;
}

LONG_PTR setValueAccess(void* instance, void* access) {
  try {
    // The host's structure is copied, so it need not outlive this call. The context and the two
    // functions it points to are used later and must stay valid. A null access is turned into an
    // empty one, through which no value is found.
    if (std::shared_ptr<WatermarkFeatureSet> set = featuresOf(instance))
      set->setValueAccess(CopyPluginValueAccess(static_cast<const PluginValueAccess*>(access)));
  } catch (...) {
  }
  return 0;
}

// Gives 1 only if the feature exists and takes the value. A null argument, an unknown name, a
// refused value and an exception all give 0.
LONG_PTR setFeatureValue(void* instance, void* name, void* value) {
  try {
    std::shared_ptr<WatermarkFeatureSet> set = featuresOf(instance);
    if (!set || !name || !value) return 0;
    WatermarkFeatureRef feature = set->findFeature(static_cast<const char16_t*>(name));
    return feature && feature->setValue(static_cast<const char16_t*>(value), *set) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Like the list, the item goes back through releaseFeatureRecord(). A null name is caught by
// MakeFeatureItem(), which returns null for it.
LONG_PTR getFeatureItem(void* instance, void* name) {
  try {
    if (std::shared_ptr<WatermarkFeatureSet> set = featuresOf(instance))
      return reinterpret_cast<LONG_PTR>(MakeFeatureItem(*set, static_cast<const char16_t*>(name)));
  } catch (...) {
  }
  return 0;
}

// The answer goes to the int32_t behind result, 1 for active and 0 for not active or unknown. The
// return value is 0 in any case and tells nothing. After an exception or a null argument result is
// not written, so the host should preset it.
LONG_PTR updateFeature(void* instance, void* name, void* result) {
  try {
    WatermarkPlugin* plugin = pluginOf(instance);
    std::shared_ptr<WatermarkFeatureSet> set = featuresOf(instance);
    // A null result pointer has nowhere to take the answer.
    if (!set || !name || !result) return 0;
    // Taken before the lookup, so that finding the feature and updating it happen under one hold
    // of the module lock.
    CriticalSectionGuard guard(g_moduleLock);
    WatermarkFeatureRef feature = set->findFeature(static_cast<const char16_t*>(name));
    // The plug-in pointer needs no test here: featuresOf() gives no set for a null instance, and
    // that case has already returned.
    const bool active = feature && feature->update(plugin->isEditing(), *set, set->valueAccess());
    *static_cast<int32_t*>(result) = active ? 1 : 0;
  } catch (...) {
  }
  return 0;
}

// The instance serves only as a check that there is a feature set; what is freed follows from the
// record's own tag. One call on the head of a list frees the whole list.
LONG_PTR releaseFeatureRecord(void* instance, void* record) {
  try {
    if (featuresOf(instance)) ReleaseFeatureRecord(record);
  } catch (...) {
  }
  return 0;
}

// Pairs each function id with its function. Storing a function as void* drops its signature, so a
// wrong one would not be noticed here; the static_asserts below compare the types at compile time
// for that reason. A changed signature has to be changed in pluginfn too.
const PluginFuncEntry kFunctions[] = {
    {pluginfn::kCreate, reinterpret_cast<void*>(&createPlugin)},
    {pluginfn::kRelease, reinterpret_cast<void*>(&releasePlugin)},
    {pluginfn::kBeginSettings, reinterpret_cast<void*>(&beginSettings)},
    {pluginfn::kEndSettings, reinterpret_cast<void*>(&endSettings)},
    {pluginfn::kSettingsDialog, reinterpret_cast<void*>(&settingsDialog)},
    {pluginfn::kCreateJobObject, reinterpret_cast<void*>(&createJobObject)},
    {pluginfn::kReleaseJobObject, reinterpret_cast<void*>(&releaseJobObject)},
    {pluginfn::kJobDataSize, reinterpret_cast<void*>(&jobDataSize)},
    {pluginfn::kJobEvent, reinterpret_cast<void*>(&jobEvent)},
    {pluginfn::kJobCall29, reinterpret_cast<void*>(&jobCall29)},
    {pluginfn::kOpenPlugin, reinterpret_cast<void*>(&bindFeatures)},
    {pluginfn::kClosePlugin, reinterpret_cast<void*>(&unbindFeatures)},
    {pluginfn::kListItems, reinterpret_cast<void*>(&getFeatureList)},
    {pluginfn::kAttachDatabase, reinterpret_cast<void*>(&setValueAccess)},
    {pluginfn::kSetItemValue, reinterpret_cast<void*>(&setFeatureValue)},
    {pluginfn::kGetItemInfo, reinterpret_cast<void*>(&getFeatureItem)},
    {pluginfn::kCheckItem, reinterpret_cast<void*>(&updateFeature)},
    {pluginfn::kReleaseRecord, reinterpret_cast<void*>(&releaseFeatureRecord)},
};

// The signatures the hosts call these with.
static_assert(std::is_same<decltype(&createPlugin), pluginfn::Create>::value, "id 0");
static_assert(std::is_same<decltype(&releasePlugin), pluginfn::Release>::value, "id 1");
// Stands for endSettings, bindFeatures and unbindFeatures as well, which have the same signature.
static_assert(std::is_same<decltype(&beginSettings), pluginfn::Named>::value, "id 10");
static_assert(std::is_same<decltype(&settingsDialog), pluginfn::SettingsDialog>::value, "id 12");
static_assert(std::is_same<decltype(&createJobObject), pluginfn::CreateJobObject>::value, "id 20");
static_assert(std::is_same<decltype(&releaseJobObject), pluginfn::ReleaseJobObject>::value, "id 21");
static_assert(std::is_same<decltype(&jobDataSize), pluginfn::JobDataSize>::value, "id 24");
static_assert(std::is_same<decltype(&jobEvent), pluginfn::JobEvent>::value, "id 25");
static_assert(std::is_same<decltype(&jobCall29), pluginfn::JobCall29>::value, "id 29");
static_assert(std::is_same<decltype(&getFeatureList), pluginfn::NoArgument>::value, "id 42");
// getFeatureItem and releaseFeatureRecord share this signature.
static_assert(std::is_same<decltype(&setValueAccess), pluginfn::OneArgument>::value, "id 43");
static_assert(std::is_same<decltype(&setFeatureValue), pluginfn::TwoArguments>::value, "id 44");
static_assert(std::is_same<decltype(&updateFeature), pluginfn::TwoArguments>::value, "id 46");

}  // namespace

// The module image the stand-in lays out, so that the host can redirect the
// plug-in's MessageBoxW import (its centring box) while the dialog runs.
namespace {
const char kResourceByte[] = "w";
const TesnavResourceEntry kResources[] = {{RT_RCDATA, MAKEINTRESOURCEW(1), 1033, kResourceByte, 1}};
}  // namespace
TESNAV_MODULE_IMAGE(kResources, 4096)

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  CriticalSection& lock = moduleLock();
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    // Turns off the thread notifications, so only attaching and detaching the process matter
    // below.
    DisableThreadLibraryCalls(module);
    InstallStructuredExceptionTranslator();
    // The lock is made ready before its address is published in g_moduleLock.
    if (!lock.initialised()) lock.attach();
    g_moduleLock = &lock;
  } else if (reason == DLL_PROCESS_DETACH) {
    // Tested first, so that a lock which was never attached is not detached.
    if (lock.initialised()) lock.detach();
  }
  return TRUE;
}

// Hands the host a pointer to the static table, not a copy: it stays valid while the module is
// loaded, and the host must not free it. The requested version is not looked at; a null list gives
// 0.
DECLSPEC_EXPORT int32_t PLUGIN_GetFuncList(uint32_t /*version*/, PluginFuncList* list) {
  if (!list) return 0;
  list->version = 1;
  list->kind = 3;
  // Worked out from the table, so a new entry there is counted without a change here.
  list->count = sizeof(kFunctions) / sizeof(kFunctions[0]);
  list->entries = kFunctions;
  return 1;
}

}  // extern "C"
