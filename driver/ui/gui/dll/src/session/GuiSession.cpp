/*
 * Creates and tears down the session behind a printer property sheet. createProperty() prepares
 * common controls and the message box hook, then build() fills a GuiObjects_S step by step: driver
 * information, resources, storage, layouts and finally one page handle per page of the sheet's
 * definition. A failing step throws, and createProperty() hands the half-filled session to
 * destroyProperty(), which therefore has to cope with members that were not set. The returned
 * handle array belongs to the session and lives until destroyProperty().
 */
#include "GuiSession.h"

#include <new>
#include <stdexcept>

#include "CenteringMessageBox.h"
#include "ComUsage.h"
#include "CriticalSection.h"
#include "DataModel.h"
#include "DefinitionBuilder.h"
#include "DriverInfo.h"
#include "FeatureAccess.h"
#include "ImageHack.h"
#include "ImportHook.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "MetaDataIF.h"
#include "ModuleConfig.h"
#include "PropertyPage.h"
#include "PropertySheetLayoutFactory.h"
#include "RegisterGuiTypes.h"
#include "SettingsDocument.h"
#include "SheetOwnerHook.h"
#include "ShortcutModel.h"
#include "StorageFileAccess.h"
#include "StringUtil.h"
#include "UsageLog.h"
#include "VisualTheme.h"
#include "commctrl.h"

namespace {

const char16_t kMessageBoxHook[] = u"msgbox_hook";
const char16_t kDocumentKind[] = u"documentproperties";
const char16_t kDeviceKind[] = u"deviceproperties";
const char16_t kLayoutSection[] = u"gui/layout";
const char16_t kDefaultsSection[] = u"gui/main";
const char16_t kUsageLogSection[] = u"gui/log";
const char16_t kUsageLogName[] = u"feature_count";
const char16_t kUsageLogSkipped[] = u"btn_.+|dptportname";
constexpr DWORD kCommonControlClasses =
    ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_USEREX_CLASSES;  // 0x21B
static_assert(kCommonControlClasses == 0x21B, "common control classes");

// Set through setModuleInstance(), which has to come before createProperty(): configuration
// lookups, the resource folder and DriverInfo all depend on it.
HMODULE g_module = nullptr;

// The sheet owner hook's report, passed on to the host's callback.
void reportCompletion(void* context, int32_t result) {
  // The context is the raw session pointer given to SheetOwnerHook in build().
  auto* session = static_cast<GuiObjects_S*>(context);
  if (session && session->callback) session->callback(session->callbackContext, result, 0, 0);
}

// Runs inside the library's own activation context (common controls 6).
class ActivationScope {
 public:
  explicit ActivationScope(HANDLE context) : context_(context) {
    // A failed activation leaves no valid cookie, so the context is marked invalid and the
    // destructor skips the deactivation.
    if (context_ != INVALID_HANDLE_VALUE && !ActivateActCtx(context_, &cookie_)) context_ = INVALID_HANDLE_VALUE;
  }
  ~ActivationScope() {
    if (context_ != INVALID_HANDLE_VALUE) DeactivateActCtx(0, cookie_);
  }
  // A copy would deactivate the same cookie twice.
  ActivationScope(const ActivationScope&) = delete;
  ActivationScope& operator=(const ActivationScope&) = delete;

 private:
  HANDLE context_;
  ULONG_PTR cookie_ = 0;
};

// Every session's message boxes are centred on their owners.
bool takeMessageBoxHook(CriticalSection* lock) {
  // True means a hook reference is now held and must be given back with ImportHook::release(); the
  // session records this in holdsMessageBoxHook.
  if (!ImportHook::load(kMessageBoxHook, lock)) return false;
  ImportHook::replaceImport(kMessageBoxHook, u"user32.dll", u"MessageBoxW",
                            reinterpret_cast<const void*>(&CenteringMessageBoxW));
  return true;
}

// The resource module, from the module's own folder only (as image
// resources: its code never runs here).
HMODULE loadResourceModule() {
  const DWORD flags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
  const std::u16string folder = GetModuleFolder(g_module);
  const std::u16string configured = GetModuleConfigString(g_module, u"Resource_DllName", u"ui_scope");
  // An empty setting is not tried, as the path would then be the bare folder. A configured module
  // that fails to load falls back to tesres.dll, and if that fails too the throw ends the build.
  HMODULE module = configured.empty() ? nullptr : LoadLibraryExW((folder + configured).c_str(), nullptr, flags);
  if (!module) module = LoadLibraryExW((folder + u"tesres.dll").c_str(), nullptr, flags);
  if (!module) throw std::runtime_error("Cannot load resource.");
  return module;
}

std::shared_ptr<StorageFileAccess> makeStorage() {
  auto storage = makeShared(new StorageZipAccess);
  // The archive path is set only when a file name is configured; otherwise the storage object
  // keeps its initial state.
  if (!GetModuleConfigString(g_module, u"Archive_FileName", u"common_scope").empty())
    storage->setArchivePath(GetModuleConfigPath(g_module, u"Archive_FileName", u"common_scope"));
  return storage;
}

std::u16string printerDirectoryName(DriverInfo& driverInfo) {
  std::u16string name;
  // Printer data comes first and the JSON file second, the same order as in readDriverInt().
  if (!driverInfo.getPrinterDataString(u"PrinterDirectoryName", name, u"common_scope") && driverInfo.hasFile())
    driverInfo.getJsonString(DriverInfo::makeRegistoryPath(u"PrinterDirectoryName", u"common_scope"), name);
  return name;
}

// A custom layout folder is taken only as a section below the local-storage root.
void applyCustomLayoutFolder(GuiObjects_S& session, const std::u16string& defaultsName) {
  // Separators are unified before the check, so layouts\a is tested and registered as layouts/a. A
  // folder that fails isSafeSection() is ignored, and the standard layout section stays in use.
  std::u16string folder =
      BackslashToSlash(readStorageText(*session.localStorage, kDefaultsSection, defaultsName, u".custom_layout_dir"));
  if (folder.empty() || !LocalStorage::isSafeSection(folder)) return;
  session.localStorage->addFolderAlias(kLayoutSection, folder);
}

void writeWord(uint8_t* at, int32_t value) {
  // Only the low 16 bits are kept. Mapped resource pages are normally read-only, hence the
  // protected write instead of a plain store.
  const uint16_t word = static_cast<uint16_t>(value);
  WriteProtectedMemory(at, &word, sizeof word);
}

// Writes the sheet's page size into the extended dialog template of the sheet kind.
void patchPageTemplate(GuiObjects_S& session, const PropertySheetLayout& sheetLayout) {
  // A size of zero or less means "leave the template's value"; width and height are handled
  // separately below.
  if (sheetLayout.pageWidth <= 0 && sheetLayout.pageHeight <= 0) return;
  // The entry under language 0xFFFF is preferred; FindResourceW then falls back to the system's
  // usual language search.
  HRSRC found = FindResourceExW(session.resourceModule, RT_DIALOG, session.sheetKind.c_str(), 0xFFFF);
  if (!found) found = FindResourceW(session.resourceModule, session.sheetKind.c_str(), RT_DIALOG);
  if (!found) return;
  auto* bytes = static_cast<uint8_t*>(LockResource(LoadResource(session.resourceModule, found)));
  const DWORD size = SizeofResource(session.resourceModule, found);
  // An extended template starts with version 1 and signature 0xFFFF. An ordinary DLGTEMPLATE has
  // other offsets, so it is left untouched.
  if (!bytes || size < 4 || bytes[0] != 1 || bytes[1] != 0 || bytes[2] != 0xFF || bytes[3] != 0xFF) return;
  // In an extended template the width is the word at byte 22 and the height the word at byte 24,
  // so the resource must hold at least 24 and 26 bytes respectively.
  if (sheetLayout.pageWidth > 0 && size >= 24) writeWord(bytes + 22, sheetLayout.pageWidth);
  if (sheetLayout.pageHeight > 0 && size >= 26) writeWord(bytes + 24, sheetLayout.pageHeight);
}

GuiContext pageContext(const GuiObjects_S& session) {
  // Each page gets its context from here, so the pages work on the session's objects rather than
  // on their own.
  GuiContext context;
  context.printer = session.printer;
  context.metaData = session.metadata;
  context.lock = session.lock;
  context.driverInfo = session.driverInfo;
  context.layoutRepository = session.layoutRepository;
  context.featureAccess = session.featureAccess;
  context.localStorage = session.localStorage;
  context.shortcutModel = session.shortcutModel;
  return context;
}

// Members are stored in the session as soon as they exist, so that destroyProperty() can release
// whatever was reached before a throw. A null return would count as failure in createProperty().
HPROPSHEETPAGE* build(GuiObjects_S& session, MetaDataIF* metaData, BOOL isDevice, PrinterHandle* printer,
                      CriticalSection* lock, int* pageCount, int* initialPage) {
  if (!printer) throw std::invalid_argument("PritnerHandle iss NULL.");
  session.printer = printer;
  if (!metaData) throw std::invalid_argument("MetaDataIF is NULL.");
  session.metadata = metaData;
  if (!metaData->getCapsDB(0) || !metaData->getLangDB(0) || !metaData->getPaperDB() || !metaData->getHelpDB())
    throw std::invalid_argument("Member of MetaDataIF is NULL.");
  if (!lock) throw std::invalid_argument("Critical Section NULL.");

  session.driverInfo = std::shared_ptr<DriverInfo>(DriverInfo::create(lock, g_module, printer));
  if (!session.driverInfo) throw BadAllocation("Bad Allocation : DriverInfo");
  auto adapter = makeShared(new MetaDataAdapter(metaData));
  session.featureAccess = makeShared(new FeatureAccess(adapter));
  const std::u16string driverName = session.driverInfo->getDriverName();
  session.sheetKind = isDevice ? kDeviceKind : kDocumentKind;

  session.resourceModule = loadResourceModule();
  session.activationContext = CreateActivationContext(GetModuleConfigPath(g_module, u"GUI_DllName", u"ui_scope"));

  // The lock is stored right before the session is counted, because destroyProperty() calls
  // ComUsage::release() whenever the lock is set. Storing it earlier would let a failure in
  // between lower the count without a matching addRef().
  session.lock = lock;
  ComUsage::addRef(lock);

  session.storage = makeStorage();
  // LocalStorage receives a raw pointer to the storage object, so session.storage has to outlive
  // it; destroyProperty() resets them in that order.
  session.localStorage = std::shared_ptr<LocalStorage>(
      LocalStorage::create(driverName, printerDirectoryName(*session.driverInfo), session.storage.get()));
  // For example documentproperties_defaults, the document that also holds the custom layout folder
  // and the initial page.
  const std::u16string defaultsName = session.sheetKind + u"_defaults";
  session.localStorage->setDefaultsDocument(kDefaultsSection, defaultsName);
  // The session's own model serves the user's shortcuts.
  session.shortcutModel = ShortcutModel::create(DataModel::create(metaData, session.driverInfo, session.featureAccess),
                                                session.localStorage, metaData);

  session.layoutRepository = makeShared(new LayoutRepository(session.localStorage, kLayoutSection));
  registerGuiTypes(*session.layoutRepository);
  // The alias has to be in place before getDefinition() below looks up the sheet's layout.
  applyCustomLayoutFolder(session, defaultsName);
  // The hook keeps the session's address for reportCompletion(), so the session must not move or
  // be deleted while the hook can still report.
  session.sheetOwnerHook =
      makeShared(new SheetOwnerHook(metaData, session.localStorage, session.sheetKind, &reportCompletion, &session));
  *initialPage = 0;

  auto definition = session.layoutRepository->getDefinition(session.sheetKind);
  if (!definition) throw std::runtime_error("Cannot find screen definition file.");
  definition->builder()->build();
  DataItemRef sheetItem;
  // With several components of that name the last one is taken. If it is not a property sheet,
  // sheetLayout stays null and the sheet gets no pages, which is not an error.
  for (const auto& component : definition->builder()->components())
    if (component->name() == session.sheetKind) sheetItem = component;
  auto sheetLayout = sheetItem && sheetItem->type() == u"Screen::PropertySheet"
                         ? valueAs<PropertySheetLayout>(sheetItem->value())
                         : nullptr;
  if (sheetLayout) {
    // Patched before createPage() runs, so that the pages are created from the new size.
    patchPageTemplate(session, *sheetLayout);
    const std::u16string initial =
        readStorageText(*session.localStorage, kDefaultsSection, defaultsName, u"initial_page");
    int index = 0;
    for (const std::u16string& pageName : sheetLayout->pageNames) {
      session.pages.push_back(
          makeShared(new PropertyPage(pageName, pageContext(session), session.resourceModule, session.sheetOwnerHook)));
      // With pages a, b and c and the initial page b, the index becomes 1. An unknown name leaves
      // 0, and device sheets start at 0 regardless of the setting.
      if (!isDevice && pageName == initial) *initialPage = index;
      ++index;
    }
  }
  definition->builder()->finish();

  session.pageHandles = makeShared(new std::vector<HPROPSHEETPAGE>);
  // The extra slot makes data() non-null even without pages; createProperty() would otherwise take
  // an empty sheet for a failure.
  session.pageHandles->reserve(session.pages.size() + 1);  // an array even for no pages
  // Pages without a handle are left out, and the count reported to the caller follows the handles,
  // not the page names.
  for (const auto& page : session.pages)
    if (HPROPSHEETPAGE handle = page->createPage(session.activationContext)) session.pageHandles->push_back(handle);
  *pageCount = static_cast<int>(session.pageHandles->size());
  return session.pageHandles->data();
}

}  // namespace

namespace GuiSession {

void setModuleInstance(HMODULE module) { g_module = module; }
HMODULE moduleInstance() { return g_module; }

// On failure this returns null, sets both numbers to 0 and the session to null; no exception
// reaches the caller. The three output pointers may each be null.
HPROPSHEETPAGE* createProperty(MetaDataIF* metaData, BOOL isDevice, PrinterHandle* printer, CriticalSection* lock,
                               GuiResultCallback callback, void* context, int* pageCount, int* initialPage,
                               GuiObjects_S** sessionOut) {
  int count = 0;
  int start = 0;
  GuiObjects_S* session = nullptr;
  HPROPSHEETPAGE* pages = nullptr;
  HANDLE ownContext = INVALID_HANDLE_VALUE;
  try {
    // This context serves only the calls in this function. The session gets a separate one in
    // build(), which the pages use later.
    ownContext = CreateActivationContext(GetModuleConfigPath(g_module, u"GUI_DllName", u"ui_scope"));
    {
      ActivationScope scope(ownContext);
      INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), kCommonControlClasses};
      InitCommonControlsEx(&controls);
    }
    const bool hooked = takeMessageBoxHook(lock);
    session = new (std::nothrow) GuiObjects_S;
    if (!session) {
      // No session exists yet to remember the hook, so its reference is returned here.
      if (hooked) ImportHook::release(kMessageBoxHook, lock);
      throw BadAllocation("Bad Allocation : GuiObjects_S.");
    }
    session->holdsMessageBoxHook = hooked;
    session->callback = callback;
    session->callbackContext = context;
    {
      ActivationScope scope(ownContext);
      pages = build(*session, metaData, isDevice, printer, lock, &count, &start);
    }
  } catch (...) {
    pages = nullptr;
  }
  ReleaseActivationContext(ownContext);
  if (!pages && session) {
    // The hook reference goes back under the caller's lock, whatever step failed.
    if (session->holdsMessageBoxHook) ImportHook::release(kMessageBoxHook, lock);
    // Cleared so that destroyProperty() does not release the same reference again.
    session->holdsMessageBoxHook = false;
    destroyProperty(session);
    session = nullptr;
    count = 0;
  }
  if (pageCount) *pageCount = pages ? count : 0;
  if (initialPage) *initialPage = pages ? start : 0;
  if (sessionOut) *sessionOut = session;
  return pages;
}

// Accepts null and sessions that build() left incomplete.
void destroyProperty(GuiObjects_S* session) {
  if (!session) return;
  try {
    if (session->holdsMessageBoxHook && session->lock && session->lock->initialised()) {
      ImportHook::release(kMessageBoxHook, session->lock);
      session->holdsMessageBoxHook = false;
    }
    // Usage is counted only for document sheets closed with OK. This has to run while sheetKind,
    // the hook and the local storage are still there, as all three are cleared further down.
    if (session->sheetKind == kDocumentKind && session->sheetOwnerHook && session->sheetOwnerHook->okResult())
      UsageLog(session->metadata, session->localStorage, kUsageLogSection, kUsageLogName, kUsageLogSkipped).run();
    if (session->activationContext != INVALID_HANDLE_VALUE) {
      ReleaseActivationContext(session->activationContext);
      session->activationContext = INVALID_HANDLE_VALUE;
    }
    if (session->resourceModule) FreeLibrary(session->resourceModule);
    session->resourceModule = nullptr;
    session->pages.clear();
    // Balances the addRef() made in build().
    if (session->lock) ComUsage::release(session->lock);
    session->sheetKind.clear();
    session->pageHandles.reset();
    // Users go before what they use: the hook and shortcut model before the local storage, and
    // that before the storage it reads through.
    session->sheetOwnerHook.reset();
    session->shortcutModel.reset();
    session->localStorage.reset();
    session->storage.reset();
    session->featureAccess.reset();
    session->layoutRepository.reset();
    session->driverInfo.reset();
  } catch (...) {
  }
  // Outside the try block, so the session is deleted even when a step above throws.
  delete session;
}

}  // namespace GuiSession
