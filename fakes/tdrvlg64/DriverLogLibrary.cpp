// Stand-in of the driver-log library tdrvlg64.dll: the three entry points.
// A record is the structure's fields as "name=value" lines; writing appends
// it to "<folder>\<file name>" and notes the call in TESNAV_FAKE_LOG as
// "tdrvlg64: ...".
// Script (TESNAV_FAKE_DRVLOG): "init" (initialisation fails), "format"
// (every formatting fails once a size was given), "types=<a>+<b>..." (the
// record types the formatter knows; default 6 to 10).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DriverLogApi.h"
#include "FakeControl.h"
#include "tesnav/Paths.h"

namespace {

const char* const kScript = "TESNAV_FAKE_DRVLOG";
// A field still holding this value prints as "-9" in the record, which sets a setting nobody
// filled in apart from one deliberately given as 0.
const int32_t kUnset = -9;

// The plus signs put around both the list and the number make only whole numbers match. With
// types=6+10 the list becomes "+6+10+", so type 10 is found, while type 1 looks for "+1+" and is
// not.
bool knowsType(uint32_t type) {
  std::string types = fakecontrol::setting(kScript, "types");
  if (types.empty()) return type >= 6 && type <= 10;
  types = "+" + types + "+";
  return types.find("+" + std::to_string(type) + "+") != std::string::npos;
}

// Building a std::string from a null pointer is undefined, so null gets a word of its own, which
// also keeps it distinct from an empty string.
std::string text(const char* value) { return value ? value : "(none)"; }

std::string record(uint32_t type, const TDRVLOG_INFO_3& info) {
  std::string out = "type=" + std::to_string(type) + "\n";
  auto add = [&out](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
  auto number = [&add](const char* name, int32_t value) { add(name, std::to_string(value)); };
  number("head", info.minusOne0);
  number("head4", info.fixed255);
  number("head8", info.minusOne8);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u", info.time.wYear, info.time.wMonth, info.time.wDay);
  add("date", stamp);
  add("hostmachinename", text(info.hostMachineName));
  add("windowslogonusername", text(info.windowsLogonUserName));
  add("driverfilename", text(info.driverFileName));
  add("printericonname", text(info.printerIconName));
  add("drivername", text(info.driverName));
  add("portname", text(info.portName));
  add("jobname", text(info.jobName));
  add("firstpaper", text(info.firstPaperText));
  number("events", info.eventCount);
  number("copies", info.copies);
  number("papers", info.paperCount);
  // Zero slots are left out and the index goes into the name, so paperPages[3] = 2 gives
  // "pages3=2".
  for (int i = 0; i < 22; ++i)
    if (info.paperPages[i] != 0) number(("pages" + std::to_string(i)).c_str(), info.paperPages[i]);
  number("otherpages", info.otherPaperPages);
  number("duplex", info.duplex);
  number("layout", info.layout);
  number("staple", info.staple);
  number("slipsheet", info.slipSheet);
  number("tonersaving", info.tonerSaving);
  number("colorbw", info.colorBw);
  add("userid", text(info.userId));
  add("usercode", text(info.userCode));
  number("inputtray", info.inputTray);
  number("mediatype1", info.mediaType1);
  add("trackid", text(info.trackId));
  number("jobtype", info.jobType);
  number("zero452", info.zero452);
  number("one488", info.one488);
  number("booklet", info.booklet);
  number("seven496", info.seven496);
  number("max500", info.max500);
  // The offset of 1000 keeps these names apart from the first array's: slot 4 prints as
  // "pages1004".
  for (int i = 0; i < 32; ++i)
    if (info.paperPages1000[i] != 0) number(("pages" + std::to_string(1000 + i)).c_str(), info.paperPages1000[i]);
  number("mediatype2", info.mediaType2);
  add("loginusername", text(info.loginUserName));
  number("perfectbinding", info.perfectBinding);
  number("ringbinding", info.ringBinding);
  return out;
}

// Given -1 as the input length, MultiByteToWideChar counts the terminating null too: "logs" yields
// 5. The string needs that room for the second call and is then cut to 4. A failed conversion
// gives an empty string.
std::u16string wide(const char* ansi) {
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, ansi, -1, nullptr, 0);
  if (length < 1) return {};
  std::u16string out(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, ansi, -1, out.data(), length);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}

}  // namespace

extern "C" {

// A successful call overwrites the whole structure, so callers must fill in their fields
// afterwards; a refused one leaves it untouched.
DECLSPEC_EXPORT int32_t TDrvLogInitializeInfo(uint32_t version, TDRVLOG_INFO_3* info, uint32_t flags) {
  fakecontrol::log("tdrvlg64", "init version=%u flags=%u", version, flags);
  if (!info || version != 3 || fakecontrol::fails(kScript, "init")) return 1;
  std::memset(info, 0, sizeof *info);
  // The library's own defaults: settings the driver does not give stay so.
  info->copies = info->duplex = info->layout = info->staple = info->slipSheet = kUnset;
  info->tonerSaving = info->colorBw = info->inputTray = info->mediaType1 = info->mediaType2 = kUnset;
  info->jobType = info->booklet = info->perfectBinding = info->ringBinding = kUnset;
  return 0;
}

// Meant to be called twice with the same record: a null buffer asks for the size, then a buffer of
// at least that size receives the text. The record is built anew each time, so fields that grow in
// between can make the second call fail.
DECLSPEC_EXPORT int32_t TDrvLogFormatRecord(uint32_t type, uint32_t version, const TDRVLOG_INFO_3* info, char* buffer,
                                            uint32_t bufferSize, uint32_t* size) {
  if (!info || !size || version != 3 || !knowsType(type)) {
    fakecontrol::log("tdrvlg64", "format type=%u refused", type);
    return 1;
  }
  const std::string text = record(type, *info);
  // The extra byte is the terminating null, which the copy below includes and TDrvLogWriteRecord
  // relies on to find the end.
  const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
  if (!buffer) {
    fakecontrol::log("tdrvlg64", "format type=%u size=%u", type, needed);
    *size = needed;
    return 0;
  }
  if (fakecontrol::fails(kScript, "format") || bufferSize < needed) return 1;
  std::memcpy(buffer, text.c_str(), needed);
  *size = needed;
  fakecontrol::log("tdrvlg64", "format type=%u", type);
  return 0;
}

// The mode, type and flags are only logged; they do not change what is written.
DECLSPEC_EXPORT int32_t TDrvLogWriteRecord(const char* folder, const char* fileName, uint32_t mode, uint32_t type,
                                           const char* buffer, uint32_t flags) {
  if (!folder || !fileName || !buffer) return 1;
  fakecontrol::log("tdrvlg64", "write folder=%s file=%s mode=%u type=%u flags=%u", folder, fileName, mode, type, flags);
  const std::filesystem::path target(tesnav::nativePath(wide(folder) + u"\\" + wide(fileName)));
  // With an error code the call does not throw; if the folder could not be made, opening the file
  // fails and returns 1.
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  // Append mode keeps earlier records, and binary mode keeps "\n" from becoming "\r\n" on Windows.
  std::ofstream out(target, std::ios::app | std::ios::binary);
  if (!out) return 1;
  // The "--" line marks where one record ends, since several can share a file.
  out << buffer << "--\n";
  return out ? 0 : 1;
}

}  // extern "C"
