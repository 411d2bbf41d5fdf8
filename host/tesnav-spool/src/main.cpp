// tesnav-spool: adds, lists and removes printers of the stand-in root, sets
// their port, SNMP community and driver folder, and writes or dumps printer data.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AskAtPrint.h"
#include "CommandLine.h"
#include "DamagedHives.h"
#include "DamagedPrinter.h"
#include "DriverConfig.h"
#include "PrinterInstall.h"
#include "SystemError.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace {
using namespace tesnav;

// A new option has to be entered in the tables of parseOptions as well as here, and a new command
// in the list in main; words missing there are refused before any command runs.
const cli::Tool kTool{
    "tesnav-spool",
    "usage: tesnav-spool <command> ...\n"
    "  add <printer> [options]        add a printer and install it through its driver's printer event\n"
    "  set <printer> [options]        change a printer's settings\n"
    "  remove <printer>               remove a printer with its printer data and jobs\n"
    "  list                           list the printers of the root\n"
    "  show <printer>                 show a printer's settings and port\n"
    "  dump <printer>                 print the printer data\n"
    "  jobs <printer>                 list the printer's jobs: id, status, pages, bytes, document\n"
    "  delete-job <printer> <id>      delete a job with its spool file\n"
    "  set-data <printer> <key> <value> (--sz TEXT | --dword N | --binary HEX | --multi A,B,...)\n"
    "  root                           print the stand-in root folder ($TESNAV_ROOT, default build/root)\n"
    "options of add and set:\n"
    "  --driver-folder PATH   the driver's folder (default: the built driver/)\n"
    "  --driver NAME          the driver's name (default: the one its installation file names)\n"
    "  --port NAME            the printer's port; --host ADDRESS makes the port IP_<address>\n"
    "  --community TEXT       the port's SNMP community; --port-number N its TCP port\n"
    "  --server \\\\NAME --share NAME   a connection to a shared printer\n"
    "  --comment TEXT --location TEXT\n"
    "  --deny-admin --deny-all --allow-all   what opening the printer may ask for\n"
    "  --keep-printed-jobs    printed jobs stay in the spooler (--no-keep-printed-jobs: they go)\n"
    "  --ask-at-print KINDS   the dialogs the printer asks before each job prints: jobtype (the job\n"
    "                         type's user ID and password), usercode, authentications, singlesignon,\n"
    "                         billingcode, with commas between; none asks nothing\n"
    "  --no-driver-event      add or remove without the driver's printer event\n"};

int usage(const std::string& what) { return cli::mistake(kTool, what); }

using Options = std::map<std::string, std::string>;

// 0, or the status of a usage mistake.
int parseOptions(int argc, char** argv, int first, Options& out, std::vector<std::string>& positional) {
  // These stand alone, while the options of the second table take the next argument. The tables
  // are shared by the commands, so an option a command has no use for is accepted and left unread.
  static const char* flags[] = {"--deny-admin", "--deny-all", "--allow-all", "--no-driver-event",
                                "--keep-printed-jobs", "--no-keep-printed-jobs"};
  static const char* valued[] = {"--driver",      "--driver-folder", "--port",   "--host",    "--community",
                                 "--port-number", "--server",        "--share",  "--comment", "--location",
                                 "--sz",          "--dword",         "--binary", "--multi",
                                 "--ask-at-print"};
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (!cli::isOption(a)) {
      positional.push_back(a);
      continue;
    }
    bool isFlag = false, takesValue = false;
    for (const char* f : flags) isFlag = isFlag || a == f;
    for (const char* v : valued) takesValue = takesValue || a == v;
    if (isFlag) {
      // Only the presence of the key counts for a flag; readers ask count() and ignore the "1".
      out[a] = "1";
    } else if (!takesValue) {
      return cli::unknownWord(kTool, a);
    } else if (i + 1 < argc) {
      // The next argument is taken as it stands, even if it begins with dashes, and stepping i
      // keeps it out of the positional words. An option given twice keeps its last value.
      out[a] = argv[++i];
    } else {
      return usage(a + " needs a value");
    }
  }
  return 0;
}

std::u16string wide(const std::string& s) { return utf16FromUtf8(s); }
std::string narrow(const std::u16string& s) { return utf8FromUtf16(s); }

// A whole unsigned number of the text (decimal, or hexadecimal after 0x)
// no larger than limit; false for anything else.
bool parseNumber(const std::string& text, uint64_t limit, uint64_t& value) {
  // The prefix counts only with something after it: a bare "0x" is read as decimal and fails at
  // the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t first = hex ? 2 : 0;
  if (text.size() <= first) return false;
  value = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    // Letters count only after 0x. For 'F' this gives 'f' - 'a' + 10 = 15.
    if (hex && digit < 0 && std::isxdigit(static_cast<unsigned char>(c))) digit = std::tolower(c) - 'a' + 10;
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + uint64_t(digit);
    // Testing after each digit keeps value within limit before the next multiplication. With the
    // largest limit used here, 0xFFFFFFFF, the next step stays below 2^36, so 64 bits cannot
    // overflow however long the text is.
    if (value > limit) return false;
  }
  return true;
}

// Pairs of hexadecimal digits as bytes; false for an odd count or another
// character.
bool parseHexBytes(const std::string& hex, std::vector<BYTE>& out) {
  // "0Aff" becomes the bytes 0x0A and 0xFF, and empty text gives no bytes and true. On false, out
  // may already hold the pairs before the bad one, so the caller must drop it.
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    uint64_t v = 0;
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])) ||
        !parseNumber("0x" + hex.substr(i, 2), 0xFF, v))
      return false;
    out.push_back(static_cast<BYTE>(v));
  }
  return true;
}

// Returns false so that a bool function can report and leave in one statement; setData ignores the
// result and returns its own status 2.
bool refused(const char* option, const std::string& value, const char* expected) {
  std::fprintf(stderr, "tesnav-spool: %s %s: expected %s\n", option, value.c_str(), expected);
  return false;
}

// Applies the options to a printer and, when a port option is given, to its port.
bool applyOptions(const Options& o, spool::PrinterConfig& p) {
  // Only fields whose option is present are touched. That lets add start from a nearly empty
  // record and set from the stored one with the same code.
  auto has = [&](const char* k) { return o.count(k) != 0; };
  if (has("--driver")) p.driverName = wide(o.at("--driver"));
  if (has("--driver-folder")) {
    // Stored absolute: the printer is used from other working folders.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(o.at("--driver-folder"), error);
    if (error || o.at("--driver-folder").empty())
      return refused("--driver-folder", o.at("--driver-folder"), "a folder");
    p.driverFolder = folder.lexically_normal().string();
    // lexically_normal keeps a trailing slash, so "/opt/driver/" is cut to "/opt/driver". The size
    // test leaves the root folder "/" whole.
    if (p.driverFolder.size() > 1 && p.driverFolder.back() == '/') p.driverFolder.pop_back();
  }
  if (has("--port")) p.portName = wide(o.at("--port"));
  if (has("--server")) p.serverName = wide(o.at("--server"));
  if (has("--share")) p.shareName = wide(o.at("--share"));
  if (has("--comment")) p.comment = wide(o.at("--comment"));
  if (has("--location")) p.location = wide(o.at("--location"));
  // The order of these three lines decides, not the order on the command line: --allow-all wins
  // over --deny-all, which wins over --deny-admin. None of them leaves the stored value as it is.
  if (has("--deny-admin")) p.deniedAccess = PRINTER_ACCESS_ADMINISTER;
  if (has("--deny-all")) p.deniedAccess = PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
  if (has("--allow-all")) p.deniedAccess = 0;
  if (has("--keep-printed-jobs")) p.attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  // Comes after the setting line, so the clearing option wins when both are given.
  if (has("--no-keep-printed-jobs")) p.attributes &= ~uint32_t(PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  uint64_t portNumber = 0;
  // Checked before any port is looked up or stored, so a bad number leaves the ports unchanged.
  // Zero parses as a number and needs its own test.
  if (has("--port-number") && (!parseNumber(o.at("--port-number"), 65535, portNumber) || portNumber == 0))
    return refused("--port-number", o.at("--port-number"), "a port number from 1 to 65535");
  // A standard TCP/IP port is named IP_<address> by the system: a new port
  // of that name reaches that address.
  spool::PortConfig known;
  // More than three characters, so that "IP_" without anything after it does not count as naming
  // an address.
  const bool standardName = p.portName.size() > 3 && p.portName.compare(0, 3, u"IP_") == 0;
  const bool newStandardPort = standardName && !spool::getPort(p.portName, known);
  // Without a port option an existing port is left alone, and so is a missing one whose name says
  // nothing of an address. The printer then just carries the name.
  if (!has("--host") && !has("--community") && !has("--port-number") && !newStandardPort) return true;
  if (p.portName.empty()) {
    if (!has("--host")) {
      std::fprintf(stderr, "tesnav-spool: give --port or --host\n");
      return false;
    }
    // Reached only when neither the stored printer nor --port names a port. Otherwise --host
    // changes the address of the port already named and the name stays.
    p.portName = u"IP_" + wide(o.at("--host"));
  }
  spool::PortConfig port;
  // A stored port is loaded first, so options that are not given keep their values; only an
  // unknown one starts from the defaults. Ports are found by name, so a change here reaches the
  // other printers using that name too.
  if (!spool::getPort(p.portName, port)) port.name = p.portName;
  // An address given outright wins. Failing that, a port without one takes it from its name:
  // "IP_printer1" gives "printer1". An address already stored is not overwritten from the name.
  if (has("--host"))
    port.hostAddress = wide(o.at("--host"));
  else if (port.hostAddress.empty() && standardName)
    port.hostAddress = p.portName.substr(3);
  if (has("--community")) port.community = wide(o.at("--community"));
  if (has("--port-number")) port.portNumber = static_cast<uint32_t>(portNumber);
  // Callers store the printer only after this function returns true, so a port that cannot be
  // stored stops the printer from being recorded with it.
  if (!spool::setPort(port)) {
    std::fprintf(stderr, "tesnav-spool: cannot store port %s\n", narrow(port.name).c_str());
    return false;
  }
  return true;
}

void show(const spool::PrinterConfig& p) {
  std::printf("name: %s\ndriver: %s\ndriver folder: %s\nport: %s\n", narrow(p.name).c_str(),
              narrow(p.driverName).c_str(), p.driverFolder.c_str(), narrow(p.portName).c_str());
  if (!p.serverName.empty()) std::printf("server: %s\n", narrow(p.serverName).c_str());
  if (!p.shareName.empty()) std::printf("share: %s\n", narrow(p.shareName).c_str());
  if (!p.comment.empty()) std::printf("comment: %s\n", narrow(p.comment).c_str());
  if (!p.location.empty()) std::printf("location: %s\n", narrow(p.location).c_str());
  std::printf("attributes: 0x%08X\ndenied access: 0x%08X\n", p.attributes, p.deniedAccess);
  spool::PortConfig port;
  // A port name without a stored port prints nothing more; the name itself has been shown above.
  if (spool::getPort(p.portName, port))
    std::printf("port host: %s\nport number: %u\nSNMP community: %s\n", narrow(port.hostAddress).c_str(),
                port.portNumber, narrow(port.community).c_str());
}

int setData(const std::vector<std::string>& args, const Options& o) {
  if (args.size() != 3) return usage("set-data needs <printer> <key> <value>");
  std::vector<BYTE> data;
  DWORD type = 0;
  // The first option present in the order sz, dword, binary, multi decides the type, and the
  // others are ignored.
  if (o.count("--sz")) {
    std::u16string t = wide(o.at("--sz"));
    type = REG_SZ;
    // Two bytes for each UTF-16 unit and two for the terminator, which is the zero fill the copy
    // leaves alone: "ab" takes 6 bytes.
    data.resize((t.size() + 1) * 2, 0);
    std::memcpy(data.data(), t.data(), t.size() * 2);
  } else if (o.count("--dword")) {
    type = REG_DWORD;
    uint64_t number = 0;
    if (!parseNumber(o.at("--dword"), 0xFFFFFFFFull, number)) {
      refused("--dword", o.at("--dword"), "a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF)");
      return 2;
    }
    const uint32_t v = static_cast<uint32_t>(number);
    data.resize(4);
    // Copied in the byte order of the machine, as the 4 bytes of a REG_DWORD.
    std::memcpy(data.data(), &v, 4);
  } else if (o.count("--binary")) {
    type = REG_BINARY;
    if (!parseHexBytes(o.at("--binary"), data)) {
      refused("--binary", o.at("--binary"), "pairs of hexadecimal digits");
      return 2;
    }
  } else if (o.count("--multi")) {
    type = REG_MULTI_SZ;
    std::u16string list = wide(o.at("--multi")), all;
    size_t start = 0;
    // Each item gets its own terminator and the list one more: "A,B" becomes A, 0, B, 0, 0, five
    // units or 10 bytes. Using <= lets the last item through, and also an empty one when the text
    // is empty or ends in a comma.
    while (start <= list.size()) {
      size_t comma = list.find(u',', start);
      if (comma == std::u16string::npos) comma = list.size();
      all += list.substr(start, comma - start) + u'\0';
      start = comma + 1;
    }
    all += u'\0';
    data.resize(all.size() * 2);
    std::memcpy(data.data(), all.data(), data.size());
  } else {
    return usage("set-data needs --sz, --dword, --binary or --multi");
  }
  std::u16string printer = wide(args[0]), key = wide(args[1]), value = wide(args[2]);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, &defaults)) {
    // Taken at once, since later calls may replace the thread's last error.
    const DWORD error = GetLastError();
    return cli::failure(kTool, error == ERROR_INVALID_PRINTER_NAME ? cli::noPrinter(args[0])
                                                                    : "cannot open \"" + args[0] + "\" (" + cli::errorText(error) + ")");
  }
  // The result is kept until the handle is closed, so success and failure both release it.
  DWORD rc = SetPrinterDataExW(h, key.c_str(), value.c_str(), type, data.data(), static_cast<DWORD>(data.size()));
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "tesnav-spool: SetPrinterDataExW failed (%s)\n", cli::errorText(rc).c_str());
    return 1;
  }
  return 0;
}

const char* jobStatus(DWORD status) {
  // The bits can be set together, so the order ranks them: a job that is both spooling and in
  // error shows "error". Other bits, such as paused, fall through to "waiting".
  if (status & JOB_STATUS_ERROR) return "error";
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  if (status & (JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED)) return "printed";
  return "waiting";
}

// The printer opened for the run, closed on every way out.
class Printer {
 public:
  // Null defaults ask for no particular access, unlike setData, which asks for full access in
  // order to write.
  explicit Printer(const std::string& name) {
    std::u16string wideName = wide(name);
    if (!OpenPrinterW(wideName.c_str(), &handle_, nullptr)) handle_ = nullptr;
  }
  ~Printer() {
    if (handle_) ClosePrinter(handle_);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

int listJobs(const std::string& name) {
  Printer printer(name);
  if (!printer.get()) return cli::failure(kTool, cli::errorText(GetLastError()));
  DWORD needed = 0, count = 0;
  // Asks only for the size: with no buffer the call is expected to fail when there are jobs, so
  // its result is ignored and needed sizes the buffer for the second call.
  EnumJobsW(printer.get(), 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumJobsW(printer.get(), 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count))
    return cli::failure(kTool, "cannot list the jobs of \"" + name + "\" (" + cli::errorText(GetLastError()) + ")");
  // The strings of these records lie in buffer too, so it must outlive the loop.
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    std::error_code error;
    // The error_code form does not throw when the spool file is missing; such a job is listed with
    // 0 bytes.
    const auto bytes = std::filesystem::file_size(spool::spoolFilePath(jobs[i].JobId), error);
    std::printf("%u\t%s\t%u pages\t%llu bytes\t%s\n", jobs[i].JobId, jobStatus(jobs[i].Status), jobs[i].TotalPages,
                static_cast<unsigned long long>(error ? 0 : bytes),
                jobs[i].pDocument ? narrow(jobs[i].pDocument).c_str() : "");
  }
  return 0;
}

int deleteJob(const std::string& name, const std::string& id) {
  uint64_t number = 0;
  // Zero is refused along with malformed text, before the printer is opened.
  if (!parseNumber(id, 0xFFFFFFFFull, number) || number == 0) return usage("delete-job needs a job id: " + id);
  Printer printer(name);
  if (!printer.get()) return cli::failure(kTool, cli::errorText(GetLastError()));
  if (!SetJobW(printer.get(), static_cast<DWORD>(number), 0, nullptr, JOB_CONTROL_DELETE))
    return cli::failure(kTool, "no job " + id + " of \"" + name + "\" (" + cli::errorText(GetLastError()) +
                                   "); `tesnav-spool jobs \"" + name + "\"` lists them");
  std::printf("deleted job %s of \"%s\"\n", id.c_str(), name.c_str());
  return 0;
}

// The print-time dialogs --ask-at-print names, written; 0, or the status
// of what stopped it.
int askedAtPrint(const std::string& name, const Options& options) {
  if (!options.count("--ask-at-print")) return 0;
  std::string document;
  // The returned mistake is not looked at because main has already put the same text through this
  // check; here only the document is wanted. A new caller must check the kinds first.
  spool_tool::askingDocument(options.at("--ask-at-print"), document);
  const std::string problem = spool_tool::askAtPrint(name, document);
  if (!problem.empty()) return cli::failure(kTool, problem);
  std::printf("\"%s\" asks at print time: %s\n", name.c_str(), options.at("--ask-at-print").c_str());
  return 0;
}

// Adds the printer and runs its driver's printer event. A folder without
// the driver takes the printer away again; an event that fails leaves the
// printer for the user to look at or remove.
int add(const std::string& name, const Options& options) {
  spool::PrinterConfig p;
  p.name = wide(name);
  const char* env = std::getenv("TESNAV_DRIVER_DIR");
  // A non-empty environment variable replaces the built-in folder, and --driver-folder replaces
  // both, because applyOptions runs after this line.
  p.driverFolder = (env && *env) ? env : TESNAV_DRIVER_DIR;
  if (!applyOptions(options, p)) return 1;
  spool::PrinterConfig existing;
  // The message shows the name as it is stored, not as it was typed.
  if (spool::getPrinter(p.name, existing))
    return cli::failure(kTool, "a printer \"" + narrow(existing.name) + "\" exists");
  if (!spool::addPrinter(p)) {
    const std::string damaged = host::DamagedPrinterText(p.name);
    return cli::failure(kTool, "cannot add \"" + name + "\"" + (damaged.empty() ? "" : ": " + damaged));
  }
  // The printer as the spooler recorded it, its driver's files with it.
  spool::getPrinter(p.name, p);
  std::string installed;
  if (!options.count("--no-driver-event")) {
    const host::InstallResult result = host::installPrinter(p);
    // ran and ok are separate answers: ran is false when there was no driver to run, which undoes
    // the add, while ok is false when the event ran and reported a problem, which keeps the
    // printer.
    if (!result.ran) {
      spool::removePrinter(p.name);
      return cli::failure(kTool, "cannot add \"" + name + "\": the driver's printer event cannot run, no driver in " +
                                     p.driverFolder + " (no printer interface module)");
    }
    if (!result.ok) {
      const std::string fault = host::DriverConfigFault(p.driverFolder);
      return cli::failure(kTool, "added \"" + name + "\", but " + result.problem +
                                     (fault.empty() ? "" : " (" + fault + ")") + "; `tesnav-spool remove \"" + name +
                                     "\"` takes it away");
    }
    installed = ", installed by its driver";
  }
  std::printf("added \"%s\" (driver %s in %s, port %s)%s\n", name.c_str(), narrow(p.driverName).c_str(),
              p.driverFolder.c_str(), p.portName.empty() ? "none" : narrow(p.portName).c_str(), installed.c_str());
  // Comes last because askAtPrint opens the printer by name and checks the customization present
  // by then, including what the driver's event may have written. If it fails, the printer stays
  // added and the status tells of the failure.
  return askedAtPrint(name, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no command");
  const std::string command = argv[1];
  if (cli::isHelp(command)) return cli::help(kTool);
  static const char* commands[] = {"add", "set", "remove", "list", "show", "dump", "jobs", "delete-job", "set-data", "root"};
  bool known = false;
  for (const char* c : commands) known = known || command == c;
  if (!known) return usage("unknown command " + command);
  Options options;
  std::vector<std::string> args;
  // Looks through the remaining words before they are parsed, so a request for help wins over a
  // mistake elsewhere on the line.
  for (int i = 2; i < argc; ++i)
    if (cli::isHelp(argv[i])) return cli::help(kTool);
  if (const int status = parseOptions(argc, argv, 2, options, args)) return status;
  // Dialogs the printer has none of are refused before anything changes.
  std::string asking;
  if (options.count("--ask-at-print")) {
    // Only the mistake matters here; the document is built again by askedAtPrint when add or set
    // gets that far.
    const std::string mistake = spool_tool::askingDocument(options.at("--ask-at-print"), asking);
    if (!mistake.empty()) return usage(mistake);
  }
  host::WarnOfSetAsideHives("tesnav-spool");
  const bool takesNoPrinter = command == "root" || command == "list";
  if (takesNoPrinter && !args.empty()) return cli::unknownWord(kTool, args[0]);

  if (command == "root") {
    std::printf("%s\n", rootFolder().c_str());
    return 0;
  }
  if (command == "list") {
    for (const auto& p : spool::listPrinters())
      std::printf("%s\t%s\t%s\n", narrow(p.name).c_str(), narrow(p.driverName).c_str(), narrow(p.portName).c_str());
    // Damaged records go to stderr, so stdout carries only the tab-separated rows for whoever
    // reads them by program. The status stays 0.
    for (const auto& damaged : spool::damagedPrinters())
      std::fprintf(stderr, "tesnav-spool: %s\n", host::DamagedRecordText(damaged).c_str());
    return 0;
  }
  // Leaves before the checks below because it takes three words, counts them itself and opens the
  // printer through the print API.
  if (command == "set-data") return setData(args, options);
  if (args.empty()) return usage(command + " needs a printer name");
  if (command == "delete-job") {
    if (args.size() != 2) return usage("delete-job needs <printer> <id>");
  } else if (args.size() > 1) {
    return cli::unknownWord(kTool, args[1]);
  }
  if (command == "add") return add(args[0], options);
  std::u16string name = wide(args[0]);
  spool::PrinterConfig p;
  // The commands below need a readable record, which p holds from here on; add has left already,
  // as its printer must not exist yet.
  if (!spool::getPrinter(name, p)) {
    const std::string damaged = host::DamagedPrinterText(name);
    // A damaged record goes without its driver's delete event: the record
    // no longer names the driver.
    if (!damaged.empty() && command == "remove") {
      if (!spool::removePrinter(name)) return cli::failure(kTool, "cannot remove \"" + args[0] + "\"");
      std::printf("removed the damaged record of \"%s\"\n", args[0].c_str());
      return 0;
    }
    return cli::failure(kTool, damaged.empty() ? cli::noPrinter(args[0]) : damaged);
  }
  // Each step runs only if the one before succeeded: options, then the stored record, then the
  // dialogs. A failure in the first two gives status 1.
  if (command == "set") return applyOptions(options, p) && spool::updatePrinter(p) ? askedAtPrint(args[0], options) : 1;
  if (command == "jobs") return listJobs(args[0]);
  if (command == "delete-job") return deleteJob(args[0], args[1]);
  if (command == "remove") {
    if (!options.count("--no-driver-event")) {
      // Runs while the record still exists, since the event works from the printer's settings. A
      // failure is only reported and the removal goes on, so a broken driver cannot keep a printer
      // from being removed.
      const host::InstallResult result = host::uninstallPrinter(p);
      if (!result.ok) std::fprintf(stderr, "tesnav-spool: %s\n", result.problem.c_str());
    }
    if (!spool::removePrinter(name)) return cli::failure(kTool, "cannot remove \"" + args[0] + "\"");
    std::printf("removed \"%s\"\n", args[0].c_str());
    return 0;
  }
  if (command == "show") {
    show(p);
    return 0;
  }
  // Only dump is left by now. A command added to the list in main without a branch above would end
  // up here and print the data.
  std::string text;
  if (!spool::dumpPrinterData(name, text)) return cli::failure(kTool, "cannot read the printer data of \"" + args[0] + "\"");
  std::fputs(text.c_str(), stdout);
  return 0;
}
