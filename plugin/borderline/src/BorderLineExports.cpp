// The exports of tesnavpb. Every plug-in function catches everything: the
// host is another module with its own run-time, and an exception leaving
// here would cross into it.
#include "BorderLinePlugin.h"
#include "CriticalSection.h"
#include "PluginIF.h"
#include "StructuredException.h"

#include <memory>
#include <type_traits>

namespace {

CriticalSection g_moduleLock;
HINSTANCE g_module = nullptr;

// The host's handle is the BorderLinePlugin pointer itself, turned into void* from exactly that
// type, so the cast back is valid; null stays null for the callers to test.
BorderLinePlugin* pluginOf(void* instance) { return static_cast<BorderLinePlugin*>(instance); }

// A null name is refused first, because building a string from a null pointer is undefined. A
// failed allocation also ends as a null instance.
void* createPlugin(PrinterHandle* /*printer*/, const WCHAR* name, CriticalSection* /*lock*/, int32_t /*mode*/) {
  if (!name) return nullptr;
  try {
    return new BorderLinePlugin(name);
  } catch (...) {
    return nullptr;
  }
}

// Deleting null does nothing, so a null instance needs no test here.
void releasePlugin(void* instance) { delete pluginOf(instance); }

LONG_PTR createJobObject(void* instance, uint32_t type, void* /*table*/, void* /*context*/) {
  BorderLinePlugin* plugin = pluginOf(instance);
  if (!plugin || type != 1) return 0;
  try {
    // Only the first type 1 call makes the job and later ones keep it. If making it throws, the
    // instance stays without a job and jobEvent does nothing.
    if (!plugin->getJob()) plugin->setJob(std::make_shared<BorderLineJob>(plugin->getName()));
  } catch (...) {
  }
  return 0;
}

// The job belongs to the instance and goes when releasePlugin deletes it, so nothing is freed
// here.
LONG_PTR releaseJobObject(void* /*instance*/, void* /*table*/, void* /*context*/) { return 0; }

void jobEvent(void* instance, uint32_t event, void* table, void* context, uint32_t length, BYTE* buffer) {
  BorderLinePlugin* plugin = pluginOf(instance);
  if (!plugin) return;
  try {
    // The local shared_ptr keeps the job alive until handleEvent returns.
    if (std::shared_ptr<PluginJob> job = plugin->getJob())
      job->handleEvent(instance, event, table, context, length, buffer);
  } catch (...) {
  }
}

// The casts erase the signatures, so the compiler cannot check these entries; the assertions below
// do, and a new entry needs one too.
const PluginFuncEntry kFunctions[] = {
    {pluginfn::kCreate, reinterpret_cast<void*>(&createPlugin)},
    {pluginfn::kRelease, reinterpret_cast<void*>(&releasePlugin)},
    {pluginfn::kCreateJobObject, reinterpret_cast<void*>(&createJobObject)},
    {pluginfn::kReleaseJobObject, reinterpret_cast<void*>(&releaseJobObject)},
    {pluginfn::kJobEvent, reinterpret_cast<void*>(&jobEvent)},
};

// The signatures the host calls these with.
static_assert(std::is_same<decltype(&createPlugin), pluginfn::Create>::value, "id 0");
static_assert(std::is_same<decltype(&releasePlugin), pluginfn::Release>::value, "id 1");
static_assert(std::is_same<decltype(&createJobObject), pluginfn::CreateJobObject>::value, "id 20");
static_assert(std::is_same<decltype(&releaseJobObject), pluginfn::ReleaseJobObject>::value, "id 21");
static_assert(std::is_same<decltype(&jobEvent), pluginfn::JobEvent>::value, "id 25");

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    DisableThreadLibraryCalls(module);
    InstallStructuredExceptionTranslator();
    g_moduleLock.attach();
  } else if (reason == DLL_PROCESS_DETACH) {
    g_moduleLock.detach();
  }
  return TRUE;
}

DECLSPEC_EXPORT int32_t PLUGIN_GetFuncList(uint32_t /*version*/, PluginFuncList* list) {
  if (!list) return 0;
  list->version = 1;
  list->kind = 1;
  list->count = sizeof(kFunctions) / sizeof(kFunctions[0]);
  list->pad = 0;
  // The host gets a pointer into this module's own array, so the entries are valid only while the
  // module stays loaded.
  list->entries = kFunctions;
  return 1;
}

}  // extern "C"
