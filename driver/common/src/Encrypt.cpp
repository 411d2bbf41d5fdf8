/*
 * Runs job code data through an external library whose path comes from the module configuration.
 * The library is loaded at the first translation that needs it and its interface is kept until
 * release. The translateA to translateE methods prepare their input and meet in translate, which
 * creates a translator, hands over extra information where the mode has some, asks for the size,
 * fetches the data and disposes of the translator. Failures reach the caller as false or an empty
 * result, not as exceptions.
 */
#include "Encrypt.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ModuleConfig.h"
#include "StringUtil.h"

namespace {

// The configuration may replace the built-in table of translate D and E:
// key JobCode_TranslationTable in common_scope, 30 hexadecimal digits.
constexpr const WCHAR* kTableKey = u"JobCode_TranslationTable";
constexpr const WCHAR* kScope = u"common_scope";

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// Returns -1 for a character that is not a hexadecimal digit, which readTable uses to refuse the
// whole table.
int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Overwrites key material so it does not linger on the stack.
void wipe(void* data, size_t size) {
  // The volatile pointer keeps the compiler from dropping these writes as useless when the buffer
  // is not read again.
  volatile BYTE* p = static_cast<volatile BYTE*>(data);
  while (size--) *p++ = 0;
}

}  // namespace

// Does not touch the library yet, so a non-null result does not mean that translation will work.
std::unique_ptr<Encrypt> Encrypt::create(HMODULE module) {
  try {
    return std::unique_ptr<Encrypt>(new (std::nothrow) Encrypt(module));
  } catch (...) {
    return nullptr;
  }
}

Encrypt::~Encrypt() { release(); }

void Encrypt::defaultTable(BYTE table[jobcode::kTableLength]) {
  // Assembled piece by piece at every use; never held in static data.
  BYTE index = 0;
  table[index++] = 0x3A;
  table[index++] = 0x91;
  table[index++] = 0x5C;
  table[index++] = 0x07;
  table[index++] = 0xE4;
  table[index++] = 0x28;
  table[index++] = 0xB6;
  table[index++] = 0x4F;
  table[index++] = 0x13;
  table[index++] = 0xD9;
  table[index++] = 0x72;
  table[index++] = 0xA0;
  table[index++] = 0x6E;
  table[index++] = 0xC5;
  table[index++] = 0x8B;
}

// Fills table from the configuration, or with the built-in bytes when nothing is configured. On
// false the table has been wiped and must not be used.
bool Encrypt::readTable(BYTE table[jobcode::kTableLength]) const {
  std::u16string text = GetModuleConfigString(module_, kTableKey, kScope);
  if (text.empty()) {
    defaultTable(table);
    return true;
  }
  // A configured table that is not exactly 15 bytes of hex is refused rather
  // than replaced by the default: data stored with it could not be read back.
  bool ok = text.size() == 2 * jobcode::kTableLength;
  for (size_t i = 0; ok && i < jobcode::kTableLength; ++i) {
    // Two characters make one byte, high digit first: "1b" gives 1 << 4 | 11 = 27.
    int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0)
      ok = false;
    else
      table[i] = static_cast<BYTE>(high << 4 | low);
  }
  // The text is known to be non-empty here, so text[0] exists. It holds the table in readable form
  // and is wiped whether or not it parsed.
  wipe(&text[0], text.size() * sizeof(char16_t));
  if (!ok) wipe(table, jobcode::kTableLength);
  return ok;
}

// Goes from path to library to the two entry points to the interface, as each step needs the one
// before. loaded_ is set last, so a failed attempt is tried afresh at the next call.
bool Encrypt::load() {
  if (loaded_) return true;
  try {
    std::u16string path = GetModuleConfigPath(module_, u"JobCode_DllName", kScope);
    if (path.empty()) fail("Can't get JobCodeDLL file name.");
    dll_ = std::shared_ptr<DllFile>(DllFile::create(path));
    if (!dll_) fail("Can't load JobCodeDLL.");
    getInterface_ = dll_->function<JCGetInterfaceFn>("JCGetInterface");
    disposeInterface_ = dll_->function<JCDisposeInterfaceFn>("JCDisposeInterface");
    if (!getInterface_ || !disposeInterface_) fail("Can't get FunctionAddress.");
    JobCodeInterface* iface = nullptr;
    if (getInterface_(jobcode::kInterfaceVersion, &iface) != 0 || !iface) fail("JCGetInterface() failed.");
    iface_ = iface;
    loaded_ = true;
    return true;
  } catch (...) {
    return false;
  }
}

// Disposes of the interface while dll_ still keeps the library mapped; dll_ itself is not cleared
// here. With loaded_ false, a later translation loads everything again.
void Encrypt::release() {
  if (iface_ && disposeInterface_) disposeInterface_(iface_);
  iface_ = nullptr;
  getInterface_ = nullptr;
  disposeInterface_ = nullptr;
  loaded_ = false;
}

bool Encrypt::translate(Mode mode, const void* source, uint32_t sourceLength, const void* info, uint32_t infoLength,
                        std::vector<BYTE>& output) {
  // Both arrays are indexed by the numeric value of Mode, so their order must follow the
  // enumeration from A to E. The two zeros stand for A and B, whose callers pass no information.
  static const uint32_t kinds[] = {jobcode::kKindA, jobcode::kKindB, jobcode::kKindC, jobcode::kKindD, jobcode::kKindE};
  static const uint32_t infoIds[] = {0, 0, jobcode::kInfoStrings, jobcode::kInfoTable, jobcode::kInfoTable};
  const size_t index = static_cast<size_t>(mode);
  void* translator = nullptr;
  // Tells the handler below whether there is a translator to dispose of, since an exception may
  // come before one exists.
  bool created = false;
  try {
    if (!load()) return false;
    if (iface_->JCCreateTranslator(kinds[index], &translator) != 0) fail("JCCreateTranslator() failed.");
    created = true;
    if (info && iface_->JCSetTranslationInfo(translator, infoIds[index], info, infoLength) != 0)
      fail("JCSetTranslationInfo() failed.");
    // The first call passes no buffer and only asks for the size. Its status counts as an error in
    // mode A alone; the other modes go by the size. A size of 0 makes the result false.
    uint32_t first = 0;
    int32_t status = iface_->JCTranslateData(translator, source, sourceLength, nullptr, 0, &first);
    if (mode == Mode::A && status != 0) fail("JCTranslateData() failed(1st).");
    bool ok = false;
    if (first != 0) {
      output.assign(first, 0);
      uint32_t second = 0;
      status = iface_->JCTranslateData(translator, source, sourceLength, output.data(), first, &second);
      if (status == 0) {
        if (mode == Mode::A) {
          output.resize(first);
          // Mode A keeps the size of the first call and adds a zero byte: a size of 10 gives 11
          // bytes. The other modes trim to the length the second call reported.
          output.push_back(0);
        } else {
          // A library reporting more than it was given room for is not believed.
          output.resize(std::min(second, first));
        }
        ok = true;
      } else if (mode == Mode::A) {
        output.clear();
        fail("JCTranslateData() failed(2nd).");
      }
    }
    iface_->JCDisposeTranslator(translator);
    return ok;
  } catch (...) {
    if (created && iface_) iface_->JCDisposeTranslator(translator);
    if (mode == Mode::A) output.clear();
    return false;
  }
}

// An empty source succeeds without loading the library and leaves output as it was.
bool Encrypt::translateA(const std::vector<BYTE>& source, std::vector<BYTE>& output) {
  if (source.empty()) return true;
  return translate(Mode::A, source.data(), static_cast<uint32_t>(source.size()), nullptr, 0, output);
}

bool Encrypt::translateB(const std::string& source, std::vector<BYTE>& output) {
  return translate(Mode::B, source.data(), static_cast<uint32_t>(source.size()), nullptr, 0, output);
}

// The limit of 128 counts UTF-16 units, without the terminator, for the user name and the key
// separately.
bool Encrypt::translateC(const std::u16string& userName, const std::string& source, const std::u16string& key,
                         std::vector<BYTE>& output) {
  if (userName.size() > 128 || key.size() > 128) return false;
  try {
    // Zero-terminated copies that live for the call only.
    std::u16string user = userName, driverKey = key;
    // The library receives this array of two pointers, user name first. The size check below holds
    // for 64-bit builds only.
    const char16_t* pointers[2] = {user.c_str(), driverKey.c_str()};
    static_assert(sizeof(pointers) == 16, "two pointers");
    bool ok =
        translate(Mode::C, source.data(), static_cast<uint32_t>(source.size()), pointers, sizeof(pointers), output);
    if (!user.empty()) wipe(&user[0], user.size() * sizeof(char16_t));
    if (!driverKey.empty()) wipe(&driverKey[0], driverKey.size() * sizeof(char16_t));
    return ok;
  } catch (...) {
    return false;
  }
}

// Shared by D and E, which use the same table and differ in the mode. An empty result stands for
// an empty source as well as for a failure.
std::vector<BYTE> Encrypt::translateTable(Mode mode, const std::vector<BYTE>& source) {
  std::vector<BYTE> output;
  if (source.empty()) return output;
  try {
    if (!load()) return {};
    BYTE table[jobcode::kTableLength];
    if (!readTable(table)) return {};
    bool ok =
        translate(mode, source.data(), static_cast<uint32_t>(source.size()), table, jobcode::kTableLength, output);
    // The table is wiped as soon as the library has used it, before the outcome is looked at.
    wipe(table, sizeof(table));
    if (!ok) output.clear();
    return output;
  } catch (...) {
    return {};
  }
}

std::vector<BYTE> Encrypt::translateD(const std::vector<BYTE>& source) { return translateTable(Mode::D, source); }

std::vector<BYTE> Encrypt::translateE(const std::vector<BYTE>& source) { return translateTable(Mode::E, source); }

void Encrypt::translateE(std::u16string& output, const std::vector<BYTE>& source) {
  output.clear();
  try {
    output = textOf(translateE(source));
  } catch (...) {
    output.clear();
  }
}

// Joins byte pairs into UTF-16 units, low byte first, up to the first zero unit: 0x34, 0x12 gives
// 0x1234. An odd last byte is ignored.
std::u16string Encrypt::textOf(const std::vector<BYTE>& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}
