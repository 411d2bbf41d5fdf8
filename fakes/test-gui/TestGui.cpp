// A test stand-in of the user-interface library: CreateProperty hands out
// dummy pages (or, in mode 4, real property-sheet pages that a common
// property sheet can show), AutoConfig can apply or cancel through the
// callback, and every call is recorded. Tests steer it through
// TestGui_Configure and read the record with TestGui_Log.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "MetaDataIF.h"
#include "commctrl.h"
#include "windows.h"

namespace {

typedef void (*ResultCallback)(void* context, int result, LPARAM a, LPARAM b);

int g_pageCount = 3;
int g_initialPage = 0;
int g_mode = 0;  // 0 plain, 1 CreateProperty fails, 2 AutoConfig applies, 3 AutoConfig cancels, 4 real pages
std::string g_log;

struct Session {
  std::vector<uintptr_t> pages;
  MetaDataIF* metaData = nullptr;
  ResultCallback callback = nullptr;
  void* context = nullptr;
};

// The page of mode 4: Apply sets the orientation of the sheet's settings to
// landscape and reports 1; Cancel reports 0.
std::vector<uint8_t> pageTemplate() {
  std::vector<uint8_t> out;
  auto word = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto dword = [&](uint32_t v) {
    word(static_cast<uint16_t>(v));
    word(static_cast<uint16_t>(v >> 16));
  };
  auto text = [&](const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  };
  dword(WS_CHILD | DS_SETFONT | DS_CONTROL);
  dword(0);
  word(0);
  word(0), word(0), word(200), word(120);
  word(0), word(0);
  text(u"Test Settings");
  word(8);
  text(u"MS Shell Dlg");
  return out;
}

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(page, DWLP_USER));
  if (message != WM_NOTIFY || !session || !session->callback) return FALSE;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  if (code == PSN_APPLY) {
    g_log += "apply ";
    if (CapsDBIF* caps = session->metaData ? session->metaData->getCapsDB(0) : nullptr)
      caps->setItemCurrentValue(u"orientation", u"landscape", 0);
    session->callback(session->context, 1, 0, 0);
  } else if (code == PSN_RESET) {
    g_log += "cancel ";
    session->callback(session->context, 0, 0, 0);
  } else {
    return FALSE;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT void TestGui_Configure(int pageCount, int initialPage, int mode) {
  g_pageCount = pageCount;
  g_initialPage = initialPage;
  g_mode = mode;
  g_log.clear();
}

// Copies the record ("create(device=1) autoconfig destroy ...") and answers its length.
DECLSPEC_EXPORT int TestGui_Log(char* buffer, int size) {
  if (buffer && size > 0) {
    const size_t count = std::min(g_log.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, g_log.data(), count);
    buffer[count] = 0;
  }
  return static_cast<int>(g_log.size());
}

DECLSPEC_EXPORT void* CreateProperty(void* metaData, BOOL isDevice, void* printer, void* lock, ResultCallback callback,
                                     void* context, int* pageCount, int* initialPage, void** session) {
  g_log += std::string("create(device=") + (isDevice ? "1" : "0") + (metaData && printer && lock ? "" : ",null") + ") ";
  if (g_mode == 1) {
    if (session) *session = nullptr;
    return nullptr;
  }
  auto* created = new Session;
  created->pages.reserve(static_cast<size_t>(g_pageCount) + 1);  // a valid array even for no pages
  created->metaData = static_cast<MetaDataIF*>(metaData);
  created->callback = callback;
  created->context = context;
  static const std::vector<uint8_t> page = pageTemplate();
  for (int i = 0; i < g_pageCount; ++i) {
    if (g_mode != 4) {
      created->pages.push_back(0x1000 + i);
      continue;
    }
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(page.data());
    psp.pfnDlgProc = pageProc;
    psp.lParam = reinterpret_cast<LPARAM>(created);
    created->pages.push_back(reinterpret_cast<uintptr_t>(CreatePropertySheetPageW(&psp)));
  }
  *pageCount = g_pageCount;
  *initialPage = g_initialPage;
  *session = created;
  return created->pages.data();
}

DECLSPEC_EXPORT void DestroyProperty(void* session) {
  g_log += "destroy ";
  delete static_cast<Session*>(session);
}

DECLSPEC_EXPORT void AutoConfig(void*, void* session, ResultCallback callback, void* context) {
  g_log += session ? "autoconfig " : "autoconfig(null) ";
  if (g_mode == 2) callback(context, 1, 0, 0);
  if (g_mode == 3) callback(context, 0, 0, 0);
}

}  // extern "C"
