// A test stand-in of the user-interface library: CreateProperty hands out
// dummy pages, AutoConfig can apply or cancel through the callback, and
// every call is recorded. Tests steer it through TestGui_Configure and read
// the record with TestGui_Log.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace {

typedef void (*ResultCallback)(void* context, int result, LPARAM a, LPARAM b);

struct Session {
    std::vector<uintptr_t> pages;
};

int g_pageCount = 3;
int g_initialPage = 0;
int g_mode = 0;  // 0 plain, 1 CreateProperty fails, 2 AutoConfig applies, 3 AutoConfig cancels
std::string g_log;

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

DECLSPEC_EXPORT void* CreateProperty(void* metaData, BOOL isDevice, void* printer, void* lock, ResultCallback,
                                     void*, int* pageCount, int* initialPage, void** session) {
    g_log += std::string("create(device=") + (isDevice ? "1" : "0") + (metaData && printer && lock ? "" : ",null") + ") ";
    if (g_mode == 1) {
        if (session) *session = nullptr;
        return nullptr;
    }
    auto* created = new Session;
    created->pages.reserve(static_cast<size_t>(g_pageCount) + 1);  // a valid array even for no pages
    for (int i = 0; i < g_pageCount; ++i) created->pages.push_back(0x1000 + i);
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
