/*
 * Builds one log record for a print job and has an external library, loaded from the system
 * directory, format and write it. DriverLog gathers paper and event counts in a PaperCounter while
 * the job runs; writeRecord then hands them to DriverLogData with the print settings and lookup
 * sources. There the library initializes a TDRVLOG_INFO_3, DriverLogRecord fills it, and the
 * library formats the result. The structure holds bare pointers into texts the DriverLogRecord
 * owns, so that object must outlive the format calls. Counting and writing swallow their
 * exceptions, so a logging failure does not stop the job.
 */
#include "DriverLog.h"

#include <climits>
#include <new>
#include <stdexcept>

#include "DllFile.h"
#include "FileMemoryUtilities.h"
#include "MediaTypeDB.h"
#include "PaperDB.h"
#include "StringUtil.h"
#include "TrackIDWrapper.h"
#include "XLServices.h"

namespace {

// The accounting client's product key in its two spellings (half-width
// katakana and English). Its installer owns the real texts; they are kept
// here, in this one place.
const char16_t kMakerKey[] = u"SOFTWARE\\TESKA\\";
// AccountingClientKeys sets each spelling between kMakerKey and a closing "\\Registry"; a hit on
// either one counts as installed.
const char16_t* const kAccountingProductKeys[] = {
    u"\uFF71\uFF76\uFF73\uFF9D\uFF83\uFF68\uFF9D\uFF78\uFF9E\uFF78\uFF97\uFF72\uFF71\uFF9D\uFF84",
    u"AccountingClient",
};
const char16_t kAccountingValue[] = u"Version";

// The leading backslash is the separator: this is appended straight to the system directory.
// kLogSubfolder follows the same rule.
const char16_t kLibraryName[] = u"\\tdrvlg64.dll";
const char kLogSubfolder[] = "\\Temp\\PrintLog";
const char kDefaultWindowsFolder[] = "C:\\WINDOWS";
const char kDefaultLogFile[] = "CoreDrvLog.log";

// The initialize and format calls both get this number along with the TDRVLOG_INFO_3, so it has to
// change together with that structure.
const uint32_t kInfoVersion = 3;
const uint32_t kInitializeFlags = 4;
const uint32_t kWriteMode = 64;
// Order of preference: DriverLogData::write stops at the first type whose size query succeeds. If
// 10 and 9 are refused and 8 is accepted, the record is written as type 8.
const uint32_t kRecordTypes[] = {10, 9, 8, 7, 6};
// A formatted record beyond this is not believed.
const uint32_t kMaxRecordSize = 1u << 20;

// How a text setting reaches the record. Codes and passwords never do;
// who printed, and from where, appear only masked.
enum class Exposure { kClear, kMasked, kOmitted };
// The same length for each text, so the log does not even show how long the hidden value was.
const char kMask[] = "********";

// Ties a print setting to the structure member it fills, so that one loop in DriverLogRecord::fill
// serves the whole table. The member is a bare pointer; the text behind it comes from keep.
struct TextField {
  const char16_t* setting;
  const char* TDRVLOG_INFO_3::*field;
  Exposure exposure;
};
// A new text setting needs a row here and a deliberate choice of exposure. A kOmitted row
// documents the setting but leaves its member as the initialize call set it.
const TextField kTextFields[] = {
    {u"hostmachinename", &TDRVLOG_INFO_3::hostMachineName, Exposure::kMasked},
    {u"windowslogonusername", &TDRVLOG_INFO_3::windowsLogonUserName, Exposure::kMasked},
    {u"driverfilename", &TDRVLOG_INFO_3::driverFileName, Exposure::kClear},
    {u"printericonname", &TDRVLOG_INFO_3::printerIconName, Exposure::kClear},
    {u"drivername", &TDRVLOG_INFO_3::driverName, Exposure::kClear},
    {u"portname", &TDRVLOG_INFO_3::portName, Exposure::kClear},
    {u"jobname", &TDRVLOG_INFO_3::jobName, Exposure::kClear},
    {u"userid", &TDRVLOG_INFO_3::userId, Exposure::kMasked},
    {u"usercode", &TDRVLOG_INFO_3::userCode, Exposure::kOmitted},
    {u"loginusername", &TDRVLOG_INFO_3::loginUserName, Exposure::kMasked},
};

struct Code {
  const char16_t* value;
  int32_t code;
};
// Maps the words of one setting to the number logged for it. A word missing from codes leaves the
// member at its initialized value.
struct CodeTable {
  const char16_t* setting;
  int32_t TDRVLOG_INFO_3::*field;
  std::vector<Code> codes;
};
// The numbers are the log's own and do not follow the order of the words: six pages per sheet
// gives 5 but nine gives 3. Several words may share a number, as the four single staple positions
// share 1.
const CodeTable kCodeTables[] = {
    {u"layout",
     &TDRVLOG_INFO_3::layout,
     {{u"1pagepersheet", 0},
      {u"2pagespersheet", 1},
      {u"4pagespersheet", 2},
      {u"6pagespersheet", 5},
      {u"9pagespersheet", 3},
      {u"16pagespersheet", 4}}},
    {u"staple",
     &TDRVLOG_INFO_3::staple,
     {{u"off", 0},
      {u"topleftslant", 1},
      {u"toprightslant", 1},
      {u"topleft", 1},
      {u"topright", 1},
      {u"2attop", 2},
      {u"2atleft", 2},
      {u"2atright", 2},
      {u"2atcenter", 2}}},
    {u"colorbw", &TDRVLOG_INFO_3::colorBw, {{u"color", 0}, {u"blackandwhite", 1}}},
    {u"jobtype",
     &TDRVLOG_INFO_3::jobType,
     {{u"normalprint", 0},
      {u"documentserver", 1},
      {u"sampleprint", 2},
      {u"lockedprint", 3},
      {u"holdprint", 5},
      {u"storedprint", 6},
      {u"storedprintshared", 6},
      {u"storeandprint", 8},
      {u"storeandprintshared", 8},
      {u"documentserverrgb", 9}}},
    {u"booklet", &TDRVLOG_INFO_3::booklet, {{u"off", 0}, {u"booklet", 2}, {u"nonreductionbooklet", 4}}},
    {u"ringbinding",
     &TDRVLOG_INFO_3::ringBinding,
     {{u"off", 0},
      {u"ringbindingleft", 2},
      {u"ringbindingtop", 2},
      {u"ringbindingright", 2},
      {u"ringbindingleftpunchonly", 1},
      {u"ringbindingtoppunchonly", 1},
      {u"ringbindingrightpunchonly", 1}}},
};
// Kept out of kCodeTables because the name of the setting to read depends on the slip sheet. The
// three bypass words share 254, and tray3lct logs as tray3.
const std::vector<Code> kInputTrays = {
    {u"autotrayselect", 0},
    {u"tray1", 1},
    {u"tray2", 2},
    {u"tray3", 3},
    {u"tray3lct", 3},
    {u"tray4", 4},
    {u"tray5", 5},
    {u"tray6", 6},
    {u"tray7", 7},
    {u"bypasstray", 254},
    {u"onesheetbypass", 254},
    {u"frontbypasstray", 254},
    {u"largecapacitytray", 100},
};

// Clears the value first because callers reuse one string for many settings; an earlier text must
// not pass for this one.
bool setting(const XLPrintMode& printMode, const char16_t* name, std::u16string& value) {
  value.clear();
  return printMode.getSetting(name, value);
}

// Exact, case-sensitive match. On a miss the code is left untouched, so callers can keep their
// default.
bool lookUp(const std::vector<Code>& codes, const std::u16string& value, int32_t& code) {
  for (const Code& entry : codes)
    if (value == entry.value) {
      code = entry.code;
      return true;
    }
  return false;
}

// A failed conversion gives an empty string, not whatever part had been converted.
std::string ansi(const std::u16string& text) {
  std::string out;
  return WideToAnsiChecked(text, out) ? out : std::string();
}

// The driver core's databases behind the record's lookups.
class CoreDriverLogSources final : public DriverLogSources {
 public:
  // Holds references only, so the three objects must outlive this one. writeJobRecord keeps it on
  // the stack for a single call.
  CoreDriverLogSources(PaperDB& papers, MediaTypeDB& mediaTypes, TrackIDProvider& trackIds)
      : papers_(papers), mediaTypes_(mediaTypes), trackIds_(trackIds) {}
  bool paperLogId(const std::u16string& paper, int32_t& id) const override {
    return papers_.getLogId(paper.c_str(), &id);
  }
  std::u16string paperLogText(const std::u16string& paper) const override {
    // A paper without a log text comes back as null, which must not reach the string constructor.
    const char16_t* text = papers_.getLogString(paper.c_str());
    return text ? std::u16string(text) : std::u16string();
  }
  bool mediaTypeValues(const std::u16string& mediaType, int32_t& first, int32_t& second) const override {
    return mediaTypes_.getLogIds(mediaType.c_str(), &first, &second);
  }
  const char* trackId() const override { return trackIds_.getTrackID(); }

 private:
  PaperDB& papers_;
  MediaTypeDB& mediaTypes_;
  TrackIDProvider& trackIds_;
};

}  // namespace

// ---------------------------------------------------------------------------

void PaperCounter::countPaper(const std::u16string& paper) {
  // The count is tested as well as the name: if the first paper has an empty name, the count is 1
  // afterwards and a later paper does not take its place.
  if (paperCount_ == 0 && firstPaper_.empty()) firstPaper_ = paper;
  ++pages_[paper];
  ++paperCount_;
}

// The caller owns firstPaperText and must keep it alive and unchanged as long as info is used,
// because info points into it.
void PaperCounter::fill(TDRVLOG_INFO_3& info, const DriverLogSources& sources, std::string& firstPaperText) const {
  info.paperCount = paperCount_;
  info.eventCount = eventCount_;
  if (!firstPaper_.empty()) {
    firstPaperText = ansi(sources.paperLogText(firstPaper_));
    info.firstPaperText = firstPaperText.c_str();
  }
  // Taken from the arrays themselves, so the range tests below follow if the structure's arrays
  // change size.
  const int32_t kLowCount = static_cast<int32_t>(sizeof(info.paperPages) / sizeof(info.paperPages[0]));
  const int32_t kHighCount = static_cast<int32_t>(sizeof(info.paperPages1000) / sizeof(info.paperPages1000[0]));
  for (const auto& entry : pages_) {
    // Ids from 1000 up have their own array: id 1003 adds to paperPages1000[3] if the array
    // reaches that far. Counts are added, not assigned, because several paper names may share an
    // id.
    int32_t id = -1;
    // Ids the structure has no counter for go with the papers without an
    // id, never into the neighbouring fields.
    if (!sources.paperLogId(entry.first, id))
      info.otherPaperPages += entry.second;
    else if (id >= 0 && id < kLowCount)
      info.paperPages[id] += entry.second;
    else if (id >= 1000 && id < 1000 + kHighCount)
      info.paperPages1000[id - 1000] += entry.second;
    else
      info.otherPaperPages += entry.second;
  }
}

// ---------------------------------------------------------------------------

const char* DriverLogRecord::keep(std::string text) {
  // Each text gets its own heap object. A vector of plain strings would move them when it grows,
  // and short texts stored inside the string object would leave info with dangling pointers.
  texts_.push_back(std::make_unique<std::string>(std::move(text)));
  return texts_.back()->c_str();
}

// Expects a structure the library has already initialized, and overwrites just what the job knows.
// A setting that is absent mostly leaves its member alone, so the library's defaults show through.
void DriverLogRecord::fill(TDRVLOG_INFO_3& info, const XLPrintMode& printMode, const DriverLogSources& sources,
                           const PaperCounter* counter) {
  info.minusOne0 = -1;
  info.fixed255 = 255;
  info.minusOne8 = -1;
  info.zero452 = 0;
  info.one488 = 1;
  info.seven496 = 7;
  info.max500 = INT_MAX;
  GetLocalTime(&info.time);

  std::u16string value;
  for (const TextField& text : kTextFields) {
    // Omitted settings are skipped before they are read. A masked one gets the mask whenever the
    // setting exists, even with an empty value.
    if (text.exposure == Exposure::kOmitted || !setting(printMode, text.setting, value)) continue;
    info.*text.field = keep(text.exposure == Exposure::kMasked ? std::string(kMask) : ansi(value));
  }
  if (setting(printMode, u"copies", value)) info.copies = ParseLong(value);
  // Here anything but "off" counts as on, whereas slip sheet and perfect binding need exactly
  // "on".
  if (setting(printMode, u"duplex", value) && value != u"off") info.duplex = 1;
  std::u16string slipSheet;
  // Remembered beyond this flag because it also decides which tray and media type settings are
  // read further down.
  const bool slipSheetOn = setting(printMode, u"slipsheet", slipSheet) && slipSheet == u"on";
  if (slipSheetOn) info.slipSheet = 1;
  if ((setting(printMode, u"tonersaving", value) && value != u"off") ||
      (setting(printMode, u"economycolormode", value) && value != u"off"))
    info.tonerSaving = 1;
  if (setting(printMode, u"perfectbinding", value) && value == u"on") info.perfectBinding = 1;
  for (const CodeTable& table : kCodeTables) {
    int32_t code = 0;
    if (setting(printMode, table.setting, value) && lookUp(table.codes, value, code)) info.*table.field = code;
  }
  int32_t tray = 0;
  // With slip sheets on, the transparency tray is logged in place of the standard pages' tray. An
  // unknown tray word leaves inputTray unchanged.
  if (setting(printMode, slipSheetOn ? u"transparency_inputtray" : u"standardpages_inputtray", value) &&
      lookUp(kInputTrays, value, tray))
    info.inputTray = tray;
  if (setting(printMode, slipSheetOn ? u"transparency_mediatype" : u"standardpages_mediatype", value)) {
    int32_t first = 0, second = 0;
    // A failed lookup may have set one of the two numbers; both are zeroed so that no half pair is
    // logged.
    if (!sources.mediaTypeValues(value, first, second)) first = second = 0;
    info.mediaType1 = first;
    info.mediaType2 = second;
  }
  // Copied, so the record does not depend on how long the provider keeps its text.
  if (const char* trackId = sources.trackId()) info.trackId = keep(trackId);
  if (counter) {
    // The string goes into texts_ before the counter fills it, because info will point at its
    // characters; a local string would be gone by the format call.
    texts_.push_back(std::make_unique<std::string>());
    counter->fill(info, sources, *texts_.back());
  }
}

// ---------------------------------------------------------------------------

DriverLogData::DriverLogData(std::unique_ptr<DllFile> library) : library_(std::move(library)) {}

DriverLogData::~DriverLogData() = default;

// Null when the library does not load; DriverLog::create then falls back to the NullDriverLog.
std::unique_ptr<DriverLogData> DriverLogData::create(const std::u16string& libraryPath) {
  std::unique_ptr<DllFile> library = DllFile::create(libraryPath);
  if (!library) return nullptr;
  return std::unique_ptr<DriverLogData>(new DriverLogData(std::move(library)));
}

// True means that a record was formatted and handed to the library's write function, whose own
// result is not part of the answer.
bool DriverLogData::write(const XLPrintMode& printMode, const DriverLogSources& sources, const PaperCounter* counter) {
  auto initialize = library_->function<TDrvLogInitializeInfoFn>("TDrvLogInitializeInfo");
  if (!initialize) return false;
  std::unique_ptr<TDRVLOG_INFO_3> info(new TDRVLOG_INFO_3{});
  if (initialize(kInfoVersion, info.get(), kInitializeFlags) != 0) return false;
  // Held in a member, not a local, so the texts info points to stay alive through both format
  // calls. The next write replaces them.
  record_.reset(new DriverLogRecord);
  record_->fill(*info, printMode, sources, counter);

  auto format = library_->function<TDrvLogFormatRecordFn>("TDrvLogFormatRecord");
  auto writeRecord = library_->function<TDrvLogWriteRecordFn>("TDrvLogWriteRecord");
  if (!format || !writeRecord) return false;
  std::u16string fileSetting;
  setting(printMode, u"loggingfilename", fileSetting);
  for (uint32_t type : kRecordTypes) {
    uint32_t size = 0;
    // With no buffer this asks just for the size. A status other than 0 means this type is not
    // available, and the next one is tried.
    if (format(type, kInfoVersion, info.get(), nullptr, 0, &size) != 0) continue;
    // Once a type has been accepted, a bad size ends the attempt instead of moving on to the next
    // type. The limit is 1 << 20, or 1048576 bytes.
    if (size == 0 || size > kMaxRecordSize) return false;
    std::vector<char> buffer(size, 0);
    uint32_t written = 0;
    if (format(type, kInfoVersion, info.get(), buffer.data(), size, &written) != 0) return false;
    const std::string folder = DriverLogFolder();
    const std::string file = DriverLogFileName(fileSetting);
    writeRecord(folder.c_str(), file.c_str(), kWriteMode, type, buffer.data(), 0);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

std::unique_ptr<DriverLogInterface> DriverLog::create(const std::u16string& loggingMode) {
  try {
    // An empty mode and "0" both mean logging is off. The registry is read only when the mode asks
    // for logging, and the library is loaded last.
    if (loggingMode.empty() || loggingMode == u"0" || AccountingClientInstalled())
      return std::unique_ptr<DriverLogInterface>(new NullDriverLog);
    std::unique_ptr<DriverLogData> data = DriverLogData::create(DriverLogLibraryPath());
    if (!data) return std::unique_ptr<DriverLogInterface>(new NullDriverLog);
    return std::unique_ptr<DriverLogInterface>(new DriverLog(std::move(data)));
  } catch (const std::bad_alloc&) {
    // Only a failed allocation is translated; other exceptions pass through as they are.
    throw std::runtime_error("Bad Allocation : DriverLog.");
  }
}

void DriverLog::countPaper(const std::u16string& paper) {
  try {
    // Made on first use. A job that counted nothing has no counter, and fill then leaves the count
    // members alone.
    if (!counter_) counter_.reset(new PaperCounter);
    counter_->countPaper(paper);
  } catch (...) {
  }
}

void DriverLog::countEvent() {
  try {
    if (!counter_) counter_.reset(new PaperCounter);
    counter_->countEvent();
  } catch (...) {
  }
}

void DriverLog::writeJobRecord(const XLPrintMode* printMode, PaperDB* paperDB, MediaTypeDB* mediaTypeDB,
                               TrackIDProvider* trackId) {
  if (!printMode || !paperDB || !mediaTypeDB || !trackId) return;
  CoreDriverLogSources sources(*paperDB, *mediaTypeDB, *trackId);
  writeRecord(*printMode, sources);
}

bool DriverLog::writeRecord(const XLPrintMode& printMode, const DriverLogSources& sources) {
  try {
    // The counter may be null here; DriverLogRecord::fill allows for that.
    return data_ && data_->write(printMode, sources, counter_.get());
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------

const std::vector<std::u16string>& AccountingClientKeys() {
  // Built once, at the first call, and shared from then on, so the returned reference stays valid.
  static const std::vector<std::u16string> keys = [] {
    std::vector<std::u16string> list;
    for (const char16_t* product : kAccountingProductKeys)
      list.push_back(std::u16string(kMakerKey) + product + u"\\Registry");
    return list;
  }();
  return keys;
}

// The presence of the value is what counts; the number read is not used.
bool AccountingClientInstalled() {
  for (const std::u16string& key : AccountingClientKeys()) {
    DWORD version = 0;
    if (ReadMachineRegistryDword(key.c_str(), kAccountingValue, &version)) return true;
  }
  return false;
}

std::u16string DriverLogLibraryPath() {
  WCHAR folder[MAX_PATH] = {};
  // The call returns the length without terminator when the path fits, and the needed size when it
  // does not. Only a result below MAX_PATH describes text in the buffer.
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::u16string(folder, length < MAX_PATH ? length : 0) + kLibraryName;
}

// Falls back to the default Windows folder when the call fails, the path is too long or it has no
// ANSI form. A Windows folder of D:\\WIN gives D:\\WIN\\Temp\\PrintLog.
std::string DriverLogFolder() {
  WCHAR folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  std::string windows = length > 0 && length < MAX_PATH ? ansi(std::u16string(folder, length)) : std::string();
  if (windows.empty()) windows = kDefaultWindowsFolder;
  return windows + kLogSubfolder;
}

// Accepts a bare file name and answers anything else with the default, so the log stays in its
// folder. "job1.log" is kept; "a/b.log", "c:x.log" and "a..b.log" are not.
std::string DriverLogFileName(const std::u16string& name) {
  if (name.empty() || name.find(u"..") != std::u16string::npos) return kDefaultLogFile;
  for (char16_t c : name)
    if (c < 0x20 || c == 0x7F || std::u16string(u"\\/:*?\"<>|").find(c) != std::u16string::npos) return kDefaultLogFile;
  // Trailing dots and spaces would be dropped by the file system, leaving
  // another name than the one asked for.
  if (name.back() == u'.' || name.back() == u' ') return kDefaultLogFile;
  // The name must survive the trip to ANSI and back. A character the code page replaces with a
  // similar one would otherwise open a file of another name.
  std::string file;
  if (!WideToAnsiChecked(name, file) || file.empty() || AnsiToWide(file) != name) return kDefaultLogFile;
  return file;
}
