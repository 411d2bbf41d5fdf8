/*
 * Builds one flat JSON object describing a print job. Name and value pairs are escaped and written
 * as strings, followed by raw member text taken unchanged from other JSON objects. collect fills
 * gaps in the job information from the spooler before it adds its pairs; format writes everything
 * out and then empties the formatter, so each object starts from fresh data.
 */
#include "JobInfoFormatter.h"

#include <sstream>
#include <vector>

#include "DeviceSetting.h"
#include "DrvDevmode.h"
#include "JsonHelper.h"
#include "Printer.h"
#include "PrinterHandle.h"
#include "StringUtil.h"
#include "TextOf.h"
#include "windows.h"
#include "winspool.h"

namespace {

// The submission time (UTC) as local time; false when it cannot be converted.
bool localTime(const SYSTEMTIME& utc, SYSTEMTIME& local) {
  // There is no direct conversion between the two SYSTEMTIME values, so it goes through FILETIME.
  // The offset is the one in force now, not the one on the date being converted.
  FILETIME file{}, localFile{};
  return SystemTimeToFileTime(&utc, &file) && FileTimeToLocalFileTime(&file, &localFile) &&
         FileTimeToSystemTime(&localFile, &local);
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

// Expects text that starts with the opening brace: the first character is dropped without a look,
// and everything up to the last closing brace is kept. {"a":1} contributes "a":1, and braces of
// nested objects survive.
bool JobInfoFormatter::appendMembers(const std::string& objectText) {
  try {
    if (objectText.empty()) return false;
    const size_t end = objectText.rfind('}');
    if (end == std::string::npos) return false;
    const std::string inner = end >= 1 ? objectText.substr(1, end - 1) : std::string();
    // An object without members would leave a dangling ", ".
    if (blank(inner)) return true;
    if (!members_.empty()) members_ += ", ";
    members_ += inner;
    return true;
  } catch (...) {
    return false;
  }
}

// If an exception stops the loop, the pairs added before it stay in the formatter.
bool JobInfoFormatter::addAll(const Pairs& pairs) {
  try {
    for (const auto& p : pairs) pairs_.emplace(p.first, p.second);
    return true;
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::add(const std::u16string& name, const std::u16string& value) {
  try {
    pairs_.emplace(name, value);
    return true;
  } catch (...) {
    return false;
  }
}

// Values are quoted even when they are numbers. The pair a = 1 with the member text "b":2 gives {
// "a":"1", "b":2 }.
bool JobInfoFormatter::format(std::ostream& stream) {
  try {
    stream << "{ ";
    bool first = true;
    for (const auto& p : pairs_) {
      if (!first) stream << ", ";
      first = false;
      stream << '"' << WideToUtf8(JsonEscapeString(p.first)) << "\":\"" << WideToUtf8(JsonEscapeString(p.second))
             << '"';
    }
    if (!members_.empty()) {
      if (!pairs_.empty()) stream << ", ";
      stream << members_;
    }
    stream << " }";
    // Runs before the stream state is returned, so the content is gone even when writing failed;
    // after an exception it is still there.
    clear();
    return bool(stream);
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::format(std::string& out) {
  try {
    std::ostringstream stream;
    const bool ok = format(stream);
    // Assigned whatever the result, so out may hold partial text when false is returned.
    out = stream.str();
    return ok;
  } catch (...) {
    return false;
  }
}

void JobInfoFormatter::clear() {
  pairs_.clear();
  members_.clear();
}

namespace {

// The job command names a job in at most 80 characters: a longer document
// name is cut there (never between the halves of a surrogate pair), so that
// a huge one is not carried through every command that names the job.
constexpr size_t kJobNameUnits = 80;

std::u16string jobNameOf(const std::u16string& documentName) {
  if (documentName.size() <= kJobNameUnits) return documentName;
  size_t n = kJobNameUnits;
  // If unit 80 is the first half of a pair, its second half would be cut off, so 79 units are
  // kept.
  if (documentName[n - 1] >= 0xD800 && documentName[n - 1] <= 0xDBFF) --n;
  return documentName.substr(0, n);
}

}  // namespace

bool JobInfoFormatter::collect(JobInfo& info, JobInfoFormatter& formatter) {
  try {
    const std::shared_ptr<Printer>& printer = info.printer();
    PrinterHandle* handle = printer ? printer->getPrinterHandle() : nullptr;
    HANDLE spooler = handle ? handle->get() : nullptr;
    DWORD needed = 0;
    std::vector<uint8_t> buffer;
    if (spooler) {
      // Called without a buffer just to learn the size. Its failure is expected and ignored; if
      // needed stays 0, the spooler contributes nothing.
      GetJobW(spooler, info.jobId(), 2, nullptr, 0, &needed);
      if (needed >= sizeof(JOB_INFO_2W)) {
        buffer.resize(needed);
        // The job can change or vanish between the two calls; an empty buffer then means the same
        // as no spooler data.
        if (!GetJobW(spooler, info.jobId(), 2, buffer.data(), needed, &needed)) buffer.clear();
      }
    }
    if (!buffer.empty()) {
      const auto* job = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
      // Values already present in info win over those of the spooler.
      if (info.userName().empty()) info.setUserName(TextOf(job->pUserName));
      if (info.hostMachineName().empty()) info.setHostMachineName(TextOf(job->pMachineName));
      SYSTEMTIME t{};
      // If either date or time is missing both are replaced, so that they describe the same
      // instant.
      if ((info.date().empty() || info.time().empty()) && localTime(job->Submitted, t)) {
        info.setDate(FormatWide("%4u/%02u/%02u", unsigned(t.wYear), unsigned(t.wMonth), unsigned(t.wDay)));
        info.setTime(FormatWide("%02u:%02u:%02u", unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond)));
      }
      if (info.documentName().empty()) info.setDocumentName(TextOf(job->pDocument));
    }
    // The pairs are added even without spooler data, with whatever info holds. Only the jobname
    // pair is shortened; info keeps the full document name.
    return formatter.addAll({
        {u"jobname", jobNameOf(info.documentName())},
        {u"jobid", FormatUInt(info.jobId())},
        {u"windowslogonusername", info.userName()},
        {u"hostmachinename", info.hostMachineName()},
        {u"date", info.date()},
        {u"timeinstant", info.time()},
    });
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::collectFromDevmode(const PublicDevmode_S* devmode, JobInfoFormatter& formatter) {
  try {
    if (!devmode) return false;
    return formatter.addAll({{u"dmCollate", FormatInt(devmode->dmCollate)}});
  } catch (...) {
    return false;
  }
}
