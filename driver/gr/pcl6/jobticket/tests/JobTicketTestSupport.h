// The job ticket module as the graphics module uses it, and the host objects
// it lends for each command.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeDriverFolder.h"
#include "JobHostObjects.h"
#include "JobTicketApi.h"
#include "ZipFixture.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace jobtest {

// Each table is indexed by unit row, then width and height. In the entries below, area plus twice
// the offset gives the size in both rows: for a4, 202 + 2 * 4 = 210 and 4770 + 2 * 95 = 4960.
struct Paper {
  int32_t size[2][2];  // unit 0, unit 2
  int32_t area[2][2];
  int32_t offset[2][2];
  const char16_t* command;
};

class FakePaperDB : public JobPaperDB {
 public:
  FakePaperDB() {
    papers[u"a4"] = {{{210, 297}, {4960, 7016}}, {{202, 289}, {4770, 6826}}, {{4, 4}, {95, 95}}, u"A4"};
    papers[u"letter"] = {{{216, 279}, {5100, 6600}}, {{208, 271}, {4910, 6410}}, {{4, 4}, {95, 95}}, u"LETTER"};
  }
  bool getPaperSize(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return lookup(values, paper, unit, &Paper::size);
  }
  bool getPrintableArea(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return lookup(values, paper, unit, &Paper::area);
  }
  bool getPrintOffset(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return lookup(values, paper, unit, &Paper::offset);
  }
  // Null for an unknown paper. Names match by exact case, so "a4" is found and "A4" is not,
  // although "A4" is its command.
  const WCHAR* getPaperJobCommand(const WCHAR* paper) override {
    auto found = papers.find(paper);
    return found == papers.end() ? nullptr : found->second.command;
  }
  std::map<std::u16string, Paper> papers;

 private:
  // The member pointer picks the table, so the three getters share one search. Unit 2 reads the
  // second row and any other unit the first. An unknown paper returns false and leaves values
  // untouched.
  bool lookup(int32_t values[2], const WCHAR* paper, int32_t unit, int32_t (Paper::*table)[2][2]) {
    auto found = papers.find(paper);
    if (found == papers.end()) return false;
    const int32_t(&pair)[2] = (found->second.*table)[unit == 2 ? 1 : 0];
    values[0] = pair[0];
    values[1] = pair[1];
    return true;
  }
};

class FakeMediaTypeDB : public JobMediaTypeDB {
 public:
  const WCHAR* getMediaTypeJobCommand(const WCHAR* mediaType) override {
    std::u16string name = mediaType;
    if (name == u"plain") return u"PLAIN";
    if (name == u"thick1") return u"THICK1";
    if (name == u"transparency") return u"OHP";
    return nullptr;
  }
};

class FakeTrackId : public TrackIDProvider {
 public:
  // Only the pointer is kept, so the string must outlive this object.
  explicit FakeTrackId(const char* id) : id_(id) {}
  const char* getTrackID() override {
    if (throws) throw std::runtime_error("track id");
    return id_;
  }
  // Set to true to make getTrackID throw instead of returning the id.
  bool throws = false;

 private:
  const char* id_;
};

// The reversible codings of the fake job-code library.
inline std::string codeA(const std::string& bytes) {
  std::string out;
  // XOR with a fixed byte undoes itself: 0x41 becomes 0x1B, and a second pass gives 0x41 again.
  for (char c : bytes) out.push_back(static_cast<char>(c ^ 0x5A));
  return out;
}
inline std::string codeB(const std::string& bytes) { return std::string(bytes.rbegin(), bytes.rend()); }
// XORs the bytes with user followed by key, low byte of each unit first, repeated as needed; the
// same call decodes. With user "A" and key "B" the pad is 41 00 42 00, so 31 32 33 becomes 70 32
// 71.
inline std::string codeC(const std::u16string& user, const std::string& bytes, const std::u16string& key) {
  std::string info;
  for (char16_t c : user + key) {
    info.push_back(static_cast<char>(c & 0xFF));
    info.push_back(static_cast<char>(c >> 8));
  }
  std::string out;
  // An empty pad copies the bytes unchanged, which also avoids a remainder by zero.
  for (size_t i = 0; i < bytes.size(); ++i) out.push_back(info.empty() ? bytes[i] : bytes[i] ^ info[i % info.size()]);
  return out;
}

// The module loaded by full path, its four exports looked up by name.
class JobTicketModule {
 public:
  explicit JobTicketModule(const std::string& path) {
    // The altered search path makes Windows look for the module's own dependencies in its folder
    // first; it needs a full path.
    module_ = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); };
    initialize = reinterpret_cast<TJT_initializeFn>(find("TJT_initialize"));
    finalize = reinterpret_cast<TJT_finalizeFn>(find("TJT_finalize"));
    createCommand = reinterpret_cast<TJT_createCommandFn>(find("TJT_createCommand"));
    releaseCommand = reinterpret_cast<TJT_releaseCommandFn>(find("TJT_releaseCommand"));
  }
  // Unloading leaves the four function pointers dangling, and finalize is not called here, so
  // callers do that beforehand.
  ~JobTicketModule() {
    if (module_) FreeLibrary(module_);
  }
  // The constructor reports no failure, so check this before calling through the pointers; one
  // missing export is enough to make it false.
  bool loaded() const { return module_ && initialize && finalize && createCommand && releaseCommand; }
  HMODULE handle() const { return module_; }

  TJT_initializeFn initialize = nullptr;
  TJT_finalizeFn finalize = nullptr;
  TJT_createCommandFn createCommand = nullptr;
  TJT_releaseCommandFn releaseCommand = nullptr;

 private:
  HMODULE module_ = nullptr;
};

// One command of one event: what came back, copied, and released at once.
struct Command {
  bool returned = false;
  int32_t length = 0;
  std::string text;
};

}  // namespace jobtest
