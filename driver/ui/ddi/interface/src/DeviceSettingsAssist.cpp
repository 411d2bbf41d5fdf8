/*
 * Obtains a printer's device settings from its server through helper libraries in the system
 * folder and stores them in the printer's registry data. SyncDeviceSettings tries BidiAssistClient
 * first and IOAssistClient second; StoreDeviceSettings writes the bytes only after
 * IsValidDeviceSettings has decoded and parsed them. Each client must have loaded successfully
 * before it is run, because run calls the resolved function pointers without testing them. The two
 * Apply functions serve initialization and a new connection, and they report no failure to their
 * callers.
 */
#include "DeviceSettingsAssist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "AssistApi.h"
#include "DeviceSettingsMirror.h"
#include "DllFile.h"
#include "Encrypt.h"
#include "JsonHelper.h"
#include "ModuleConfig.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "StringUtil.h"
#include "UserIdentity.h"

namespace {

const char16_t kBaseKey[] = u"PrinterDriverData";
const char16_t kUiScope[] = u"ui_scope";
const char16_t kDeviceSettings[] = u"Device_Settings";
// The narrow form of kBaseKey and kUiScope joined by a backslash, for the library calls that take
// ANSI names; keep it in step with those two.
const char kServerKey[] = "PrinterDriverData\\ui_scope";
const char kServerValue[] = "device_settings";

// The system folder, a backslash and the library named by the key; empty
// when the key is missing (the load then fails).
std::u16string AssistPath(HMODULE module, const char16_t* key) {
  const std::u16string name = GetModuleConfigString(module, key, kUiScope);
  if (name.empty()) return {};
  return GetSystemFolder() + u"\\" + name;
}

bool StoreDeviceSettings(CriticalSection* lock, PrinterHandle* printer, Encrypt* encrypt,
                         const std::vector<uint8_t>& bytes) {
  // The decoded form is used for checking only. What is written is the encoded bytes exactly as
  // they arrived.
  if (!IsValidDeviceSettings(bytes, encrypt)) return false;
  RegistoryAccess registry(printer, lock, kBaseKey);
  return registry.setPrinterDataBinary(kDeviceSettings, bytes, kUiScope);
}

// One exchange with the bidirectional-assist library; the token it hands out
// always goes back through TMImpersonatePrinterClient, an open connection is
// closed first.
class BidiAssistClient {
 public:
  BidiAssistClient(PrinterHandle* printer, DWORD event, std::u16string path)
      : m_printer(printer), m_event(event), m_path(std::move(path)) {}

  // Collects everything run depends on. If a single function is missing the library is dropped and
  // load fails, so run never meets a partly resolved set.
  bool load() {
    m_handle = m_printer ? m_printer->get() : nullptr;
    m_printerName = m_printer ? m_printer->getPrinterName() : std::u16string();
    if (!m_handle || m_printerName.empty() || m_path.empty()) return false;
    m_library = DllFile::create(m_path);
    if (!m_library) return false;
    m_revert = m_library->function<TMRevertToPrinterSelfFn>("TMRevertToPrinterSelf");
    m_serverType = m_library->function<TMGetServerTypeFn>("TMGetServerType");
    m_connect = m_library->function<TMPrintConfigConnectExFn>("TMPrintConfigConnectEx");
    m_osType = m_library->function<TMClientOSTypeFn>("TMClientOSType");
    m_clear = m_library->function<TMSaveInformationClearFn>("TMSaveInformationClear");
    m_getData = m_library->function<TMGetPrinterDataFn>("TMGetPrinterData");
    m_getSize = m_library->function<TMGetPrinterDataSizeFn>("TMGetPrinterDataSize");
    m_disconnect = m_library->function<TMPrintConfigDisConnectFn>("TMPrintConfigDisConnect");
    m_impersonate = m_library->function<TMImpersonatePrinterClientFn>("TMImpersonatePrinterClient");
    // One combined test guards all the pointers; a function added to the exchange belongs here
    // too.
    if (!m_revert || !m_serverType || !m_connect || !m_osType || !m_clear || !m_getData || !m_getSize ||
        !m_disconnect || !m_impersonate) {
      m_library.reset();
      return false;
    }
    return true;
  }

  // The server's bytes (held only when the whole exchange succeeded).
  bool run(std::vector<uint8_t>& settings) {
    // The token from this call has to be handed back through m_impersonate. On success exchange
    // has already done so and closed the connection, which leaves only the failure case to tidy up
    // here.
    m_token = m_revert(m_event);
    if (!m_token) return false;
    if (!exchange(settings)) {
      // The connection is null when exchange failed before or during the connect step; the token
      // still has to go back then.
      if (m_connection) m_disconnect(m_connection, 0, m_type);
      m_connection = nullptr;
      m_impersonate(m_token, m_event);
      m_token = nullptr;
      settings.clear();
      return false;
    }
    return true;
  }

 private:
  // Runs the conversation in a fixed order: server type, connection, platform check, clearing
  // where needed, size, data. A return of false leaves m_connection and m_token as they stand,
  // because run uses them to undo what was reached.
  bool exchange(std::vector<uint8_t>& settings) {
    std::memset(m_serverName, 0, sizeof m_serverName);
    std::memset(m_second, 0, sizeof m_second);
    // Fills two name buffers with different uses: m_second goes into the connect call,
    // m_serverName into the data calls.
    const DWORD type =
        m_serverType(m_printerName.c_str(), kAssistNameLength, kAssistNameLength, m_serverName, m_second);
    // Compared at full width before it is narrowed to a BYTE, so a larger value cannot pass by its
    // low byte alone.
    if (type != kAssistServerType17 && type != kAssistServerType18) return false;
    m_type = static_cast<BYTE>(type);

    HANDLE connection = nullptr;
    if (m_connect(m_type, &connection, nullptr, m_second, &m_output) != 0) return false;
    // Recorded only after the connect call succeeded, so that run does not disconnect something
    // that was never opened.
    m_connection = connection;

    OSVERSIONINFOW version;
    std::memset(&version, 0, sizeof version);
    // The structure must carry its own size before the call, as is usual for OSVERSIONINFOW.
    version.dwOSVersionInfoSize = sizeof version;
    if (m_osType(m_connection, m_type, &version) != 0 || version.dwPlatformId != 2) return false;

    // A new connection is accepted for one server type only, and the saved information is cleared
    // before the settings are read.
    if (m_event == kAssistAddConnection) {
      if (m_type != kAssistServerType17) return false;
      if (m_clear(m_printerName.c_str(), kAssistServerType17) != 0) return false;
    }

    // A character can take more than one byte in ANSI, so the wide name is shortened by its ANSI
    // length, leaving room for the terminating zero.
    std::u16string serverName = WideFromBuffer(m_serverName, kAssistNameLength);
    TruncateToAnsiLength(serverName, kAssistNameLength - 1);
    const std::string ansiName = WideToAnsi(serverName);
    DWORD size = 0;
    // Asks for the size first and then for the data with a buffer of that size; a size of zero
    // counts as failure.
    if (m_getSize(m_connection, m_type, ansiName.c_str(), kServerKey, kServerValue, &size) != 0 || size == 0)
      return false;
    // The size comes from outside: nothing larger than device settings can be is allocated.
    if (size > kMaxServerDeviceSettings) return false;
    std::vector<uint8_t> buffer(size);
    if (m_getData(m_connection, m_type, ansiName.c_str(), kServerKey, kServerValue, size, buffer.data()) != 0)
      return false;
    // Swapped in only after the read succeeded, so a failed read puts nothing in the caller's
    // vector.
    settings.swap(buffer);

    // Clearing both members after their release marks them as given back.
    m_disconnect(m_connection, 0, m_type);
    m_connection = nullptr;
    m_impersonate(m_token, m_event);
    m_token = nullptr;
    return true;
  }

  // Borrowed from the caller, who must keep it alive while the client is in use.
  PrinterHandle* m_printer;
  HANDLE m_handle = nullptr;
  DWORD m_event;
  std::u16string m_path;
  std::u16string m_printerName;
  std::unique_ptr<DllFile> m_library;
  TMRevertToPrinterSelfFn m_revert = nullptr;
  TMGetServerTypeFn m_serverType = nullptr;
  TMPrintConfigConnectExFn m_connect = nullptr;
  TMClientOSTypeFn m_osType = nullptr;
  TMSaveInformationClearFn m_clear = nullptr;
  TMGetPrinterDataFn m_getData = nullptr;
  TMGetPrinterDataSizeFn m_getSize = nullptr;
  TMPrintConfigDisConnectFn m_disconnect = nullptr;
  TMImpersonatePrinterClientFn m_impersonate = nullptr;
  HANDLE m_token = nullptr;
  HANDLE m_connection = nullptr;
  DWORD m_output = 0;
  BYTE m_type = 0;
  char16_t m_serverName[kAssistNameLength];
  char16_t m_second[kAssistNameLength];
};

// One call of the IO-assist library, which places the server's settings in
// the printer data PrinterData.
class IOAssistClient {
 public:
  IOAssistClient(CriticalSection* lock, PrinterHandle* printer, DWORD event, std::u16string path)
      : m_notConnection(event != kAssistAddConnection ? 1u : 0u),
        m_path(std::move(path)),
        m_lock(lock),
        m_printer(printer) {}

  bool load() {
    m_printerName = m_printer ? m_printer->getPrinterName() : std::u16string();
    if (m_printerName.empty() || m_path.empty()) return false;
    m_library = DllFile::create(m_path);
    if (!m_library) return false;
    m_config = m_library->function<TeskaMetaSetPrinterConfigFn>("TeskaMetaSetPrinterConfig");
    m_config2 = m_library->function<TeskaMetaSetPrinterConfig2Fn>("TeskaMetaSetPrinterConfig2");
    if (!m_config || !m_config2) {
      m_library.reset();
      return false;
    }
    return true;
  }

  // The library call returns just a status; the settings themselves are read back from the
  // registry value PrinterData. An empty value counts as failure even if the call succeeded.
  bool run(std::vector<uint8_t>& settings) {
    // The stored flag is inverted here: a new connection has m_notConnection 0 and passes 1, any
    // other event has 1 and passes 0.
    const DWORD result = m_config2(m_printerName.c_str(), m_one, m_notConnection ? 0 : 1);
    if (!IsAssistConfigSuccess(result)) return false;
    RegistoryAccess registry(m_printer, m_lock, kBaseKey);
    return registry.getBinary(u"PrinterData", settings, u"") && !settings.empty();
  }

 private:
  DWORD m_one = 1;
  DWORD m_notConnection;
  std::u16string m_path;
  std::u16string m_printerName;
  CriticalSection* m_lock;
  PrinterHandle* m_printer;
  std::unique_ptr<DllFile> m_library;
  TeskaMetaSetPrinterConfigFn m_config = nullptr;
  TeskaMetaSetPrinterConfig2Fn m_config2 = nullptr;
};

}  // namespace

// Undoes the storage layers one by one: decode, length prefix, decompression, JSON. The text must
// be an object whose members are all strings; an object without members passes. Exceptions count
// as invalid.
bool IsValidDeviceSettings(const std::vector<uint8_t>& stored, Encrypt* encrypt) {
  try {
    if (stored.empty() || stored.size() > kMaxServerDeviceSettings || !encrypt) return false;
    const std::vector<uint8_t> packed = encrypt->translateE(stored);
    // Four bytes are the length prefix alone, with nothing left to unpack.
    if (packed.size() <= 4) return false;
    // The prefix is little-endian: the bytes 2C 01 00 00 give 0x2C + 0x100 = 300. Casting each
    // byte to uint32_t keeps the shift by 24 out of the sign bit.
    const uint32_t length =
        uint32_t(packed[0]) | uint32_t(packed[1]) << 8 | uint32_t(packed[2]) << 16 | uint32_t(packed[3]) << 24;
    // The prefix comes from the data itself, so it is bounded before anything is unpacked by it.
    if (length == 0 || length > kMaxDeviceSettingsText) return false;
    std::vector<uint8_t> text;
    if (!DecompressVectorWithLengthPrefix(packed, &text) || text.size() != length) return false;
    // A stream that ends early leaves zeros behind its text.
    if (std::find(text.begin(), text.end(), uint8_t(0)) != text.end()) return false;
    Json::Value root;
    std::string errors;
    if (!JsonParseText(std::string(text.begin(), text.end()), root, errors) || !root.isObject()) return false;
    for (const std::string& name : root.getMemberNames())
      if (!root[name].isString()) return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool SyncDeviceSettings(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt, DWORD event) {
  try {
    bool result = false;
    {
      // The block ends this client's life, and with it its library object, before the second
      // library is loaded. The fallback also runs when bytes did arrive but were rejected or could
      // not be stored.
      BidiAssistClient bidi(printer, event, AssistPath(module, u"BidiAssist_DllName"));
      std::vector<uint8_t> settings;
      if (bidi.load()) result = bidi.run(settings) && StoreDeviceSettings(lock, printer, encrypt, settings);
    }
    if (result) return true;
    IOAssistClient io(lock, printer, event, AssistPath(module, u"IOAssist_DllName"));
    std::vector<uint8_t> settings;
    if (io.load()) result = io.run(settings) && StoreDeviceSettings(lock, printer, encrypt, settings);
    return result;
  } catch (...) {
    return false;
  }
}

bool WriteMetaDriverName(CriticalSection* lock, PrinterHandle* printer) {
  try {
    const std::u16string driver = printer ? printer->getDriverName() : std::u16string();
    if (driver.empty()) return false;
    const std::string ansi = WideToAnsi(driver);
    if (ansi.empty()) return false;
    RegistoryAccess registry(printer, lock, kBaseKey);
    // Stores the bytes of the name without a terminating zero, so a reader has to go by the
    // value's length.
    return registry.setBinaryData(u"Meta Printer Driver Name", reinterpret_cast<const uint8_t*>(ansi.data()),
                                  static_cast<DWORD>(ansi.size()), u"");
  } catch (...) {
    return false;
  }
}

void ApplyDeviceSettingsAtInitialize(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt) {
  try {
    WriteMetaDriverName(lock, printer);
    SyncDeviceSettings(lock, printer, module, encrypt, kAssistInitialize);
    // Comes last so that it copies what the synchronization has just stored. It runs after a
    // failed synchronization too and then copies the settings already there, if any.
    MirrorDeviceSettings(lock, printer);
  } catch (...) {
  }
}

void ApplyDeviceSettingsAtConnection(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt) {
  try {
    SyncDeviceSettings(lock, printer, module, encrypt, kAssistAddConnection);
  } catch (...) {
  }
}
