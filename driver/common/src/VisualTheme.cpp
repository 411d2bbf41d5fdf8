/*
 * Looks up the activation context, version and theme functions by name at run time, so a missing
 * one becomes a failed result instead of a module that cannot load. The brush, dialog and Explorer
 * calls first check the major version of comctl32.dll and do nothing unless it is above 5. Which
 * version gets loaded can depend on the activation context in force at that moment. Nothing is
 * kept between calls, and failures come back as INVALID_HANDLE_VALUE, null, zero or false.
 */
#include "VisualTheme.h"

#include <algorithm>
#include <stdexcept>

#include "commctrl.h"

namespace {

// A library loaded by name for the length of one call.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char16_t* name) : module_(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module a second time.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  explicit operator bool() const { return module_ != nullptr; }
  // The pointer may be called only while this object lives, as the destructor can unload the code
  // behind it.
  template <class F>
  F find(const char* name) const {
    return module_ ? reinterpret_cast<F>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};

typedef HANDLE(WINAPI* CreateActCtxFn)(PCACTCTXW);
typedef void(WINAPI* ReleaseActCtxFn)(HANDLE);
typedef HRESULT(WINAPI* DllGetVersionFn)(DLLVERSIONINFO*);
typedef BOOL(WINAPI* IsThemeActiveFn)();
typedef HTHEME(WINAPI* OpenThemeDataFn)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* CloseThemeDataFn)(HTHEME);
typedef HRESULT(WINAPI* DrawThemeBackgroundFn)(HTHEME, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* GetThemePartSizeFn)(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE*);
typedef HRESULT(WINAPI* EnableThemeDialogTextureFn)(HWND, DWORD);
typedef HRESULT(WINAPI* SetWindowThemeFn)(HWND, LPCWSTR, LPCWSTR);

constexpr const char16_t* kKernel = u"KERNEL32.DLL";
constexpr const char16_t* kUxTheme = u"UxTheme.DLL";

// An unknown version is reported as 0 and so counts as unthemed.
bool themed() { return GetComctl32MajorVersion() > 5; }

}  // namespace

HANDLE CreateActivationContext(const std::u16string& moduleFile) {
  try {
    LoadedLibrary kernel(kKernel);
    if (!kernel) throw std::runtime_error("LoadLibrary() is failed.");
    auto create = kernel.find<CreateActCtxFn>("CreateActCtxW");
    if (!create) return INVALID_HANDLE_VALUE;
    ACTCTXW context{};
    context.cbSize = sizeof context;
    // Without this flag lpResourceName would be ignored.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = moduleFile.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(2);
    return create(&context);
  } catch (...) {
    return INVALID_HANDLE_VALUE;
  }
}

bool ReleaseActivationContext(HANDLE context) {
  try {
    LoadedLibrary kernel(kKernel);
    if (!kernel) throw std::runtime_error("LoadLibrary() is failed.");
    auto release = kernel.find<ReleaseActCtxFn>("ReleaseActCtx");
    if (!release) return false;
    // The value CreateActivationContext returns on failure is accepted here, so a caller can pass
    // its result on unchecked and still get true.
    if (context != INVALID_HANDLE_VALUE) release(context);
    return true;
  } catch (...) {
    return false;
  }
}

uint32_t GetComctl32MajorVersion() {
  LoadedLibrary comctl(u"comctl32.dll");
  auto getVersion = comctl.find<DllGetVersionFn>("DllGetVersion");
  if (!getVersion) return 0;
  DLLVERSIONINFO info{};
  // DllGetVersion reads the size to learn which structure it was given, so it must be set before
  // the call.
  info.cbSize = sizeof info;
  return getVersion(&info) == S_OK ? info.dwMajorVersion : 0;
}

// Paints the tab body into a bitmap and turns that into a pattern brush for the page. The caller
// owns the brush and must release it with DeleteObject; null means no themed background.
HBRUSH CreateTabBackgroundBrush(HWND tabControl, HWND page) {
  try {
    if (!themed()) return nullptr;
    LoadedLibrary ux(kUxTheme);
    auto isActive = ux.find<IsThemeActiveFn>("IsThemeActive");
    auto open = ux.find<OpenThemeDataFn>("OpenThemeData");
    auto close = ux.find<CloseThemeDataFn>("CloseThemeData");
    auto draw = ux.find<DrawThemeBackgroundFn>("DrawThemeBackground");
    auto partSize = ux.find<GetThemePartSizeFn>("GetThemePartSize");
    // Checked before any theme or device context is opened, so leaving here has nothing to
    // release.
    if (!isActive || !open || !close || !draw || !partSize) throw std::runtime_error("Cannot Load UxTheme.DLL");
    if (!isActive()) return nullptr;
    HTHEME theme = open(page, u"Tab");
    HDC pageDc = GetDC(page);
    HDC memory = CreateCompatibleDC(pageDc);
    RECT client{};
    GetClientRect(page, &client);
    SIZE size{};
    partSize(theme, memory, TABP_BODY, 0, nullptr, TS_TRUE, &size);
    int width = std::min<int>(size.cx, client.right - client.left);
    int height = std::min<int>(size.cy, client.bottom - client.top);
    RECT display{};
    GetClientRect(tabControl, &display);
    SendMessageW(tabControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // The rectangle is passed as two points, turning the tab's display area into page coordinates.
    MapWindowPoints(tabControl, page, reinterpret_cast<POINT*>(&display), 2);
    RECT drawing{};
    // The remainder keeps the sign of the dividend. With a part 300 wide and display.left at -310
    // it is -10, so the part is drawn from -10 to 290 and the bitmap is at most 290 wide. The
    // pattern then continues the tab's own instead of restarting at the page edge; a positive
    // remainder is taken as 0.
    const int leftRemainder = size.cx ? display.left % size.cx : 0;
    const int topRemainder = size.cy ? display.top % size.cy : 0;
    drawing.left = leftRemainder < 0 ? leftRemainder : 0;
    drawing.top = topRemainder < 0 ? topRemainder : 0;
    drawing.right = size.cx + drawing.left;
    drawing.bottom = size.cy + drawing.top;
    width = std::min<int>(width, drawing.right);
    height = std::min<int>(height, drawing.bottom);
    HBRUSH brush = nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(pageDc, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (draw(theme, memory, TABP_BODY, 0, &drawing, nullptr) == S_OK) brush = CreatePatternBrush(bitmap);
    if (theme) close(theme);
    // A bitmap cannot be deleted while it is selected into a device context, so the earlier one
    // goes back first. The brush keeps its own copy of the pattern.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(page, pageDc);
    return brush;
  } catch (...) {
    return nullptr;
  }
}

bool EnableDialogTheme(HWND window) {
  try {
    if (!themed()) return false;
    LoadedLibrary ux(kUxTheme);
    auto enable = ux.find<EnableThemeDialogTextureFn>("EnableThemeDialogTexture");
    if (!enable) throw std::runtime_error("Cannot Load UxTheme.DLL");
    return enable(window, ETDT_ENABLETAB) == S_OK;
  } catch (...) {
    return false;
  }
}

bool SetExplorerTheme(HWND window) {
  try {
    if (!themed()) return false;
    LoadedLibrary ux(kUxTheme);
    auto set = ux.find<SetWindowThemeFn>("SetWindowTheme");
    if (!set) throw std::runtime_error("Cannot Load UxTheme.DLL");
    // Only S_OK counts as success; the null last argument leaves the class list alone.
    return set(window, u"explorer", nullptr) == S_OK;
  } catch (...) {
    return false;
  }
}
