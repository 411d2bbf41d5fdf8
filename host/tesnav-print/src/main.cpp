// tesnav-print: plays the print system for one job.
//   tesnav-print <page description.json> <output file> [--printer <name>]
//                [--set <name>=<value>]... [--account]
// --set changes a job setting of the description; --account prints what the
// job holds (pages, sheets, media, settings, bytes), read back from it.
// Loads the printer's graphics module (as its install record names it),
// enables a PDEV from the printer's devmode with the description's job
// settings, creates the surface, runs the document and its pages through the
// drawing hooks, and copies the job's spool file to the output file. The
// printer interface module beside it gets the document events of the device
// context.
#include <json/json.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "CommandLine.h"
#include "SettingNames.h"
#include "DocumentEvents.h"
#include "DriverHook.h"
#include "DriverConfig.h"
#include "DriverModules.h"
#include "JobAccount.h"
#include "JobOutput.h"
#include "JobReadBack.h"
#include "JobTypeNeeds.h"
#include "WatermarkPresets.h"
#include "DescriptionCheck.h"
#include "PageDescription.h"
#include "KeptPages.h"
#include "KeptPictures.h"
#include "PatternBrushes.h"
#include "PclxlReader.h"
#include "PopupAnswers.h"
#include "SheetPages.h"
#include "PrintHost.h"
#include "JobDevmode.h"
#include "ModelItems.h"
#include "PrinterInstall.h"
#include "DamagedHives.h"
#include "DamagedPrinter.h"
#include "PrinterCustomization.h"
#include "PrinterInterface.h"
#include "SavedDevmode.h"
#include "RasterBands.h"
#include "SystemError.h"
#include "ValidatedDevmode.h"
#include "tesnav/Ddi.h"
#include "tesnav/Debug.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

typedef BOOL (*EnableDriverFn)(ULONG, ULONG, DRVENABLEDATA*);
typedef DHPDEV (*EnablePdevFn)(DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, WCHAR*, HANDLE);
typedef VOID (*PdevFn)(DHPDEV);
typedef VOID (*CompletePdevFn)(DHPDEV, HDEV);
typedef HSURF (*EnableSurfaceFn)(DHPDEV);
typedef BOOL (*StartDocFn)(SURFOBJ*, WCHAR*, DWORD);
typedef BOOL (*EndDocFn)(SURFOBJ*, FLONG);
typedef BOOL (*PageFn)(SURFOBJ*);

// A printer the print system has not initialised yet (no folder of its own
// in the driver's local storage) is installed as the print system does:
// through the printer event of the printer interface module in its driver
// folder, which also gives the printer its default devmode.
void initialisePrinter(const tesnav::spool::PrinterConfig& config) {
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<WCHAR*>(config.name.c_str()), &admin, &all)) return;
  DWORD type = 0, needed = 0;
  bool initialised = GetPrinterDataExW(admin, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type,
                                       nullptr, 0, &needed) != ERROR_FILE_NOT_FOUND;
  ClosePrinter(admin);
  if (!initialised) tesnav::host::installPrinter(config);
}

// The printer opened for the run, closed on every way out.
class OpenedPrinter {
 public:
  OpenedPrinter() = default;
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  ~OpenedPrinter() { close(); }
  bool open(const std::u16string& name) {
    return OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &handle_, nullptr) != FALSE;
  }
  HANDLE get() const { return handle_; }
  void close() {
    if (handle_) ClosePrinter(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// The spooler job of the run: deleted unless it was finished, so that a run
// that stops leaves no incomplete job behind.
class SpoolJob {
 public:
  explicit SpoolJob(HANDLE printer) : printer_(printer) {}
  SpoolJob(const SpoolJob&) = delete;
  SpoolJob& operator=(const SpoolJob&) = delete;
  ~SpoolJob() {
    if (printer_) AbortPrinter(printer_);
  }
  void finish() {
    EndDocPrinter(printer_);
    printer_ = nullptr;
  }

 private:
  HANDLE printer_;
};

// A page of the spooled job, from its start to its end.
class SpooledPage {
 public:
  explicit SpooledPage(HANDLE printer) : printer_(printer) { StartPagePrinter(printer_); }
  SpooledPage(const SpooledPage&) = delete;
  SpooledPage& operator=(const SpooledPage&) = delete;
  ~SpooledPage() { EndPagePrinter(printer_); }

 private:
  HANDLE printer_;
};

const tesnav::cli::Tool kTool{
    "tesnav-print",
    "usage: tesnav-print <page description.json> <output file> [--printer NAME] [--set NAME=VALUE]... [--account]\n"
    "  prints the page description through the printer's driver, as an application would, and copies\n"
    "  the job (job commands, then the PCL XL stream) to the output file\n"
    "  --printer NAME    the printer (tesnav-spool list); without it the sample printer\n"
    "                    \"Tesnav Sample Printer\", added to the root ($TESNAV_ROOT) the first time\n"
    "  --set NAME=VALUE  a job setting by the model's item and option names (tesnav-sheet --list shows\n"
    "                    them), over the user's saved preferences and the description's \"settings\"\n"
    "  --account         reads the job back and tells its pages, sheets, media, each setting as printed\n"
    "                    (and what the model's rules changed), and its bytes\n"
    "  --dialog-enter CAPTION=TEXT  types TEXT into the field of that caption of each print-time dialog\n"
    "                    that has one (the job type's user ID and password, a user code, ...)\n"
    "  --dialog-ok       closes each print-time dialog with OK (else it is cancelled and nothing prints)\n"
    "exit status: 0 printed, 2 a mistake in the command line or the description, 1 an error of the system\n"};

int fail(const std::string& what, int status = 1) { return tesnav::cli::failure(kTool, what, status); }

// The account of the job the output file holds: that of the spool file
// read while the job was written, of which the output is a copy; the output
// is read again whole only where its size is not the one read.
JobAccount accountOfOutput(JobAccount spooled, const std::string& output) {
  std::ifstream written(output, std::ios::binary | std::ios::ate);
  const std::streamoff size = written.tellg();
  if (size >= 0 && size_t(size) == spooled.totalBytes) return spooled;
  std::vector<uint8_t> bytes(size_t(std::max<std::streamoff>(0, size)));
  written.seekg(0);
  written.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(size_t(written.gcount()));
  return readJobAccount(bytes);
}

// ": " and the last text the driver wrote to its debug output, without its
// line end; empty when it wrote none.
std::string driverReason(const std::vector<std::u16string>& said) {
  if (said.empty()) return {};
  std::string text = tesnav::utf8FromUtf16(said.back());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? std::string() : ": " + text;
}

// A command line that cannot be run: the fault, then the usage; status 2.
int usage(const std::string& what) { return tesnav::cli::mistake(kTool, what); }

// Why a printer showed no print-time dialog: it asks nothing at print time
// unless its customization switches a dialog on.
std::string noDialogReason(HANDLE printer, const std::string& printerName) {
  if (tesnav::host::PrinterCustomization(printer).find("popupbeforeprint") == std::string::npos)
    return "\"" + printerName + "\" asks nothing at print time; `tesnav-spool set \"" + printerName +
           "\" --ask-at-print jobtype` makes it ask for the job type's user ID and password";
  return "the job needs none of the dialogs \"" + printerName + "\" asks at print time";
}

// A label as it reads, as a dialog's caption is read (SheetPages.h).
std::string withoutMark(const std::u16string& label) { return tesnav::utf8FromUtf16(withoutMnemonics(label)); }

// What the job's type needs and the job's codes do not give, and where to
// give it (the print-time dialog that asked it, else the printing
// preferences or a dialog the printer asks); empty when nothing lacks.
// `saved` are the job codes as they stood before the dialogs (the
// printer interface's job-code names); a field of a dialog closed with OK
// gives its setting or leaves it empty.
std::string jobCodesLack(const tesnav::host::PrinterInterface& driver, HANDLE printer, const Json::Value& saved,
                         const std::string& printerName, const PopupAnswers& popups) {
  if (!saved.isObject() || JobTypeLack(saved).empty()) return std::string();
  // The settings by the labels the sheet and the dialogs show them with.
  const std::unique_ptr<ModelItems> model = ModelItems::open(driver, printer);
  const std::vector<ModelItem> items = model ? model->items() : std::vector<ModelItem>();
  const auto labelOf = [&](const std::string& name) {
    for (const ModelItem& item : items)
      if (item.named.name == tesnav::utf16FromUtf8(name)) return withoutMark(item.named.label);
    return name;
  };
  Json::Value codes = saved;
  codes["given"] = Json::Value(Json::arrayValue);
  for (const Json::Value& name : saved["given"])
    if (popups.filled(tesnav::utf16FromUtf8(labelOf(name.asString()))) != 0) codes["given"].append(name);
  for (const char* name : {"userid", "password"})
    if (popups.filled(tesnav::utf16FromUtf8(labelOf(name))) == 1) codes["given"].append(name);
  const std::string setting = JobTypeLack(codes);
  if (setting.empty()) return std::string();
  std::string jobType = codes["jobtype"].asString();
  const std::string label = labelOf(setting);
  for (const ModelItem& item : items)
    if (item.named.name == u"jobtype")
      for (const tesnav::cli::Named& option : item.options)
        if (option.name == tesnav::utf16FromUtf8(codes["jobtype"].asString()))
          jobType = withoutMark(option.label);
  const std::string dialog = popups.dialogWith(tesnav::utf16FromUtf8(label));
  const std::string where =
      !dialog.empty()
          ? "in the print-time dialog \"" + dialog + "\" (--dialog-enter \"" + label + "=...\")"
          : "in the printing preferences (tesnav-sheet \"" + printerName + "\" --set " + setting +
                "=... --save), or in the print-time dialog once the printer asks for it (tesnav-spool set \"" +
                printerName + "\" --ask-at-print jobtype, then --dialog-enter \"" + label + "=...\")";
  return "the job type \"" + jobType + "\" needs \"" + label + "\": give it " + where;
}

// The message boxes of the run that no dialog's outcome told, each told
// in its words ("message: <caption>: <text>") as the run ends.
class BoxesTold {
 public:
  explicit BoxesTold(const PopupAnswers& popups) : popups_(popups), first_(tesnav::msgbox::records().size()) {}
  BoxesTold(const BoxesTold&) = delete;
  BoxesTold& operator=(const BoxesTold&) = delete;
  ~BoxesTold() {
    for (const std::string& line : popups_.untoldBoxes(first_)) std::printf("%s\n", line.c_str());
  }

 private:
  const PopupAnswers& popups_;
  const size_t first_;
};

}  // namespace

namespace {

// What the command line asks for.
struct Options {
  std::string input, output, printerName = "Tesnav Sample Printer";
  std::vector<std::pair<std::string, std::string>> changes;
  bool account = false, printerNamed = false;
  // The answers of the print-time dialogs.
  std::vector<PopupAnswers::Entry> dialogEntries;
  bool dialogOk = false;
};

// The first setting asked for that the job's validated devmode does not
// hold; empty when it holds them all.
std::string uncarriedSetting(const Json::Value& asked, const Json::Value& carried) {
  for (const std::string& name : asked.getMemberNames())
    if (!carried.isMember(name)) return name;
  return std::string();
}

// Of the preferences the job keeps, those it prints: the watermark's own
// items only with the watermark on.
void printedPreferences(Json::Value& preferences, const Json::Value& printed) {
  const std::string watermark = printed.isObject() && printed.isMember("wmk_print")
                                    ? printed["wmk_print"].asString()
                                    : preferences.get("wmk_print", "off").asString();
  if (watermark == "on") return;
  for (const std::string& name : preferences.getMemberNames())
    if (name.rfind("wmk_", 0) == 0 && name != "wmk_print") preferences.removeMember(name);
}

// The names of the settings the command line and the description ask for.
std::vector<std::string> checkedItems(const std::vector<std::pair<std::string, std::string>>& changes,
                                      const Json::Value* described) {
  std::vector<std::string> names;
  for (const auto& change : changes) names.push_back(change.first);
  if (described)
    for (const std::string& name : (*described)["settings"].getMemberNames()) names.push_back(name);
  return names;
}

// The first setting of the description's "settings" the model does not take,
// told with its path in the document; empty when it takes them all.
std::string descriptionSettingsRefusal(const ModelItems& model, const Json::Value& settings) {
  for (const std::string& name : settings.getMemberNames()) {
    const std::string why = model.refusal(name, settings[name].asString());
    if (!why.empty()) return "settings." + name + ": " + why;
  }
  return std::string();
}

int print(const Options& o, DescriptionCheck& description) {
  const std::string &input = o.input, &output = o.output, &printerName = o.printerName;
  // The command line's settings, by the model's names once they are read.
  std::vector<std::pair<std::string, std::string>> changes = o.changes;
  const bool account = o.account;
  // A fault of the start-up is told once the description has passed: a
  // faulty description's message wins.
  std::string message;
  const auto startFailed = [&](const std::string& what, int status = 1) {
    return description.verdict(message) ? fail(what, status) : fail(message, 2);
  };

  tesnav::host::WarnOfSetAsideHives("tesnav-print");
  std::u16string name = tesnav::utf16FromUtf8(printerName);
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(name, config)) {
    const std::string damaged = tesnav::host::DamagedPrinterText(name);
    if (!damaged.empty()) return startFailed(damaged);
    // Only the sample printer is set up here; others are made by
    // tesnav-spool add.
    if (o.printerNamed) return startFailed(tesnav::cli::noPrinter(printerName));
    config = tesnav::spool::PrinterConfig{};
    config.name = name;
    if (!tesnav::spool::addPrinter(config)) return startFailed("cannot add the printer " + printerName);
    tesnav::spool::getPrinter(name, config);
    std::fprintf(stderr, "tesnav-print: no --printer given: the sample printer \"%s\" is added to %s\n",
                 printerName.c_str(), tesnav::rootFolder().c_str());
  }
  const tesnav::host::DriverModules modules = tesnav::host::driverModulesOf(config);
  // The printer interface answers for the driver's devmode and model.
  const std::unique_ptr<tesnav::host::PrinterInterface> driver =
      tesnav::host::PrinterInterface::load(modules.printerInterface);
  if (!driver)
    return startFailed(modules.printerInterface.empty()
                           ? "the printer's driver names no printer interface module"
                           : "cannot load the printer interface module " + modules.printerInterface);
  // Every module finds its siblings through the driver's configuration.
  if (const std::string fault = tesnav::host::DriverConfigFault(modules.folder); !fault.empty())
    return startFailed(fault);
  initialisePrinter(config);

  OpenedPrinter opened;
  if (!opened.open(name)) return startFailed("cannot open " + printerName);
  const HANDLE printer = opened.get();
  // A setting the printer's model does not have, or a value that is none of
  // its options, is refused before the job starts. The model's items are
  // asked for only where a setting is checked (those items alone) or the
  // account tells the preferences chosen (every item).
  const Json::Value* described = description.head();
  const bool describedSettings = described && described->isMember("settings") && !(*described)["settings"].empty();
  std::unique_ptr<ModelItems> modelItems =
      account ? ModelItems::open(*driver, printer)
      : !changes.empty() || describedSettings
          ? ModelItems::openNamed(*driver, printer, checkedItems(changes, describedSettings ? described : nullptr))
          : nullptr;
  // An item or an option named by its label, as the sheet shows it, is
  // taken by its name; the labels are read only when the names do not take
  // a change.
  if (modelItems && !modelItems->firstRefusal(changes).empty()) {
    if (!account)
      if (std::unique_ptr<ModelItems> labelled = ModelItems::open(*driver, printer)) modelItems = std::move(labelled);
    for (auto& change : changes) change = modelItems->byName(change.first, change.second);
  }
  // A watermark preset is named in any shipped language.
  for (auto& change : changes)
    if (modelItems && change.first == "wmk_namelist" && !modelItems->refusal(change.first, change.second).empty())
      if (const std::string preset = PresetInRunLanguage(*driver, printer, change.second); !preset.empty())
        change.second = preset;
  const std::string refused = modelItems ? modelItems->firstRefusal(changes) : std::string();
  if (!refused.empty()) return startFailed(refused, 2);
  // The description's settings are refused as the command line's are, a
  // fault of the description.
  const std::string misnamed =
      modelItems && describedSettings ? descriptionSettingsRefusal(*modelItems, (*described)["settings"]) : "";
  if (!misnamed.empty()) return startFailed(misnamed, 2);

  DriverTime driverTime;
  HMODULE module = nullptr;
  {
    DriverTimer load(&driverTime);
    if (!modules.graphics.empty()) module = LoadLibraryW(tesnav::windowsPath(modules.graphics).c_str());
  }
  if (!module)
    return startFailed(modules.graphics.empty() ? "the printer's driver names no graphics module"
                                                : "cannot load the graphics module " + modules.graphics);
  auto enableDriver = TimedHook<EnableDriverFn>(
      reinterpret_cast<EnableDriverFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvEnableDriver"))),
      &driverTime);
  DRVENABLEDATA ded{};
  if (!enableDriver || !enableDriver(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded))
    return startFailed("DrvEnableDriver failed");

  // The document's own members, with the command line's settings on top.
  const Json::Value* head = description.head();
  if (!head) {
    description.verdict(message);
    return fail(message, 2);
  }
  Json::Value doc = *head;
  for (const auto& c : changes) doc["settings"][c.first] = c.second;

  // The user's devmode as the print system hands it to an application
  // (whole, with the settings chosen in the printing preferences), with the
  // description's settings on top.
  const std::string savedFault = tesnav::host::SavedDevmodeFault(*driver, name);
  if (!savedFault.empty()) std::fprintf(stderr, "tesnav-print: warning: %s\n", savedFault.c_str());
  const std::string damagedOptions = tesnav::host::DamagedDeviceOptionsText(*driver, printer, name);
  if (!damagedOptions.empty()) std::fprintf(stderr, "tesnav-print: warning: %s\n", damagedOptions.c_str());
  const std::vector<BYTE> user = UserDevmode(*driver, printer, name);
  std::vector<BYTE> devmode = JobDevmode(*driver, printer, name, user, doc["settings"]);
  // What the user chose in the printing preferences and the job kept.
  Json::Value preferences = modelItems
                                      ? modelItems->chosenPreferences(DevmodeSettings(*driver, user), doc["settings"])
                                      : Json::Value(Json::objectValue);
  if (devmode.empty()) return startFailed("the job's settings do not fit the devmode");
  // The settings as the driver takes them, the model's constraints applied:
  // the job prints with these.
  Json::Value printedSettings;
  if (!ValidateJobDevmode(*driver, name, devmode, printedSettings)) {
    printedSettings = Json::Value(Json::objectValue);
  } else if (const std::string kept = uncarriedSetting(doc["settings"], printedSettings); !kept.empty()) {
    // The job codes (job type, user code, passwords, ...) and the printer's
    // own settings are not a job's devmode's to carry: asked for here they
    // would not reach the job, which would print without them.
    return startFailed("\"" + kept +
                           "\" is not carried by a job's settings: choose it in the printing preferences "
                           "(tesnav-sheet --set " +
                           kept + "=... --save) or answer it in the print-time dialog (--dialog-enter)",
                       2);
  }
  printedPreferences(preferences, printedSettings);
  // The printer interface sees the device context made, as the print system
  // shows it: the devmode the context uses is the interface's stamped copy.
  DocumentEvents events(modules.printerInterface, config.driverFile, printer);
  {
    DriverTimer timer(&driverTime);
    events.createDC(devmode, name);
  }
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = driverHook<EnablePdevFn>(ded, INDEX_DrvEnablePDEV, &driverTime)(
      reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
      sizeof dev, &dev, nullptr, nullptr, printer);
  if (!pdev) return startFailed("DrvEnablePDEV failed");
  HDEV hdev = tesnav::ddi::createDevice(ded, pdev);
  driverHook<CompletePdevFn>(ded, INDEX_DrvCompletePDEV, &driverTime)(pdev, hdev);
  HSURF surface = driverHook<EnableSurfaceFn>(ded, INDEX_DrvEnableSurface, &driverTime)(pdev);
  if (!surface) return startFailed("DrvEnableSurface failed");
  SURFOBJ* so = EngLockSurface(surface);
  // The device context let go, as the print system deletes it: at the end of
  // the job, or when the job cannot start.
  const auto deleteContext = [&] {
    {
      DriverTimer timer(&driverTime);
      events.deleteDC();
    }
    EngUnlockSurface(so);
    driverHook<PdevFn>(ded, INDEX_DrvDisableSurface, &driverTime)(pdev);
    driverHook<PdevFn>(ded, INDEX_DrvDisablePDEV, &driverTime)(pdev);
    tesnav::ddi::deleteDevice(hdev);
    DriverTimer unload(&driverTime);
    FreeLibrary(module);
  };

  // The job starts, as the print system starts it, once the device context
  // is made, and only with a description checked whole.
  if (!description.verdict(message)) {
    deleteContext();
    return fail(message, 2);
  }
  DescriptionStream& pageStream = description.stream();
  std::u16string docName = tesnav::utf16FromUtf8(doc.get("name", "tesnav-print").asString());
  DOC_INFO_1W info{const_cast<WCHAR*>(docName.c_str()), nullptr, nullptr};
  DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!jobId) {
    deleteContext();
    return fail("the spooler refused the job");
  }
  SpoolJob job(printer);
  // The job is read back while it is written.
  JobReadBack readBack(tesnav::spool::spoolFilePath(jobId));

  auto fonts = std::make_unique<HostFonts>();
  auto patterns = std::make_unique<PatternBrushes>();
  HostDevice device;
  device.fonts = fonts.get();
  std::u32string notPrinted;
  device.notPrinted = &notPrinted;
  device.patterns = patterns.get();
  device.keptPictures = pageStream.keptPictures();
  device.driver = &ded;
  device.time = &driverTime;
  device.surface = so;
  device.palette = dev.hpalDefault;
  device.dotsPerPoint = gdi.ulLogPixelsX / 72.0;
  device.offset = gdi.ptlPhysOffset;
  size_t slash = input.find_last_of('/');
  device.baseFolder = slash == std::string::npos ? "." : input.substr(0, slash);

  int failures = 0;
  // The print-time dialogs the document's start shows are answered as the
  // command line says; the message boxes of the run are told in words.
  // The job codes as they stand before the dialogs: what a job of a
  // special type needs and no dialog gives must be among them.
  Json::Value savedCodes;
  if (!driver->jobCodeNames(printer, devmode, savedCodes)) savedCodes = Json::Value();
  PopupAnswers popups(o.dialogEntries, o.dialogOk);
  const BoxesTold boxes(popups);
  {
    DriverTimer timer(&driverTime);
    events.startDoc();
  }
  // An answer a field refused, or one for a field no dialog had, is a
  // mistake of the command line: the job goes no further, and no dialog is
  // told answered.
  const std::string unknownField = popups.mistake([&] { return noDialogReason(printer, printerName); });
  if (unknownField.empty())
    for (const std::string& line : popups.lines()) std::printf("%s\n", line.c_str());
  std::string fault;
  // What stopped the job; empty while it prints whole. A job whose stream
  // is not complete is a failed job: it is aborted, not handed over.
  // The graphics module tells why a document or a page cannot start in its
  // debug output; the last thing it said goes with the fault.
  const auto told = [](const std::function<BOOL()>& hook, std::string& reason) {
    tesnav::startDebugCapture();
    const BOOL done = hook();
    const std::vector<std::u16string> said = tesnav::takeDebugCapture();
    tesnav::stopDebugCapture();
    reason = done ? std::string() : driverReason(said);
    return done;
  };
  std::string said;
  if (!told([&] { return driverHook<StartDocFn>(ded, INDEX_DrvStartDoc, &driverTime)(so, const_cast<WCHAR*>(docName.c_str()), jobId); }, said))
    fault = "DrvStartDoc failed" + said;
  int faultStatus = 1;
  if (fault.empty() && !unknownField.empty()) {
    fault = unknownField;
    faultStatus = 2;
  }
  // A job of a special type without what its type needs is refused before
  // its first page, saying where to give what it lacks.
  const std::string lacking = fault.empty() ? jobCodesLack(*driver, printer, savedCodes, printerName, popups) : "";
  if (!lacking.empty()) fault = lacking, faultStatus = 0;
  // "repeat": the page list printed that many times over (long documents
  // from a short description).
  const unsigned repeat = doc.isMember("repeat") ? doc["repeat"].asUInt() : 1u;
  const size_t pages = pageStream.pageCount();
  size_t printed = 0;
  // Texts placed off the paper, told with the account (once, in the first round).
  std::vector<std::string> offPaper;
  const double paperWidth = gdi.szlPhysSize.cx / device.dotsPerPoint, paperHeight = gdi.szlPhysSize.cy / device.dotsPerPoint;
  const auto noteOffPaper = [&](const PageItems& page, size_t index, unsigned round) {
    if (!account || round > 0 || paperWidth <= 0 || paperHeight <= 0) return;
    for (std::string& place : textsOffThePaper(page, index, paperWidth, paperHeight)) offPaper.push_back(place);
  };
  for (unsigned round = 0; round < repeat && fault.empty(); ++round, pageStream.rewind())
    for (size_t p = 0; p < pages && fault.empty(); ++p, ++printed) {
      const std::string where = " (page " + std::to_string(printed + 1) + ")";
      // Each page is one of the job's pages in the spooler, as the print
      // system counts them around the driver's page.
      const SpooledPage spooled(printer);
      if (so->iType == STYPE_BITMAP) {
        // Raster mode: the engine draws the page into each band the driver
        // takes.
        const PageItems* page = pageStream.next(fault);
        if (page) noteOffPaper(*page, p, round);
        if (page) printBands(device, *page, p, where, static_cast<LONG>(gdi.ulVertRes), failures, fault);
        readBack.written();
        continue;
      }
      if (!told([&] { return driverHook<PageFn>(ded, INDEX_DrvStartPage, &driverTime)(so); }, said)) {
        fault = "DrvStartPage failed" + where + said;
        break;
      }
      const PageItems* page = pageStream.next(fault);
      if (page) noteOffPaper(*page, p, round);
      if (page) failures += drawPage(device, *page, p);
      if (!driverHook<PageFn>(ded, INDEX_DrvSendPage, &driverTime)(so) && fault.empty())
        fault = "DrvSendPage failed" + where;
      readBack.written();
    }
  if (!driverHook<EndDocFn>(ded, INDEX_DrvEndDoc, &driverTime)(so, fault.empty() ? 0 : ED_ABORTDOC) && fault.empty())
    fault = "DrvEndDoc failed";
  fonts.reset();
  patterns.reset();
  deleteContext();
  driverTime.report();
  if (faultStatus == 2) return usage(fault);
  if (faultStatus == 0) return fail("the job is not printed: " + fault);
  if (!fault.empty()) return fail("the job failed and was deleted: " + fault);
  job.finish();

  // The finished job is the printer's to print: its bytes are copied before
  // the printer is let go, when a printed job leaves the spooler.
  std::ifstream spool(tesnav::spool::spoolFilePath(jobId), std::ios::binary);
  // A job the print-time pop-up refused has no bytes: nothing printed.
  if (spool.peek() == std::ifstream::traits_type::eof()) {
    const std::string why = popups.refusal();
    return fail("nothing was printed: " + (why.empty() ? "the print-time pop-up refused the job" : why));
  }
  spool.close();
  std::string reason;
  const bool written = copyJobOutput(tesnav::spool::spoolFilePath(jobId), output, reason);
  opened.close();
  if (!written) return fail("cannot write " + output + (reason.empty() ? "" : ": " + reason));
  const JobAccount read = accountOfOutput(readBack.finish(), output);
  if (account) {
    std::fputs(describeAccount(read, doc.get("name", "tesnav-print").asString(), pages * repeat, doc["settings"],
                               output, printedSettings, preferences)
                   .c_str(),
               stdout);
    if (failures) std::printf("  %d item(s) not drawn\n", failures);
    for (const std::string& place : offPaper) std::printf("  text beyond the page: %s\n", place.c_str());
    if (!notPrinted.empty()) std::printf("  %s\n", notPrintedLine(notPrinted).c_str());
  } else {
    std::printf("job %u: %s (%d item(s) not drawn)\n", jobId, output.c_str(), failures);
  }
  // A job a printer would refuse is no job printed, though it stays written
  // for a look.
  // (Drawing records asked for in place of the stream are no PCL XL job.)
  if (!read.wellFormed && !std::getenv("TESNAV_GRAPHICS_RECORDS"))
    return fail("the job written to " + output + " does not read back clean: " +
                (read.errors.empty() ? std::string("not a PCL XL job") : read.errors.front()));
  return 0;
}

int run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (tesnav::cli::isHelp(a)) return tesnav::cli::help(kTool);
    const bool takesValue = a == "--printer" || a == "--set" || a == "--dialog-enter";
    if (takesValue && i + 1 >= argc) return usage(a + " needs a value");
    if (a == "--printer")
      o.printerName = argv[++i], o.printerNamed = true;
    else if (a == "--account")
      o.account = true;
    else if (a == "--dialog-ok")
      o.dialogOk = true;
    else if (a == "--dialog-enter") {
      std::string caption, text;
      if (!tesnav::cli::splitSetting(argv[++i], caption, text))
        return usage(std::string("--dialog-enter needs CAPTION=TEXT: ") + argv[i]);
      o.dialogEntries.push_back({tesnav::utf16FromUtf8(caption), tesnav::utf16FromUtf8(text)});
    }
    else if (a == "--set") {
      std::string pair = argv[++i];
      size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) return usage("--set needs NAME=VALUE: " + pair);
      o.changes.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    } else if (a.size() > 1 && a[0] == '-')
      return usage("unknown option " + a);
    else if (o.input.empty())
      o.input = a;
    else if (o.output.empty())
      o.output = a;
    else
      return usage("one argument too many: " + a);
  }
  if (o.input.empty() || o.output.empty()) return usage(o.input.empty() ? "no page description" : "no output file");
  // A description that cannot be read is an error of the system, not a
  // mistake in it.
  if (FILE* readable = std::fopen(o.input.c_str(), "rb")) {
    std::fclose(readable);
  } else {
    return fail("cannot read the page description " + o.input + ": " + tesnav::cli::fileErrorText(errno));
  }

  // The description is checked whole beside the driver's start-up, and its
  // pages kept from it (or read again) one at a time as they print.
  const std::string temporary = tesnav::rootSubfolder("temp");
  DescriptionCheck description(o.input, std::make_shared<KeptPictures>(temporary),
                               std::make_shared<KeptPages>(temporary));
  try {
    return print(o, description);
  } catch (...) {
    // Whatever stopped the start-up comes after a faulty description's
    // message.
    std::string message;
    if (!description.verdict(message)) return fail(message, 2);
    throw;
  }
}

}  // namespace

int runPrintHost(int argc, char** argv) {
  // The message boxes of the run are told in the tool's words, not the
  // stand-in's record.
  tesnav::msgbox::setEcho(false);
  // Whatever stops the run, its spooler job is deleted on the way out.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(std::string("stopped: ") + e.what());
  }
}
