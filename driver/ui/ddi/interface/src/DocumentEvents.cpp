/*
 * Keeps a private devmode copy for each device context across the document events. CREATEDCPRE
 * makes a stamped copy and lists it in g_issued, CREATEDCPOST moves it into g_copies under its
 * device context, STARTDOC passes a snapshot to the popup callback, and DELETEDC frees it.
 * g_mapMutex guards both containers; the stamps use an atomic of their own. HandleDocumentEvent
 * returns success whatever happens.
 */
#include "DocumentEvents.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "PrinterHandle.h"
#include "compstui.h"

namespace {

std::mutex g_mapMutex;
// Keyed by the handle's value and owner of the blocks it points to.
std::map<uintptr_t, DrvDevmode_S*> g_copies;
// Blocks made at CREATEDCPRE and handed to GDI, not yet handed back.
std::set<const void*> g_issued;
// Zero means that no stamp has been given out yet, which is why NextDevmodeStamp never returns it.
std::atomic<uint32_t> g_lastStamp{0};

// Both size fields must match exactly, because CopyDevmode reads kDrvDevmodeSize bytes from the
// source.
bool IsDriverSized(const DEVMODEW* devmode) {
  return devmode && devmode->dmSize == sizeof(PublicDevmode_S) &&
         devmode->dmDriverExtra == kDrvDevmodeSize - sizeof(PublicDevmode_S);
}

void CopyDevmode(DEVMODEW* source, void* output) {
  if (!source || !output || !IsDriverSized(source)) return;
  auto* copy = new (std::nothrow) DrvDevmode_S;
  if (!copy) return;
  std::memcpy(copy, source, kDrvDevmodeSize);
  copy->stamp = NextDevmodeStamp();
  {
    std::lock_guard<std::mutex> guard(g_mapMutex);
    g_issued.insert(copy);
  }
  *static_cast<DEVMODEW**>(output) = reinterpret_cast<DEVMODEW*>(copy);
}

void AdoptDevmode(HDC dc, void* input) {
  auto** slot = static_cast<DEVMODEW**>(input);
  if (!dc || !slot || !*slot) return;
  auto* block = reinterpret_cast<DrvDevmode_S*>(*slot);
  std::lock_guard<std::mutex> guard(g_mapMutex);
  // Only a block this module handed out is taken over (and freed).
  if (!g_issued.erase(block)) return;
  *slot = nullptr;
  // For a new handle this inserts a null entry, and deleting null does nothing.
  DrvDevmode_S*& entry = g_copies[reinterpret_cast<uintptr_t>(dc)];
  // A reused handle whose deletion was missed: the new copy replaces the old.
  delete entry;
  entry = block;
}

void DeleteDevmode(HDC dc) {
  std::lock_guard<std::mutex> guard(g_mapMutex);
  auto found = g_copies.find(reinterpret_cast<uintptr_t>(dc));
  if (found == g_copies.end()) return;
  delete found->second;
  g_copies.erase(found);
}

}  // namespace

std::u16string FormatDevmodeStamp(uint32_t stamp) {
  std::u16string text;
  // Digits are put in front, lowest first: 305 grows as "5", "05", "305". Testing at the end makes
  // 0 come out as "0".
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + stamp % 10));
    stamp /= 10;
  } while (stamp != 0);
  return text;
}

uint32_t NextDevmodeStamp() {
  uint32_t last = g_lastStamp.load();
  for (;;) {
    // The unsigned difference tells forward from backward. With last 1000, tick 990 wraps to a
    // huge difference and gives 1001; with last 0xFFFFFFF0, tick 5 is only 21 ahead and is
    // accepted.
    uint32_t next = GetTickCount();
    // Within the same tick (or a tick that went back) count on from the last.
    if (last != 0 && next - last > 0x7FFFFFFFu) next = last + 1;
    if (next == last) next = last + 1;
    if (next == 0) next = 1;
    // If another thread got in first, last is reloaded and the stamp is worked out again.
    if (g_lastStamp.compare_exchange_weak(last, next)) return next;
  }
}

int32_t HandleDocumentEvent(HANDLE printer, HDC dc, int32_t event, ULONG inputSize, void* input, ULONG outputSize,
                            void* output, const StartDocPopup& popup) {
  try {
    switch (event) {
      case DOCUMENTEVENT_CREATEDCPRE:
        if (inputSize != 0 && input && outputSize != 0 && output && !static_cast<DOCEVENT_CREATEDCPRE*>(input)->bIC)
          CopyDevmode(static_cast<DOCEVENT_CREATEDCPRE*>(input)->pdm, output);
        break;
      case DOCUMENTEVENT_CREATEDCPOST:
        AdoptDevmode(dc, input);
        break;
      case DOCUMENTEVENT_STARTDOC: {
        if (!popup) break;
        DrvDevmode_S copy;
        {
          // The copy is taken under the lock so the popup can run without it, even if the device
          // context is deleted meanwhile.
          std::lock_guard<std::mutex> guard(g_mapMutex);
          auto found = g_copies.find(reinterpret_cast<uintptr_t>(dc));
          if (found == g_copies.end() || !found->second) break;
          copy = *found->second;
        }
        std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
        if (!handle) break;
        popup(handle.get(), &copy, FormatDevmodeStamp(copy.stamp));
        break;
      }
      case DOCUMENTEVENT_DELETEDC:
        DeleteDevmode(dc);
        break;
      default:
        break;
    }
  } catch (...) {
  }
  return DOCUMENTEVENT_SUCCESS;
}

size_t DevmodeCopyCount() {
  std::lock_guard<std::mutex> guard(g_mapMutex);
  return g_copies.size();
}

// The lock is released on return, so the pointer holds only until this context's entry is replaced
// or deleted.
const DrvDevmode_S* FindDevmodeCopy(HDC dc) {
  std::lock_guard<std::mutex> guard(g_mapMutex);
  auto found = g_copies.find(reinterpret_cast<uintptr_t>(dc));
  return found == g_copies.end() ? nullptr : found->second;
}

void ReleaseAllDevmodeCopies() {
  std::lock_guard<std::mutex> guard(g_mapMutex);
  for (auto& entry : g_copies) delete entry.second;
  g_copies.clear();
  // Blocks still with GDI stay alive: GDI may read them after we are gone.
  g_issued.clear();
}
