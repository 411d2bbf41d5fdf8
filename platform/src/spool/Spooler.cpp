// The spooler calls of win/spool.h over the printer store of PrinterStore.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <memory>
#include <set>

#include "DriverInstall.h"
#include "JobStore.h"
#include "PrinterStore.h"
#include "SpoolerStart.h"
#include "StoreFile.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "win/env.h"
#include "win/identity.h"
#include "win/spool.h"

namespace {
using namespace tesnav::store;
using tesnav::spool::PortConfig;

constexpr uint32_t kHandleMagic = 0x4C505354;  // "TSPL"
// GetPrinterDriverW reports this environment whatever its caller asked for; the environment
// arguments of the driver calls are ignored.
constexpr const char16_t* kEnvironment = u"Windows x64";

// The document a handle is spooling at the moment. An id of 0 means none is started, which is why
// nextJobId never gives out 0. The descriptor belongs to this struct until finishJob passes it to
// the printed list or closes it, or AbortPrinter closes it.
struct Job {
  DWORD id = 0;
  int fd = -1;
  bool inPage = false;
  std::u16string outputFile;
};

// What a HANDLE of this file points to. OpenPrinterW creates it and ClosePrinter deletes it. The
// printer is kept by name, not as a loaded record, so calls through the handle read the store
// again and see changes made by others in the meantime.
struct SpoolHandle {
  uint32_t magic = kHandleMagic;
  enum Kind { kPrinter, kXcvPort, kServer } kind = kPrinter;
  std::u16string printer;  // record name of a printer handle
  std::u16string port;     // port of a transceive handle
  // Rights settled once at open time. SetPrinterW and changeData test the administer bit here, so
  // a right that is implied by another must already be spelled out as a bit.
  ACCESS_MASK granted = 0;
  Job job;
  // The jobs this handle spooled to the end, the last with its spool file
  // still open: its lock tells every other process that the job is not left
  // over.
  struct Printed {
    uint32_t id;
    // Set to -1 once closed; finishJob keeps the entry itself because its id is still needed to
    // delete the job later.
    int fd;
  };
  std::vector<Printed> printed;
};

// Guards membership of the set of live handles, not the contents of a handle.
std::mutex g_handlesMutex;
// The handles that are open now. An address is looked up here before it is followed, so a stale or
// made-up HANDLE is turned down without its memory being read.
std::set<SpoolHandle*>& liveHandles() {
  static std::set<SpoolHandle*> handles;
  return handles;
}

// Answers the handle if it is live and of the wanted kind, otherwise null without touching the
// last error; the callers choose the error. A server or port handle given to a printer call
// therefore fails just like a closed one.
SpoolHandle* lookup(HANDLE h, SpoolHandle::Kind kind) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  auto* p = static_cast<SpoolHandle*>(h);
  // The order matters: membership comes before p->kind, since p may point to freed memory until
  // the set has confirmed it.
  if (!h || !liveHandles().count(p) || p->kind != kind) return nullptr;
  return p;
}

// Sets ERROR_INVALID_HANDLE as the last error on failure. Callers that answer a code instead of a
// BOOL return that same code themselves.
SpoolHandle* printerHandle(HANDLE h) {
  SpoolHandle* p = lookup(h, SpoolHandle::kPrinter);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

// A printer handle with a started job; null (and the last error) otherwise.
SpoolHandle* jobHandle(HANDLE h) {
  SpoolHandle* p = printerHandle(h);
  if (p && !p->job.id) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return p;
}

// A null text becomes an empty one, so optional API arguments can be stored without a check of
// their own.
std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

bool startsWithNoCase(const std::u16string& s, const std::u16string& prefix) {
  return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

// ---- buffer packing: fixed records first, their texts and blobs after them ----

class Packer {
 public:
  Packer(LPBYTE base, size_t fixedSize) : base_(base), offset_(fixedSize) {}
  LPWSTR put(const std::u16string& s) {
    // Rounds up to an even offset for 16-bit characters. A text of three characters put at offset
    // 41 starts at 42, takes 8 bytes with its closing zero and leaves the offset at 50.
    offset_ = (offset_ + 1) & ~size_t(1);
    LPWSTR at = base_ ? reinterpret_cast<LPWSTR>(base_ + offset_) : nullptr;
    if (base_) {
      std::memcpy(base_ + offset_, s.data(), s.size() * 2);
      std::memset(base_ + offset_ + s.size() * 2, 0, 2);
    }
    offset_ += (s.size() + 1) * 2;
    return at;
  }
  // For fields where null means "not set". Fields that readers expect to hold a text use put,
  // which gives an empty text its own zero.
  LPWSTR putOrNull(const std::u16string& s) { return s.empty() ? nullptr : put(s); }
  // A list of texts, each closed by a zero, and one more zero at the end.
  LPWSTR putList(const std::vector<std::u16string>& list) {
    // Aligned before the address is taken, so that it is exactly where the first put writes. The
    // list "a", "b" takes 4 + 4 + 2 = 10 bytes; an empty list is a single zero character.
    offset_ = (offset_ + 1) & ~size_t(1);
    LPWSTR at = base_ ? reinterpret_cast<LPWSTR>(base_ + offset_) : nullptr;
    for (const auto& s : list) put(s);
    put(u"");
    return at;
  }
  LPBYTE putBytes(const Bytes& b) {
    if (b.empty()) return nullptr;
    // Blobs such as a devmode hold wider fields, so they start at a multiple of 8 from the base:
    // offset 50 becomes 56. The padding counts towards the size in both passes.
    offset_ = (offset_ + 7) & ~size_t(7);
    LPBYTE at = base_ ? base_ + offset_ : nullptr;
    if (base_) std::memcpy(at, b.data(), b.size());
    offset_ += b.size();
    return at;
  }
  size_t size() const { return offset_; }

 private:
  LPBYTE base_;
  size_t offset_;
};

// Runs fill twice: once to size the answer, once into the caller's buffer.
// fill(base or null, packer) writes the fixed records only when base is set.
template <class Fill>
BOOL packAnswer(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, size_t fixedSize, Fill fill) {
  // The sizing pass. Both passes must make the same puts with the same data, or the second would
  // run past the size checked here; callers therefore load records and list files before the call,
  // not inside fill.
  Packer sizing(nullptr, fixedSize);
  fill(static_cast<LPBYTE>(nullptr), sizing);
  size_t needed = sizing.size();
  // Told before the buffer is checked, so a caller can ask with no buffer, allocate this many
  // bytes and call again.
  if (pcbNeeded) *pcbNeeded = static_cast<DWORD>(needed);
  // Nothing to hand out (no jobs, no printers) answers at once, whatever
  // the buffer.
  if (needed == 0) return TRUE;
  if (!buffer || cbBuf < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears alignment gaps as well as fields, so no earlier contents of the buffer are left between
  // the packed parts.
  std::memset(buffer, 0, needed);
  Packer packer(buffer, fixedSize);
  fill(buffer, packer);
  return TRUE;
}

// ---- printers ----

std::u16string folderPath(const PrinterRecord& r) {
  return tesnav::windowsPath(r.config.driverFolder.empty() ? tesnav::spool::defaultDriverFolder()
                                                           : r.config.driverFolder);
}

// The files of the driver folder other than the driver's three and its
// installation file.
std::vector<std::u16string> dependentFiles(const PrinterRecord& r) {
  std::vector<std::u16string> files;
  std::string folder = r.config.driverFolder.empty() ? tesnav::spool::defaultDriverFolder() : r.config.driverFolder;
  const std::string install = tesnav::store::installationFile(folder);
  // The part after the last slash, to be compared with bare directory entries. With no
  // installation file the name stays empty and matches no entry, as an entry's name is never
  // empty.
  const std::u16string installName =
      install.empty() ? std::u16string() : tesnav::utf16FromUtf8(install.substr(install.find_last_of('/') + 1));
  const auto& c = r.config;
  // A folder that cannot be opened gives an empty list, not an error.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string path = folder + "/" + e->d_name;
      struct stat st;
      // Leaves out subfolders and the entries "." and "..". stat follows links, so a link to a
      // regular file counts as a file.
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::u16string name = tesnav::utf16FromUtf8(e->d_name);
      if (equalNoCase(name, c.driverFile) || equalNoCase(name, c.configFile) || equalNoCase(name, c.dataFile) ||
          equalNoCase(name, installName))
        continue;
      files.push_back(name);
    }
    ::closedir(dir);
  }
  // readdir gives no particular order; sorting makes repeated answers for an unchanged folder
  // alike.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return compareNoCase(a, b) < 0; });
  return files;
}

// Declared ahead because fillInfo2 needs these two, while their definitions stand with the job and
// devmode code further down.
DWORD countJobs(const std::u16string& printer);
const Bytes& handedDevmode(const Bytes& stored);

// Builds the record in a local and copies it out only when there is a target, so the sizing pass
// makes the same puts as the filling one. The same pattern is used by the other fill functions.
void fillInfo2(PRINTER_INFO_2W* info, Packer& p, const PrinterRecord& r) {
  const auto& c = r.config;
  PRINTER_INFO_2W v{};
  v.pServerName = p.putOrNull(c.serverName);
  v.pPrinterName = p.put(c.name);
  v.pShareName = p.putOrNull(c.shareName);
  v.pPortName = p.put(c.portName);
  v.pDriverName = p.put(c.driverName);
  v.pComment = p.putOrNull(c.comment);
  v.pLocation = p.putOrNull(c.location);
  v.pDevMode = reinterpret_cast<struct _devicemodeW*>(p.putBytes(handedDevmode(r.devmode)));
  v.pSepFile = nullptr;
  v.pPrintProcessor = p.put(u"winprint");
  v.pDatatype = p.put(u"RAW");
  v.pParameters = nullptr;
  v.Attributes = c.attributes;
  v.Priority = 1;
  v.DefaultPriority = 0;
  v.Status = r.status;
  // Counting reads the job records from disk and does not affect the size, so the sizing pass
  // skips it.
  v.cJobs = info ? countJobs(c.name) : 0;
  if (info) *info = v;
}

void fillInfo1(PRINTER_INFO_1W* info, Packer& p, const PrinterRecord& r) {
  const auto& c = r.config;
  PRINTER_INFO_1W v{};
  v.Flags = 0x00800000;  // PRINTER_ENUM_ICON8
  // The description joins name, driver and location with commas, for example "Laser,DriverX,Room
  // 2". An empty location leaves the trailing comma.
  v.pDescription = p.put(c.name + u"," + c.driverName + u"," + c.location);
  v.pName = p.put(c.name);
  v.pComment = p.put(c.comment);
  if (info) *info = v;
}

void fillInfo4(PRINTER_INFO_4W* info, Packer& p, const PrinterRecord& r) {
  PRINTER_INFO_4W v{};
  v.pPrinterName = p.put(r.config.name);
  v.pServerName = p.putOrNull(r.config.serverName);
  v.Attributes = r.config.attributes;
  if (info) *info = v;
}

// Size of the fixed part for a PRINTER_INFO level, 0 for a level not known here. GetPrinterW takes
// 0 as ERROR_INVALID_LEVEL; EnumPrintersW narrows the levels itself before it asks.
size_t fixedSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 4:
      return sizeof(PRINTER_INFO_4W);
    case 7:
      return sizeof(PRINTER_INFO_7W);
    case 8:
      return sizeof(PRINTER_INFO_8W);
    case 9:
      return sizeof(PRINTER_INFO_9W);
    default:
      return 0;
  }
}

// Finds the record a name opens: the exact printer name, or "\\server\name"
// of a connection whose server is that server.
bool resolvePrinter(const std::u16string& name, PrinterRecord& r) {
  // The whole name is tried first, so a record whose own name starts with two backslashes wins
  // over the split form. On a false answer r may already hold another record and must not be used.
  if (loadPrinter(name, r) == ERROR_SUCCESS) return true;
  if (startsWithNoCase(name, u"\\\\")) {
    // The search starts behind the two leading backslashes. For "\\srv\Laser" it finds index 5:
    // the printer is "Laser" and the server is "\\srv", so serverName is compared with its
    // backslashes included.
    size_t slash = name.find(u'\\', 2);
    if (slash != std::u16string::npos && loadPrinter(name.substr(slash + 1), r) == ERROR_SUCCESS &&
        equalNoCase(r.config.serverName, name.substr(0, slash)))
      return true;
  }
  return false;
}

// Size of a devmode from its dmSize and dmDriverExtra fields; 0 when too small.
size_t devmodeSize(const void* devmode) {
  if (!devmode) return 0;
  const auto* b = static_cast<const uint8_t*>(devmode);
  // dmSize lies at byte 68 and dmDriverExtra at byte 70 of a DEVMODEW, both little-endian. Bytes
  // DC 00 and 00 04 give 220 + 1024 = 1244.
  size_t size = b[68] | (b[69] << 8);
  size_t extra = b[70] | (b[71] << 8);
  // 72 bytes is the least that covers both size fields. A size below that cannot describe a
  // devmode, and 0 lets callers treat it like a null pointer.
  return size < 72 ? 0 : size + extra;
}

// The stored devmode as the spooler hands it out: whole, or none when its
// sizes do not fit the bytes kept (a damaged record), since every reader of
// a devmode goes by its dmSize and dmDriverExtra.
const Bytes& handedDevmode(const Bytes& stored) {
  // A lasting empty value, because the function answers a reference. Otherwise the reference is to
  // the argument, so the record must outlive its use.
  static const Bytes none;
  // The length is checked first because devmodeSize reads bytes 68 to 71 unasked. With 1244 bytes
  // kept, fields that add up to 1244 pass, while fields that add up to 1300 give none.
  return stored.size() >= 72 && devmodeSize(stored.data()) == stored.size() ? stored : none;
}

// ---- jobs ----

std::string jobRecordPath(DWORD id) { return tesnav::spool::spoolFolder() + "/" + std::to_string(id) + ".job"; }

// What is stored on disk about a job. It holds copies of the printer and driver names from the
// start of the job, so a later change of the printer does not alter it. The size is not kept;
// GetJobW takes it from the spool file.
struct JobRecord {
  DWORD id = 0;
  std::u16string printer, document, user, machine, datatype, driver;
  SYSTEMTIME submitted{};
  DWORD status = 0, pages = 0;
};

// Writes the fields one after another without names or tags. decodeJob must read them in exactly
// this order, so a new or moved field has to change both.
Bytes encodeJob(const JobRecord& j) {
  Bytes out;
  putU32(out, j.id);
  putText(out, j.printer);
  putText(out, j.document);
  putText(out, j.user);
  putText(out, j.machine);
  putText(out, j.datatype);
  putText(out, j.driver);
  // SYSTEMTIME is eight consecutive WORDs from wYear to wMilliseconds; each is widened to 32 bits
  // here and narrowed again in decodeJob.
  const WORD* t = &j.submitted.wYear;
  for (int i = 0; i < 8; ++i) putU32(out, t[i]);
  putU32(out, j.status);
  putU32(out, j.pages);
  return out;
}

// Stops at the first field that cannot be read and answers false. Fields before it have been
// filled in by then, so j counts only on true. Bytes after the last field are not looked at.
bool decodeJob(const Bytes& in, JobRecord& j) {
  size_t off = 0;
  uint32_t t[8];
  bool ok = getU32(in, off, j.id) && getText(in, off, j.printer) && getText(in, off, j.document) &&
            getText(in, off, j.user) && getText(in, off, j.machine) && getText(in, off, j.datatype) &&
            getText(in, off, j.driver);
  for (int i = 0; ok && i < 8; ++i) ok = getU32(in, off, t[i]);
  ok = ok && getU32(in, off, j.status) && getU32(in, off, j.pages);
  if (!ok) return false;
  WORD* w = &j.submitted.wYear;
  for (int i = 0; i < 8; ++i) w[i] = static_cast<WORD>(t[i]);
  return true;
}

// False covers a missing record and an unreadable one alike. Callers take either as "no such job".
bool loadJob(DWORD id, JobRecord& j) {
  Bytes b;
  return readWholeFile(jobRecordPath(id), b) && decodeJob(b, j);
}

// Replaces the whole record. Page count and status changes load the record, alter it and store it
// again.
bool storeJob(const JobRecord& j) { return writeAtomically(jobRecordPath(j.id), encodeJob(j), Keep::Replaced); }

// Gives out the next job number, or 0 when the lock or the store fails. The lock file covers
// reading and writing the counter, so two processes cannot be given the same value. A number stays
// used even if the job then fails to start.
DWORD nextJobId() {
  std::string folder = tesnav::spool::spoolFolder();
  FileLock lock(folder + "/jobs.lock");
  if (!lock.locked()) return 0;
  Bytes b;
  uint32_t id = 1;
  size_t off = 0;
  // Without a counter file the numbering starts at 1.
  if (readWholeFile(folder + "/next-job-id", b)) getU32(b, off, id);
  if (id == 0) id = 1;
  Bytes next;
  // The successor is stored before the id is given out. A stored 7 hands out 7 and leaves 8; at
  // 4294967295 the sum wraps to 0 and 1 is stored instead, since 0 means failure.
  putU32(next, id + 1 == 0 ? 1 : id + 1);
  if (!writeAtomically(folder + "/next-job-id", next, Keep::Replaced)) return 0;
  return id;
}

// Job records of the spool folder, by file name.
template <typename F>
void eachJob(F&& f) {
  std::string folder = tesnav::spool::spoolFolder();
  // The names are collected and the folder closed before f runs, because f may delete job files,
  // as removeIncompleteJobs does, and that should not disturb a listing in progress.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      // Five characters is the shortest name with something before the ending: "1.job" passes,
      // ".job" does not.
      if (name.size() >= 5 && name.compare(name.size() - 4, 4, ".job") == 0) names.push_back(name);
    }
    ::closedir(dir);
  }
  for (const auto& name : names) {
    JobRecord j;
    Bytes b;
    // A job deleted between the listing and this read is simply skipped.
    if (readWholeFile(folder + "/" + name, b) && decodeJob(b, j)) f(j);
  }
}

// The jobs of a printer, oldest first.
std::vector<JobRecord> jobsOf(const std::u16string& printer) {
  std::vector<JobRecord> jobs;
  eachJob([&](const JobRecord& j) {
    if (equalNoCase(j.printer, printer)) jobs.push_back(j);
  });
  // Ids grow as jobs start, until the counter wraps. Comparing numbers puts 9 before 10, which
  // file names would not.
  std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
  return jobs;
}

// A printer that no longer exists keeps nothing.
bool keepsPrintedJobs(const std::u16string& printer) {
  PrinterRecord r;
  return loadPrinter(printer, r) == ERROR_SUCCESS && (r.config.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
}

// The spool file goes before the record. Cleanup finds jobs by their records, so if the process
// ends between the two steps the job can still be found. A file already gone is no error.
void deleteJob(DWORD id) {
  ::unlink(tesnav::spool::spoolFilePath(id).c_str());
  ::unlink(jobRecordPath(id).c_str());
}

// What the job records of both levels tell alike.
template <class Info>
void fillJobCommon(Info& v, Packer& p, const JobRecord& rec) {
  v.JobId = rec.id;
  v.pPrinterName = p.put(rec.printer);
  v.pMachineName = p.put(rec.machine);
  v.pUserName = p.put(rec.user);
  v.pDocument = p.put(rec.document);
  v.pDatatype = p.put(rec.datatype);
  v.Status = rec.status;
  v.Priority = 1;
  v.TotalPages = rec.pages;
  v.Submitted = rec.submitted;
}

void fillJob1(JOB_INFO_1W* at, Packer& p, const JobRecord& rec, DWORD position) {
  JOB_INFO_1W v{};
  fillJobCommon(v, p, rec);
  v.Position = position;
  if (at) *at = v;
}

}  // namespace

namespace tesnav::store {

// Clears jobs whose process is gone. Status alone cannot tell a running job from an abandoned one,
// so the lock on the spool file decides for those that are not finished or not to be kept.
void removeIncompleteJobs() {
  eachJob([](const JobRecord& j) {
    // A printed job leaves with the handle that printed it, unless its
    // printer keeps printed jobs; one whose process ended first is left over.
    const bool leftOver = j.status == JOB_STATUS_SPOOLING || (j.status == JOB_STATUS_COMPLETE && !keepsPrintedJobs(j.printer));
    if (!leftOver) return;
    const std::string spoolFile = tesnav::spool::spoolFilePath(j.id);
    // A job without a spool file cannot be held by anyone, so it counts as abandoned. A file that
    // exists counts as held unless unlockedFile says it is free.
    const bool held = ::access(spoolFile.c_str(), F_OK) == 0 && !unlockedFile(spoolFile);
    if (held) return;
    deleteJob(j.id);
  });
}

void removeJobsOf(const std::u16string& printer) {
  // jobsOf has returned a finished list, so deleting does not affect the loop. Status is not
  // considered: jobs still spooling go too.
  for (const JobRecord& j : jobsOf(printer)) deleteJob(j.id);
}

}  // namespace tesnav::store

namespace {

DWORD countJobs(const std::u16string& printer) {
  DWORD n = 0;
  eachJob([&](const JobRecord& j) { n += equalNoCase(j.printer, printer) ? 1 : 0; });
  return n;
}

// Tries the Windows call, then the USER variable, then the fixed text "user", so a job record does
// not end up without an owner just because a lookup failed.
std::u16string accountName() {
  WCHAR buf[257];
  DWORD size = 257;
  if (GetUserNameW(buf, &size)) return std::u16string(buf);
  const char* user = std::getenv("USER");
  return tesnav::utf16FromUtf8(user && *user ? user : "user");
}

std::u16string machineName() {
  WCHAR buf[64];
  DWORD size = 64;
  if (GetComputerNameW(buf, &size)) return u"\\\\" + std::u16string(buf);
  // Zero-filled and passed one byte short, so the name is terminated even when gethostname cuts it
  // off.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "localhost");
  return u"\\\\" + tesnav::utf16FromUtf8(host);
}

SYSTEMTIME nowUtc() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  gmtime_r(&ts.tv_sec, &t);
  SYSTEMTIME s{};
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. The weekday needs no
  // shift, as both count from Sunday as 0.
  s.wYear = static_cast<WORD>(t.tm_year + 1900);
  s.wMonth = static_cast<WORD>(t.tm_mon + 1);
  s.wDayOfWeek = static_cast<WORD>(t.tm_wday);
  s.wDay = static_cast<WORD>(t.tm_mday);
  s.wHour = static_cast<WORD>(t.tm_hour);
  s.wMinute = static_cast<WORD>(t.tm_min);
  s.wSecond = static_cast<WORD>(t.tm_sec);
  // Whole milliseconds, rounded down: 987654321 ns gives 987.
  s.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
  return s;
}

// Ends the current job: marks the record complete, writes the output file if one was asked for,
// and moves the job to the printed list. EndDocPrinter and ClosePrinter both come through here.
// Whatever the outcome, the handle has no current job afterwards.
bool finishJob(SpoolHandle* h) {
  Job& job = h->job;
  bool ok = true;
  // Complete before the spool file is let go: a job whose file no process
  // holds while its record says spooling is an incomplete one.
  JobRecord rec;
  // The record may be gone by now, for instance deleted through SetJobW. It is then not written
  // anew, and that alone is no failure.
  if (loadJob(job.id, rec)) {
    rec.status = JOB_STATUS_COMPLETE;
    ok = storeJob(rec) && ok;
  }
  // Printing to a file: the complete spool data is copied to the path from DOC_INFO_1W, so the
  // output appears only once the document has ended. The path comes in Windows form and is
  // converted first.
  if (ok && !job.outputFile.empty()) {
    Bytes data;
    ok = readWholeFile(tesnav::spool::spoolFilePath(job.id), data) &&
         writeAtomically(tesnav::nativePath(job.outputFile), data);
  }
  if (ok) {
    // Only the last job's file stays open: a handle printing job after job
    // holds one descriptor, and an earlier job another process finds
    // unheld goes, as it would when this handle let go of the printer.
    for (SpoolHandle::Printed& earlier : h->printed)
      if (earlier.fd >= 0) ::close(earlier.fd), earlier.fd = -1;
    // The descriptor changes owner here and stays open, and with it the lock on the spool file,
    // until the next job is finished or the printer is closed.
    h->printed.push_back({job.id, job.fd});
  } else if (job.fd >= 0) {
    ::close(job.fd);
  }
  // Clears id and descriptor without closing: the descriptor was either passed on or closed above.
  // With the id back at 0, StartDocPrinterW accepts a new document even after a failure.
  job = Job();
  if (!ok) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}

// The jobs a handle spooled are printed by the time the application lets
// go of the printer; printed jobs leave the spooler, with their spool files,
// unless the printer keeps printed jobs.
void removePrintedJobs(SpoolHandle& h) {
  // A handle that printed nothing skips loading the printer record.
  if (h.printed.empty()) return;
  // The setting is read now, not when the job was printed, so a change made while the handle was
  // open counts. Files are deleted before the descriptors are closed, so the last job's lock holds
  // until its files are gone.
  if (!keepsPrintedJobs(h.printer))
    for (const SpoolHandle::Printed& job : h.printed) deleteJob(job.id);
  for (const SpoolHandle::Printed& job : h.printed)
    if (job.fd >= 0) ::close(job.fd);
  h.printed.clear();
}

// Scripted WritePrinter faults and the record of calls (process-wide).
struct WriteScript {
  std::mutex mutex;
  // The most bytes one call may take; 0 sets no limit.
  uint32_t maxBytes = 0;
  // The number of the first call to fail, counted from 1; 0 lets none fail. With 3, calls 1 and 2
  // go through and 3 and later ones fail.
  uint32_t failAfter = 0;
  uint32_t calls = 0;
  bool recording = false;  // from the first script or reset on
  std::vector<uint32_t> record;
};
// TESNAV_SPOOL_FAIL_WRITES=n: the process's n-th WritePrinter call and every
// later one fail as on a full disk (for tests of other processes).
WriteScript& writeScript() {
  // Created on first use and never freed, so it stays valid for calls made while the process shuts
  // down. The variable is read just that once.
  static WriteScript* s = [] {
    auto* w = new WriteScript;
    const char* fail = std::getenv("TESNAV_SPOOL_FAIL_WRITES");
    // strtoul answers 0 for a text that is not a number, which leaves the writes unaffected.
    if (fail && *fail) w->failAfter = static_cast<uint32_t>(std::strtoul(fail, nullptr, 10));
    return w;
  }();
  return *s;
}

// ---- printer data ----

DWORD readValue(HANDLE hPrinter, const std::u16string& key, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                DWORD nSize, LPDWORD pcbNeeded) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pValueName || !pcbNeeded) return ERROR_INVALID_PARAMETER;
  // A path without parts would name the root, and values are not read from there.
  auto parts = splitKeyPath(key);
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  uint32_t rc;
  // The record is shared, not copied. k and v below point into it, so r has to stay in scope until
  // the data has been copied out. It is empty on an error, so rc is checked before it is used.
  std::shared_ptr<const PrinterRecord> r = viewPrinter(h->printer, rc);
  // The name was valid when the handle was opened, so a missing printer now means that the handle
  // has outlived it.
  if (rc != ERROR_SUCCESS) return rc == ERROR_INVALID_PRINTER_NAME ? ERROR_INVALID_HANDLE : rc;
  const Key* k = walk(r->data, parts);
  const Value* v = k ? k->findValue(pValueName) : nullptr;
  if (!v) {
    *pcbNeeded = 0;
    return ERROR_FILE_NOT_FOUND;
  }
  *pcbNeeded = static_cast<DWORD>(v->data.size());
  // Type and size are given before the buffer is checked, so a call that ends in ERROR_MORE_DATA
  // still tells the caller what to allocate.
  if (pType) *pType = v->type;
  // A null buffer is accepted for an empty value, as there is nothing to copy.
  if (nSize < v->data.size() || (!pData && !v->data.empty())) return ERROR_MORE_DATA;
  if (!v->data.empty()) std::memcpy(pData, v->data.data(), v->data.size());
  return ERROR_SUCCESS;
}

// The common way for setting and deleting printer data. It checks handle, path and right, then
// runs change on the record under its lock; an error code from change leaves the stored record as
// it was. change can rely on at least one path part, which DeletePrinterKeyW needs.
DWORD changeData(HANDLE hPrinter, const std::u16string& key,
                 const std::function<DWORD(Key& root, const std::vector<std::u16string>&)>& change) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  auto parts = splitKeyPath(key);
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  if (!(h->granted & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  DWORD rc = modifyPrinter(h->printer, [&](PrinterRecord& r) { return uint32_t(change(r.data, parts)); });
  return rc == ERROR_INVALID_PRINTER_NAME ? ERROR_INVALID_HANDLE : rc;
}

}  // namespace

namespace tesnav::spool {

// Sets the limits for the coming calls and starts counting from zero again. Sizes recorded earlier
// are kept; resetWritePrinterRecord clears those and leaves limits and count alone.
void scriptWritePrinter(uint32_t maxBytesPerCall, uint32_t failAfterCalls) {
  auto& s = writeScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.maxBytes = maxBytesPerCall;
  s.failAfter = failAfterCalls;
  s.calls = 0;
  s.recording = true;
}

// A copy taken under the mutex, so the caller can read it while other threads go on writing.
std::vector<uint32_t> writePrinterCalls() {
  auto& s = writeScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.record;
}

void resetWritePrinterRecord() {
  auto& s = writeScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.record.clear();
  s.recording = true;
}

std::string spoolFilePath(uint32_t jobId) { return spoolFolder() + "/" + std::to_string(jobId) + ".spl"; }

}  // namespace tesnav::spool

extern "C" {

BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
  if (!phPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  tesnav::store::recoverAtStart();
  // No defaults, or a mask of 0, asks for plain use of the printer.
  ACCESS_MASK desired = (pDefault && pDefault->DesiredAccess) ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
  auto h = std::make_unique<SpoolHandle>();
  std::u16string name = text(pPrinterName);
  // "\\server\,XcvPort port" names the transceive channel of a port on that server.
  std::u16string local = name;
  if (startsWithNoCase(name, u"\\\\")) {
    size_t slash = name.find(u'\\', 2);
    // Only a comma right after the server part makes this a transceive name. "\\srv\,XcvPort P1"
    // becomes ",XcvPort P1", while "\\srv\Laser" stays whole for resolvePrinter.
    if (slash != std::u16string::npos && slash + 1 < name.size() && name[slash + 1] == u',')
      local = name.substr(slash + 1);
  }
  // An empty name opens the server itself. Such a handle can be closed, but the printer calls
  // refuse it because of its kind.
  if (name.empty()) {
    h->kind = SpoolHandle::kServer;
    h->granted = desired;
  } else if (startsWithNoCase(local, u",XcvPort ")) {
    h->kind = SpoolHandle::kXcvPort;
    // The prefix ",XcvPort " has nine characters; the rest is the port name.
    h->port = local.substr(9);
    PortConfig port;
    // Loaded just to learn that the port exists. XcvDataW loads it again, so it answers with the
    // settings of that moment.
    if (loadPort(h->port, port) != ERROR_SUCCESS) {
      SetLastError(ERROR_UNKNOWN_PORT);
      return FALSE;
    }
    h->granted = desired;
  } else if (startsWithNoCase(local, u",XcvMonitor ")) {
    // The port name stays empty, which XcvDataW uses to refuse questions about a port.
    h->kind = SpoolHandle::kXcvPort;  // the monitor itself: no port record
    h->granted = desired;
  } else {
    PrinterRecord r;
    if (!resolvePrinter(name, r)) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    // One denied bit in the request refuses the whole open; rights are not quietly reduced.
    if (desired & r.config.deniedAccess) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The name from the record, not the one passed in, so a printer opened as "\\srv\Laser" is
    // later loaded directly by its record name.
    h->printer = r.config.name;
    h->granted = desired;
    // Later checks look at the administer bit alone, so a request for all rights has to be turned
    // into that bit here.
    if (desired & (0x10000000u /* GENERIC_ALL */ | PRINTER_ACCESS_ADMINISTER))
      h->granted |= PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
  }
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  // Inserted before release, so the handle is still owned and freed if the insertion throws.
  liveHandles().insert(h.get());
  *phPrinter = h.release();
  return TRUE;
}

// Closes a handle of any kind. A document that was started but not ended is finished as by
// EndDocPrinter, and the printed jobs then leave the spooler.
BOOL ClosePrinter(HANDLE hPrinter) {
  SpoolHandle* h = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    auto* p = static_cast<SpoolHandle*>(hPrinter);
    // Taking the handle out of the set under the lock decides who closes it: of two calls with the
    // same handle, one gets it and the other fails. The file work below runs without the lock, so
    // other handles need not wait.
    if (hPrinter && liveHandles().erase(p)) h = p;
  }
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Must come before removePrintedJobs, since it adds the last job to the list cleared there. Its
  // result does not stop the handle from closing.
  if (h->job.id) finishJob(h);
  removePrintedJobs(*h);
  delete h;
  return TRUE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked before the record is read, so an unknown level is reported even when the printer is
  // gone.
  size_t fixed = fixedSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  uint32_t rc;
  std::shared_ptr<const PrinterRecord> record = viewPrinter(h->printer, rc);
  if (rc != ERROR_SUCCESS) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const PrinterRecord& r = *record;
  // The level switch runs in both passes. base is null in the first, and the shared record cannot
  // change between them, so the sizes agree.
  return packAnswer(pPrinter, cbBuf, pcbNeeded, fixed, [&](LPBYTE base, Packer& p) {
    switch (Level) {
      case 1:
        fillInfo1(reinterpret_cast<PRINTER_INFO_1W*>(base), p, r);
        break;
      case 2:
        fillInfo2(reinterpret_cast<PRINTER_INFO_2W*>(base), p, r);
        break;
      case 4:
        fillInfo4(reinterpret_cast<PRINTER_INFO_4W*>(base), p, r);
        break;
      case 7: {
        // No printer is published in a directory, so there is no object id and the action is
        // always "unpublish".
        PRINTER_INFO_7W v{nullptr, DSPRINT_UNPUBLISH};
        if (base) *reinterpret_cast<PRINTER_INFO_7W*>(base) = v;
        break;
      }
      default: {  // 8 and 9: the stored devmode
        auto* dm = reinterpret_cast<struct _devicemodeW*>(p.putBytes(handedDevmode(r.devmode)));
        // PRINTER_INFO_8W and PRINTER_INFO_9W both consist of one devmode pointer, so one type
        // serves both levels. Without a fitting devmode the pointer is null and the call still
        // succeeds.
        if (base) reinterpret_cast<PRINTER_INFO_8W*>(base)->pDevMode = dm;
      }
    }
  });
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  // Level 9, in Windows the devmode of the single user, is the one level that a handle without the
  // administer right may set.
  bool needsAdmin = Level != 9;
  if (needsAdmin && !(h->granted & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Level 0 carries its request in Command and needs no buffer.
  if (Level != 0 && !pPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Runs on the record as read under its lock, so fields a level does not touch keep what others
  // have just stored. An error code from the switch, also that for an unknown level, means nothing
  // is stored.
  DWORD rc = modifyPrinter(h->printer, [&](PrinterRecord& r) -> uint32_t {
    switch (Level) {
      case 0:
        if (Command == PRINTER_CONTROL_PAUSE)
          r.status |= 1;  // PRINTER_STATUS_PAUSED
        else if (Command == PRINTER_CONTROL_RESUME)
          r.status &= ~1u;
        else if (Command != PRINTER_CONTROL_PURGE && Command != PRINTER_CONTROL_SET_STATUS)
          return ERROR_INVALID_PARAMETER;
        return ERROR_SUCCESS;
      case 2: {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
        auto& c = r.config;
        // A null port or driver keeps the old one, as a printer needs both. A null share name,
        // comment or location clears the field. The printer's name is not taken from the caller's
        // record.
        if (info->pPortName) c.portName = info->pPortName;
        if (info->pDriverName) c.driverName = info->pDriverName;
        c.shareName = text(info->pShareName);
        c.comment = text(info->pComment);
        c.location = text(info->pLocation);
        c.attributes = info->Attributes;
        // A null or undersized devmode leaves the stored one in place here, while levels 8 and 9
        // refuse it because they set nothing else.
        if (size_t n = devmodeSize(info->pDevMode)) {
          const auto* b = reinterpret_cast<const uint8_t*>(info->pDevMode);
          // Copies the public part and the driver's extra bytes together, so the length kept
          // equals the sum of the two size fields, as handedDevmode demands.
          r.devmode.assign(b, b + n);
        }
        return ERROR_SUCCESS;
      }
      case 7:
        return ERROR_SUCCESS;  // directory publishing: nothing to publish to
      case 8:
      case 9: {
        const auto* info = reinterpret_cast<const PRINTER_INFO_8W*>(pPrinter);
        size_t n = devmodeSize(info->pDevMode);
        if (!n) return ERROR_INVALID_PARAMETER;
        const auto* b = reinterpret_cast<const uint8_t*>(info->pDevMode);
        r.devmode.assign(b, b + n);
        return ERROR_SUCCESS;
      }
      default:
        return ERROR_INVALID_LEVEL;
    }
  });
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  return TRUE;
}

BOOL EnumPrintersW(DWORD Flags, LPCWSTR, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
  tesnav::store::recoverAtStart();
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1 && Level != 2 && Level != 4) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Loaded once into a list of its own, so that both packing passes see the same printers even if
  // one is added or deleted meanwhile.
  std::vector<PrinterRecord> records;
  for (const auto& config : tesnav::spool::listPrinters()) {
    bool connection = !config.serverName.empty();
    // PRINTER_ENUM_NAME takes in all printers. Otherwise a server name in the record decides
    // between local printers and connections, and both flags may be given together.
    bool wanted = (Flags & PRINTER_ENUM_NAME) || ((Flags & PRINTER_ENUM_LOCAL) && !connection) ||
                  ((Flags & PRINTER_ENUM_CONNECTIONS) && connection);
    PrinterRecord r;
    // The listing gives the configuration only; devmode and status need the full record. A printer
    // that disappeared or cannot be read is left out instead of failing the call.
    if (wanted && loadPrinter(config.name, r) == ERROR_SUCCESS) records.push_back(std::move(r));
  }
  size_t each = fixedSize(Level);
  BOOL ok = packAnswer(pPrinterEnum, cbBuf, pcbNeeded, each * records.size(), [&](LPBYTE base, Packer& p) {
    for (size_t i = 0; i < records.size(); ++i) {
      // The fixed records form an array at the front with all texts behind it. With three printers
      // the third starts at 2 * each and the first text at 3 * each.
      LPBYTE at = base ? base + i * each : nullptr;
      if (Level == 1)
        fillInfo1(reinterpret_cast<PRINTER_INFO_1W*>(at), p, records[i]);
      else if (Level == 2)
        fillInfo2(reinterpret_cast<PRINTER_INFO_2W*>(at), p, records[i]);
      else
        fillInfo4(reinterpret_cast<PRINTER_INFO_4W*>(at), p, records[i]);
    }
  });
  // Stays 0 when the buffer was too small, so a caller does not walk records that were never
  // written.
  if (ok) *pcReturned = static_cast<DWORD>(records.size());
  return ok;
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t fixed = Level == 1   ? sizeof(DRIVER_INFO_1W)
                 : Level == 2 ? sizeof(DRIVER_INFO_2W)
                 : Level == 3 ? sizeof(DRIVER_INFO_3W)
                              : 0;
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  PrinterRecord r;
  if (loadPrinter(h->printer, r) != ERROR_SUCCESS) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::u16string folder = folderPath(r);
  // Closed with a backslash so file names can be appended directly; a folder that already ends in
  // one is not given a second.
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  // The folder is read once, ahead of packing: a file that appears between the two passes cannot
  // change the size. Lower levels do not need the list and skip the disk access.
  std::vector<std::u16string> deps = Level == 3 ? dependentFiles(r) : std::vector<std::u16string>();
  return packAnswer(pDriverInfo, cbBuf, pcbNeeded, fixed, [&](LPBYTE base, Packer& p) {
    // The largest record is filled for every level and then cut down to the one asked for. Texts
    // are put just for the fields that level has, so the size told to the caller fits.
    DRIVER_INFO_3W v{};
    v.cVersion = 3;
    v.pName = p.put(r.config.driverName);
    if (Level >= 2) {
      v.pEnvironment = p.put(kEnvironment);
      const auto& c = r.config;
      v.pDriverPath = c.driverFile.empty() ? nullptr : p.put(folder + c.driverFile);
      v.pDataFile = c.dataFile.empty() ? nullptr : p.put(folder + c.dataFile);
      v.pConfigFile = c.configFile.empty() ? nullptr : p.put(folder + c.configFile);
    }
    if (Level == 3) {
      v.pHelpFile = nullptr;
      v.pDependentFiles = p.putList(deps);
      v.pMonitorName = nullptr;
      v.pDefaultDataType = p.put(u"RAW");
    }
    if (!base) return;
    // Level 1 is copied by field because its record starts with pName, while in level 3 cVersion
    // comes first. Level 2 has the same fields as the front of level 3, so its bytes can be copied
    // as they are.
    if (Level == 1)
      reinterpret_cast<DRIVER_INFO_1W*>(base)->pName = v.pName;
    else if (Level == 2)
      std::memcpy(base, &v, sizeof(DRIVER_INFO_2W));
    else
      *reinterpret_cast<DRIVER_INFO_3W*>(base) = v;
  });
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR, LPCWSTR, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::u16string folder = tesnav::windowsPath(tesnav::spool::defaultDriverFolder());
  // There is no fixed record, so the text starts at the beginning of the buffer. A path of 20
  // characters needs (20 + 1) * 2 = 42 bytes.
  return packAnswer(pDriverDirectory, cbBuf, pcbNeeded, 0, [&](LPBYTE, Packer& p) { p.put(folder); });
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                        LPDWORD pcbNeeded) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return readValue(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  // The call without a key name works on the fixed key PrinterDriverData. SetPrinterDataW uses the
  // same one, so the pair sees the same values.
  return readValue(hPrinter, u"PrinterDriverData", pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData) {
  // Null data is accepted with a length of 0, which stores an empty value.
  if (!pKeyName || !pValueName || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
  Bytes data(pData, pData + cbData);
  std::u16string valueName = pValueName;
  return changeData(hPrinter, pKeyName, [&](Key& root, const std::vector<std::u16string>& parts) -> DWORD {
    // Uses walkCreate where reading and deleting use walk, so that a value can be set under a key
    // that does not exist yet.
    walkCreate(root, parts).setValue(valueName, Type, data);
    return ERROR_SUCCESS;
  });
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
  return SetPrinterDataExW(hPrinter, u"PrinterDriverData", pValueName, Type, pData, cbData);
}

DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pKeyName || !pcbSubkey) return ERROR_INVALID_PARAMETER;
  uint32_t rc;
  std::shared_ptr<const PrinterRecord> r = viewPrinter(h->printer, rc);
  if (rc != ERROR_SUCCESS) return rc == ERROR_INVALID_PRINTER_NAME ? ERROR_INVALID_HANDLE : rc;
  // Unlike the calls for values, a path without parts is not refused here.
  const Key* k = walk(r->data, splitKeyPath(pKeyName));
  if (!k) return ERROR_FILE_NOT_FOUND;
  std::u16string list;
  // Each name is closed by a zero and the list by one more. Subkeys "A" and "BC" give 2 + 3 + 1 =
  // 6 characters, or 12 bytes; a key without subkeys gives a single zero, 2 bytes.
  for (const auto& sub : k->keys) list += sub->name + u'\0';
  list += u'\0';
  if (k->keys.empty()) list = std::u16string(1, u'\0');
  *pcbSubkey = static_cast<DWORD>(list.size() * 2);
  // The size in bytes is already set at this point, so the caller can allocate and ask again.
  if (!pSubkey || cbSubkey < list.size() * 2) return ERROR_MORE_DATA;
  std::memcpy(pSubkey, list.data(), list.size() * 2);
  return ERROR_SUCCESS;
}

DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pKeyName || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pnEnumValues = 0;
  auto parts = splitKeyPath(pKeyName);
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  uint32_t rc;
  std::shared_ptr<const PrinterRecord> r = viewPrinter(h->printer, rc);
  if (rc != ERROR_SUCCESS) return rc == ERROR_INVALID_PRINTER_NAME ? ERROR_INVALID_HANDLE : rc;
  const Key* k = walk(r->data, parts);
  if (!k) return ERROR_FILE_NOT_FOUND;
  size_t count = k->values.size();
  BOOL ok = packAnswer(pEnumValues, cbEnumValues, pcbEnumValues, count * sizeof(PRINTER_ENUM_VALUESW),
                       [&](LPBYTE base, Packer& p) {
                         for (size_t i = 0; i < count; ++i) {
                           const Value& v = k->values[i];
                           PRINTER_ENUM_VALUESW e{};
                           e.pValueName = p.put(v.name);
                           // Counted in bytes with the closing zero: "Port" gives 10.
                           e.cbValueName = static_cast<DWORD>((v.name.size() + 1) * 2);
                           e.dwType = v.type;
                           e.pData = p.putBytes(v.data);
                           e.cbData = static_cast<DWORD>(v.data.size());
                           if (base) reinterpret_cast<PRINTER_ENUM_VALUESW*>(base)[i] = e;
                         }
                       });
  // The buffer size is the only thing packAnswer fails on, and this call reports it as
  // ERROR_MORE_DATA. A key without values needs no bytes and succeeds with a count of 0.
  if (!ok) return ERROR_MORE_DATA;
  *pnEnumValues = static_cast<DWORD>(count);
  return ERROR_SUCCESS;
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  if (!pKeyName || !pValueName) return ERROR_INVALID_PARAMETER;
  std::u16string valueName = pValueName;
  return changeData(hPrinter, pKeyName, [&](Key& root, const std::vector<std::u16string>& parts) -> DWORD {
    Key* k = walk(root, parts);
    // A missing key and a missing value get the same answer, and the error keeps the record from
    // being stored again.
    return (k && k->removeValue(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return changeData(hPrinter, pKeyName, [&](Key& root, const std::vector<std::u16string>& parts) -> DWORD {
    // A key is removed from the list of its parent: for "A\B\C" the walk goes to "A\B" and removes
    // "C" there. changeData has refused empty paths, so there is always a last part to split off.
    std::vector<std::u16string> parent(parts.begin(), parts.end() - 1);
    Key* k = walk(root, parent);
    return (k && k->removeKey(parts.back())) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

// Starts a document and answers its job id, or 0 on failure. The handle is changed in the last
// lines only, after files and record exist, so a failed start leaves it free for another try.
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (!pDocInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One document at a time for each handle; the current one must be ended or aborted first.
  if (h->job.id) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  std::u16string datatype = text(doc->pDatatype);
  // Compares the beginning only, so variants such as "RAW [FF auto]" are accepted too. No datatype
  // at all counts as RAW.
  if (!datatype.empty() && !startsWithNoCase(datatype, u"RAW")) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return 0;
  }
  PrinterRecord r;
  if (loadPrinter(h->printer, r) != ERROR_SUCCESS) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DWORD id = nextJobId();
  if (!id) {
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  // O_EXCL refuses an id whose spool file still exists, for instance after the numbering has
  // started over, so data of another job is never appended to. The file is created and locked
  // before the record is stored: a spooling record without a held file would look abandoned to
  // another process's cleanup.
  int fd = tesnav::openStoreFile(tesnav::spool::spoolFilePath(id), O_WRONLY | O_CREAT | O_EXCL | O_APPEND, 0644);
  if (fd < 0) {
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  // Held while the job spools; the lock goes with the process.
  ::flock(fd, LOCK_EX | LOCK_NB);
  JobRecord rec;
  rec.id = id;
  rec.printer = r.config.name;
  rec.document = text(doc->pDocName);
  rec.user = accountName();
  rec.machine = machineName();
  // Keeps the variant as the caller wrote it.
  rec.datatype = datatype.empty() ? u"RAW" : datatype;
  rec.driver = r.config.driverName;
  rec.submitted = nowUtc();
  rec.status = JOB_STATUS_SPOOLING;
  if (!storeJob(rec)) {
    ::close(fd);
    ::unlink(tesnav::spool::spoolFilePath(id).c_str());
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  h->job.id = id;
  h->job.fd = fd;
  h->job.outputFile = text(doc->pOutputFile);
  return id;
}

// Pages have no effect on the spooled data. The flag just lets EndPagePrinter count pages that
// were really started.
BOOL StartPagePrinter(HANDLE hPrinter) {
  SpoolHandle* h = jobHandle(hPrinter);
  if (!h) return FALSE;
  h->job.inPage = true;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  SpoolHandle* h = jobHandle(hPrinter);
  if (!h) return FALSE;
  // A second EndPagePrinter, or one without a started page, succeeds but adds no page.
  if (h->job.inPage) {
    h->job.inPage = false;
    JobRecord rec;
    // If the record is gone it is not stored again, so counting a page cannot bring back a deleted
    // job.
    if (loadJob(h->job.id, rec)) {
      ++rec.pages;
      storeJob(rec);
    }
  }
  return TRUE;
}

// Appends data to the spool file of the current job. A TRUE answer may cover fewer bytes than
// asked when a script limits the call, so callers must look at pcWritten.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcWritten || (!pBuf && cbBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcWritten = 0;
  if (!h->job.id) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  DWORD limit = cbBuf;
  {
    auto& s = writeScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Records the size asked for, before any limit, and also for a call that the script then makes
    // fail. Calls refused above for a bad argument or a missing document are neither recorded nor
    // counted.
    if (s.recording) s.record.push_back(cbBuf);
    ++s.calls;
    // Comes before the first write, so a scripted failure leaves the spool file unchanged and
    // pcWritten at 0.
    if (s.failAfter && s.calls >= s.failAfter) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    // With a limit of 4096, a call for 10000 bytes writes 4096 and succeeds; the caller has to
    // send the other 5904 itself.
    if (s.maxBytes && limit > s.maxBytes) limit = s.maxBytes;
  }
  const auto* bytes = static_cast<const uint8_t*>(pBuf);
  DWORD done = 0;
  // write may take part of the data, so the loop goes on from where it stopped. The script's mutex
  // is already released, so a slow disk does not hold up other writers. A call with 0 bytes never
  // enters the loop.
  while (done < limit) {
    ssize_t n = ::write(h->job.fd, bytes + done, limit - done);
    if (n < 0) {
      // A signal arrived before anything was written; the same piece is tried again.
      if (errno == EINTR) continue;
      *pcWritten = done;
      // Bytes written before the error remain in the file and are reported through pcWritten.
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  *pcWritten = done;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  SpoolHandle* h = jobHandle(hPrinter);
  if (!h) return FALSE;
  // An open page is closed first, so that it is counted in the record before finishJob loads it
  // and marks it complete.
  if (h->job.inPage) EndPagePrinter(hPrinter);
  return finishJob(h) ? TRUE : FALSE;
}

// Drops the current document with its record and data. It does not reach the printed list or an
// output file, and the handle can start another document afterwards.
BOOL AbortPrinter(HANDLE hPrinter) {
  SpoolHandle* h = jobHandle(hPrinter);
  if (!h) return FALSE;
  if (h->job.fd >= 0) ::close(h->job.fd);
  deleteJob(h->job.id);
  h->job = Job();
  return TRUE;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  JobRecord rec;
  // Ids are shared by all printers, so a job of another printer is refused as if it did not exist.
  if (!loadJob(JobId, rec) || !equalNoCase(rec.printer, h->printer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st {};
  // The bytes spooled so far, read from the file at this moment; 0 when there is no file. Taken
  // before packing, like the other inputs.
  DWORD size = ::stat(tesnav::spool::spoolFilePath(JobId).c_str(), &st) == 0 ? static_cast<DWORD>(st.st_size) : 0;
  PrinterRecord printer;
  loadPrinter(h->printer, printer);
  // The two levels share fillJobCommon. Level 2 adds driver, devmode and size, and its devmode is
  // the printer's current default, not one saved with the job.
  size_t fixed = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
  return packAnswer(pJob, cbBuf, pcbNeeded, fixed, [&](LPBYTE base, Packer& p) {
    if (Level == 1) {
      fillJob1(reinterpret_cast<JOB_INFO_1W*>(base), p, rec, 1);
      return;
    }
    JOB_INFO_2W v{};
    fillJobCommon(v, p, rec);
    v.pNotifyName = p.put(rec.user);
    v.pPrintProcessor = p.put(u"winprint");
    v.pParameters = nullptr;
    v.pDriverName = p.put(rec.driver);
    v.pDevMode = reinterpret_cast<struct _devicemodeW*>(p.putBytes(handedDevmode(printer.devmode)));
    v.Position = 1;
    v.Size = size;
    v.PagesPrinted = 0;
    if (base) *reinterpret_cast<JOB_INFO_2W*>(base) = v;
  });
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<JobRecord> all = jobsOf(h->printer);
  std::vector<JobRecord> wanted;
  // FirstJob counts from 0. With five jobs, FirstJob 2 and NoJobs 2 pick indexes 2 and 3. A start
  // past the end gives an empty list, which succeeds with a count of 0.
  for (size_t i = FirstJob; i < all.size() && wanted.size() < NoJobs; ++i) wanted.push_back(all[i]);
  const size_t each = sizeof(JOB_INFO_1W);
  BOOL ok = packAnswer(pJob, cbBuf, pcbNeeded, each * wanted.size(), [&](LPBYTE base, Packer& p) {
    for (size_t i = 0; i < wanted.size(); ++i)
      fillJob1(base ? reinterpret_cast<JOB_INFO_1W*>(base + i * each) : nullptr, p, wanted[i],
               static_cast<DWORD>(FirstJob + i + 1));
  });
  if (ok) *pcReturned = static_cast<DWORD>(wanted.size());
  return ok;
}

// Supports removing a job, under either of its two commands. The job must belong to the handle's
// printer, as in GetJobW.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE, DWORD Command) {
  SpoolHandle* h = printerHandle(hPrinter);
  if (!h) return FALSE;
  if (Level != 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (Command != JOB_CONTROL_DELETE && Command != JOB_CONTROL_CANCEL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  JobRecord rec;
  if (!loadJob(JobId, rec) || !equalNoCase(rec.printer, h->printer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  deleteJob(JobId);
  return TRUE;
}

// Answers questions about a port in two layers. FALSE with a last error means the call itself was
// malformed; otherwise the call answers TRUE and the result of the command is in pdwStatus, so
// callers must check both.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  SpoolHandle* h = lookup(hXcv, SpoolHandle::kXcvPort);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!pszDataName || !pcbOutputNeeded || !pdwStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbOutputNeeded = 0;
  std::u16string command = pszDataName;
  if (command != u"GetConfigInfo") {
    *pdwStatus = ERROR_INVALID_PARAMETER;
    return TRUE;
  }
  PortConfig port;
  // An empty port name belongs to a handle on the monitor, which has no port to describe. The
  // settings asked for exist only for standard TCP/IP ports.
  if (h->port.empty() || loadPort(h->port, port) != ERROR_SUCCESS || !port.standardTcpIp) {
    *pdwStatus = ERROR_INVALID_PARAMETER;
    return TRUE;
  }
  // The length is checked before dwVersion is read, so a short input is never read past its end.
  if (!pInputData || cbInputData < sizeof(CONFIG_INFO_DATA_1) ||
      reinterpret_cast<const CONFIG_INFO_DATA_1*>(pInputData)->dwVersion != 1) {
    *pdwStatus = ERROR_INVALID_PARAMETER;
    return TRUE;
  }
  *pcbOutputNeeded = sizeof(PORT_DATA_1);
  // The needed size is set by now, which lets a caller ask with no output buffer first.
  if (!pOutputData || cbOutputData < sizeof(PORT_DATA_1)) {
    *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
    return TRUE;
  }
  // Built in a zeroed local and copied out whole at the end, so unused characters are zero and the
  // byte buffer of the caller needs no particular alignment.
  PORT_DATA_1 data{};
  auto copy = [](WCHAR* field, size_t capacity, const std::u16string& value) {
    // Capacity counts characters, not bytes. A field of 16 takes at most 15 characters of the
    // value, and the zero behind them comes from the cleared struct.
    size_t n = std::min(value.size(), capacity - 1);  // always zero-terminated inside the field
    std::memcpy(field, value.data(), n * 2);
  };
  copy(data.sztPortName, MAX_PORTNAME_LEN, port.name);
  data.dwVersion = 1;
  data.dwProtocol = port.protocol;
  data.cbSize = sizeof(PORT_DATA_1);
  copy(data.sztHostAddress, MAX_NETWORKNAME_LEN, port.hostAddress);
  copy(data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN, port.community);
  copy(data.sztQueue, MAX_QUEUENAME_LEN, port.queue);
  // An address too long for this field is left out instead of being cut, since a cut address could
  // name another host. The full text is in sztHostAddress, up to that field's own length.
  copy(data.sztIPAddress, MAX_IPADDR_STR_LEN, port.hostAddress.size() < MAX_IPADDR_STR_LEN ? port.hostAddress : u"");
  data.dwPortNumber = port.portNumber;
  data.dwSNMPEnabled = port.snmpEnabled;
  data.dwSNMPDevIndex = port.snmpDevIndex;
  std::memcpy(pOutputData, &data, sizeof data);
  *pdwStatus = ERROR_SUCCESS;
  return TRUE;
}

}  // extern "C"
