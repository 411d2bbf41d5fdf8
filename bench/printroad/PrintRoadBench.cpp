// The whole print road beside Ghostscript's own PCL XL device.
//
// Three documents, each plain and four pages to a sheet: 50 pages of text
// (black and white), 20 pages of vector drawings and 10 pages of 600-dpi
// photographs (colour). Every document is made from one recipe twice: as the
// print host's page description, which tesnav-print runs through the
// graphics module into the printer's job, and as PostScript, which
// Ghostscript turns into PCL XL (pxlmono / pxlcolor, 600 dpi, images as
// JPEG). Both run as child processes, in alternation; the figures are each
// pair's ratio of wall-clock time (the whole run, and the driver's share of
// ours as the host measures it), CPU time, the size of what each wrote, its
// sheets and the quality of its images read back, and its peak resident
// memory (getrusage of the child). A last benchmark prints the text document
// at 50 and at 500 pages and compares the peak memory of the two.
//
// Environment: PRINTROAD_REPS (pairs of runs per document, default 5),
// PRINTROAD_WORK (folder for documents, outputs and the stand-in root;
// default beside the program), PRINTROAD_GS (the Ghostscript program,
// default "gs").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingRecords.h"
#include "PclxlReader.h"
#include "PictureQuality.h"
#include "PostScriptWriter.h"
#include "PrintRoadDocuments.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using printroad::DocumentSpec;
using printroad::Kind;

std::string env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

const std::string& workFolder() {
  static const std::string folder = env("PRINTROAD_WORK", PRINTROAD_WORK_DIR);
  return folder;
}
std::string rootFolder() { return workFolder() + "/root"; }
std::string documentFolder() { return workFolder() + "/documents"; }
std::string outputFolder() { return workFolder() + "/out"; }

int repetitions() { return std::max(1, std::atoi(env("PRINTROAD_REPS", "5").c_str())); }

// ---------------------------------------------------------------------------
// Child processes. The program keeps its own memory small (documents are made
// and outputs read in forked helpers), since a child's peak as getrusage
// gives it can include the parent's at the time of the exec.

struct Run {
  bool ok = false;
  std::string failure;
  double wall = 0, cpu = 0;  // seconds
  long peakKiB = 0;
};

Run spawn(const std::vector<std::string>& args, const std::string& stdoutPath, const std::string& stderrPath) {
  Run run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    run.failure = "cannot start " + args[0] + ": " + std::strerror(error);
    return run;
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.ok) {
    std::ifstream err(stderrPath);
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    run.failure = args[0] + " failed (status " + std::to_string(status) + "): " + text.substr(0, 400);
  }
  return run;
}

// Runs work in a forked helper and hands back the text it returns.
std::string inHelper(const std::function<std::string()>& work) {
  int pipes[2];
  if (pipe(pipes) != 0) return "error: no pipe";
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipes[0]);
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      text = std::string("error: ") + e.what();
    }
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(pipes[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(pipes[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(pipes[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

// A figure of /proc/self/status in KiB ("VmHWM", "VmRSS").
long ownStatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// ---------------------------------------------------------------------------
// Documents

std::string descriptionPath(const DocumentSpec& spec) {
  return documentFolder() + "/" + printroad::documentName(spec) + ".json";
}
std::string postScriptPath(const DocumentSpec& spec) {
  return documentFolder() + "/" + printroad::documentName(spec) + ".ps";
}

// Makes the description and the PostScript of a document once per run of
// the program; the photographs are kept between runs. Empty or the failure.
std::string prepare(const DocumentSpec& spec) {
  static std::map<std::string, std::string> done;
  const std::string name = printroad::documentName(spec);
  auto found = done.find(name);
  if (found != done.end()) return found->second;
  std::string result = inHelper([&]() -> std::string {
    fs::create_directories(documentFolder());
    Json::Value doc = printroad::makeDocument(spec);
    std::vector<std::string> problems = printroad::checkDescription(doc);
    if (!problems.empty()) return "the description of " + name + " is unsound: " + problems.front();
    if (!printroad::writeImages(doc, documentFolder())) return "cannot write the photographs";
    if (!printroad::writeDescription(doc, descriptionPath(spec))) return "cannot write " + descriptionPath(spec);
    std::string error;
    if (!printroad::writePostScript(doc, documentFolder(), postScriptPath(spec), &error)) return error;
    return "";
  });
  return done[name] = result;
}

// ---------------------------------------------------------------------------
// What a road wrote: its kind, its pages and sheets.

struct Output {
  std::string kind;  // "job commands + PCL XL", "PCL XL", "drawing records", ...
  long sheets = -1;  // BeginPage operators, or page-end records (pages before layout)
  std::string problem;
  printroad::PictureQuality quality;  // of an image document's job
};

// What the output holds; with pictures, how close its images come to the
// description's photographs.
Output inspect(const std::string& path, const std::string& description, bool pictures) {
  std::string text = inHelper([&]() -> std::string {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), 65536)));
    const bool jobCommands = head.rfind("\x1b%-12345X", 0) == 0;
    const size_t header = head.find(") HP-PCL XL;");
    if (header != std::string::npos) {
      pclxl::Stream stream = pclxl::read(bytes);
      std::string kind = jobCommands ? "job commands + PCL XL" : "PCL XL";
      // A stream the reader cannot follow to its end has no page count.
      if (!stream.ok()) return kind + "\n-1\nreader: " + stream.errors.front() + "\n";
      std::string quality;
      if (pictures) {
        std::ifstream json(description, std::ios::binary);
        Json::Value doc;
        Json::CharReaderBuilder reader;
        Json::parseFromStream(reader, json, &doc, nullptr);
        const printroad::PictureQuality q = printroad::pictureQuality(stream, doc, documentFolder());
        quality = std::to_string(q.psnr) + " " + std::to_string(q.compared) + " " + std::to_string(q.images) + " " +
                  std::to_string(q.photographs) + " " + q.problem;
      }
      return kind + "\n" + std::to_string(stream.count("BeginPage")) + "\n\n" + quality;
    }
    // PCLm: a PDF of raster pages.
    if (head.rfind("%PDF", 0) == 0) {
      const std::string text(bytes.begin(), bytes.end());
      long pages = 0;
      for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        pages += text.compare(at, 12, "/Type /Pages") != 0;
      return "PCLm\n" + std::to_string(pages) + "\n";
    }
    std::vector<records::OuterRecord> outer;
    if (records::readOuter(bytes.data(), bytes.size(), outer) && !outer.empty()) {
      long pages = std::count_if(outer.begin(), outer.end(),
                                 [](const records::OuterRecord& r) { return r.code == records::PageEnd; });
      return "drawing records\n" + std::to_string(pages) + "\n";
    }
    return std::string(jobCommands ? "job commands, no PCL XL" : "unknown") + "\n-1\nunrecognised output\n";
  });
  Output out;
  std::istringstream lines(text);
  std::string sheets, quality;
  std::getline(lines, out.kind);
  std::getline(lines, sheets);
  std::getline(lines, out.problem);
  out.sheets = sheets.empty() ? -1 : std::atol(sheets.c_str());
  if (std::getline(lines, quality)) {
    std::istringstream q(quality);
    q >> out.quality.psnr >> out.quality.compared >> out.quality.images >> out.quality.photographs;
    std::getline(q >> std::ws, out.quality.problem);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The figures of every road and document, for the table at the end.

// One road's figures over the pairs of runs.
struct Side {
  std::vector<double> walls, cpus, driverCpus;  // seconds, one per run
  long bytes = 0, peakKiB = 0;
  int sheets = -1;
  std::string kind, note;
  printroad::PictureQuality quality;

  double best() const { return walls.empty() ? 0 : *std::min_element(walls.begin(), walls.end()); }
  static double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
  }
};

// Both roads on one document, run in alternation: for every pair the ratio
// of our wall time to Ghostscript's, of the whole process and of the
// driver's share of it (the time inside the driver's hooks).
struct Comparison {
  int pages = 0, expectedSheets = 0;
  Side ours, gs;
  std::vector<double> ratios, driverRatios;
};
std::map<std::string, Comparison> table;  // document -> figures
std::vector<std::string> memoryLines;
// The printer's installation, before the first pair.
Run installation;

std::string driverTimeFile() { return outputFolder() + "/driver-time"; }

std::vector<std::string> printRoadCommand(const DocumentSpec& spec, const std::string& out) {
  return {TESNAV_PRINT_EXE, descriptionPath(spec), out};
}

// Images go out as JPEG, as ours do (the device's default sends raw pixels).
// A raster row is rendered to PCLm's raster pages (colour, or 8-bit gray for
// the black and white text).
std::vector<std::string> ghostscriptCommand(const DocumentSpec& spec, const std::string& out) {
  const bool colour = printroad::isColour(spec.kind);
  const char* device = spec.raster ? (colour ? "-sDEVICE=pclm" : "-sDEVICE=pclm8")
                                   : (colour ? "-sDEVICE=pxlcolor" : "-sDEVICE=pxlmono");
  std::vector<std::string> command{env("PRINTROAD_GS", "gs"), "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", device, "-r600"};
  if (spec.kind == Kind::Images && !spec.raster) command.push_back("-dCompressMode=2");
  command.push_back("-sOutputFile=" + out);
  command.push_back(postScriptPath(spec));
  return command;
}

// Items the host could not draw, as it reports them on stderr.
int notDrawn(const std::string& stderrPath) {
  std::ifstream in(stderrPath);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find("was not drawn") != std::string::npos;
  return count;
}

void clearSpool() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(rootFolder() + "/spool", ec)) fs::remove_all(entry.path(), ec);
}

// The CPU and wall seconds the last run of ours spent inside the driver, as
// the host wrote them; false when it wrote none.
bool driverTime(double& cpu, double& wall) {
  std::ifstream in(driverTimeFile());
  return static_cast<bool>(in >> cpu >> wall);
}

// Size, kind, sheets and picture quality of what a road wrote.
void inspectSide(Side& side, const std::string& out, const DocumentSpec& spec, int expectedSheets) {
  side.bytes = static_cast<long>(fs::file_size(out));
  Output what = inspect(out, descriptionPath(spec), spec.kind == Kind::Images);
  side.kind = what.kind;
  side.sheets = static_cast<int>(what.sheets);
  side.quality = what.quality;
  // Drawing records hold the document's pages; a printed job its sheets.
  const int expected = what.kind == "drawing records" ? spec.pages : expectedSheets;
  if (what.sheets != expected)
    side.note += "sheets " + std::to_string(what.sheets) + ", expected " + std::to_string(expected) + "; ";
  if (!what.problem.empty()) side.note += what.problem + "; ";
  if (!what.quality.problem.empty()) side.note += what.quality.problem + "; ";
}

void runPair(benchmark::State& state, const DocumentSpec& spec) {
  std::string failure = prepare(spec);
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  const std::string name = printroad::documentName(spec);
  const std::string base = outputFolder() + "/" + name;
  const std::string ours = base + ".prn", theirs = base + ".gs.pxl";
  Comparison c;
  c.pages = printroad::printedPages(spec);
  c.expectedSheets = spec.fourUp ? (c.pages + 3) / 4 : c.pages;
  int pair = 0;
  for (auto _ : state) {
    Run o, g;
    auto runOurs = [&] {
      std::error_code ec;
      fs::remove(driverTimeFile(), ec);
      o = spawn(printRoadCommand(spec, ours), base + ".ours.stdout", base + ".ours.stderr");
      clearSpool();
    };
    auto runTheirs = [&] { g = spawn(ghostscriptCommand(spec, theirs), base + ".gs.stdout", base + ".gs.stderr"); };
    // Each road goes first in every other pair.
    if (pair++ % 2 == 0) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    if (!o.ok || !g.ok) return state.SkipWithError((o.ok ? g : o).failure.c_str());
    double cpu = -1, wall = -1;
    if (!driverTime(cpu, wall)) return state.SkipWithError("the print host wrote no driver time");
    state.SetIterationTime(o.wall + g.wall);
    c.ours.walls.push_back(o.wall);
    c.ours.cpus.push_back(o.cpu);
    c.ours.driverCpus.push_back(cpu);
    c.ours.peakKiB = std::max(c.ours.peakKiB, o.peakKiB);
    c.gs.walls.push_back(g.wall);
    c.gs.cpus.push_back(g.cpu);
    c.gs.peakKiB = std::max(c.gs.peakKiB, g.peakKiB);
    c.ratios.push_back(o.wall / g.wall);
    c.driverRatios.push_back(wall / g.wall);
  }
  inspectSide(c.ours, ours, spec, c.expectedSheets);
  inspectSide(c.gs, theirs, spec, c.expectedSheets);
  if (int missing = notDrawn(base + ".ours.stderr")) c.ours.note += std::to_string(missing) + " item(s) not drawn; ";
  state.counters["pages"] = c.pages;
  state.counters["ours_pages/s"] = c.pages / c.ours.best();
  state.counters["gs_pages/s"] = c.pages / c.gs.best();
  state.counters["ours_MB"] = c.ours.bytes / 1e6;
  state.counters["gs_MB"] = c.gs.bytes / 1e6;
  state.counters["ours_peakRSS_MB"] = c.ours.peakKiB / 1024.0;
  state.counters["gs_peakRSS_MB"] = c.gs.peakKiB / 1024.0;
  const std::string notes = c.ours.note + c.gs.note;
  state.SetLabel(c.ours.kind + (notes.empty() ? "" : " (" + notes + ")"));
  table[name] = c;
}

// Peak memory of the print road for the text document at 50 and at 500
// pages, the 500 pages both distinct and as the 50 printed ten times over
// (the host's "repeat"), so that the host holds the same description as
// for 50. The description's share of a peak is measured apart: the resident
// growth of parsing it alone.
void memoryGrowth(benchmark::State& state, bool fourUp) {
  const DocumentSpec specs[3] = {{Kind::Text, 50, fourUp}, {Kind::Text, 500, fourUp}, {Kind::Text, 50, fourUp, 10}};
  for (const auto& spec : specs) {
    std::string failure = prepare(spec);
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
  }
  long peak[3] = {0, 0, 0}, parse[3] = {0, 0, 0};
  for (auto _ : state) {
    double wall = 0;
    for (int i = 0; i < 3; ++i) {
      const DocumentSpec& spec = specs[i];
      const std::string log = outputFolder() + "/" + printroad::documentName(spec) + ".memory";
      Run run = spawn(printRoadCommand(spec, log + ".prn"), log + ".stdout", log + ".stderr");
      clearSpool();
      if (!run.ok) return state.SkipWithError(run.failure.c_str());
      wall += run.wall;
      peak[i] = std::max(peak[i], run.peakKiB);
      std::string path = descriptionPath(spec);
      parse[i] = std::atol(inHelper([path] {
                             std::ifstream in(path, std::ios::binary);
                             Json::Value doc;
                             Json::CharReaderBuilder reader;
                             const long before = ownStatusKiB("VmRSS");
                             Json::parseFromStream(reader, in, &doc, nullptr);
                             return std::to_string(ownStatusKiB("VmRSS") - before);
                           }).c_str());
    }
    state.SetIterationTime(wall);
  }
  const double distinct = double(peak[1]) / double(peak[0]), repeated = double(peak[2]) / double(peak[0]);
  state.counters["peak50_MB"] = peak[0] / 1024.0;
  state.counters["peak500_MB"] = peak[1] / 1024.0;
  state.counters["peak50x10_MB"] = peak[2] / 1024.0;
  state.counters["ratio500"] = distinct;
  state.counters["ratio50x10"] = repeated;
  state.counters["json50_MB"] = parse[0] / 1024.0;
  state.counters["json500_MB"] = parse[1] / 1024.0;
  char line[512];
  std::snprintf(line, sizeof line,
                "text %s peak memory: 50 pages %.1f MB; 500 distinct pages %.1f MB = %.2fx (target 1.2x: %s); "
                "50 pages printed 10 times %.1f MB = %.2fx (%s); the description parsed alone: %.1f MB at 50, "
                "%.1f MB at 500 pages",
                fourUp ? "4-up" : "plain", peak[0] / 1024.0, peak[1] / 1024.0, distinct,
                distinct <= 1.2 ? "met" : "missed", peak[2] / 1024.0, repeated, repeated <= 1.2 ? "met" : "missed",
                parse[0] / 1024.0, parse[1] / 1024.0);
  memoryLines.push_back(line);
}

// The 50-page text document with the watermark plug-in's preset
// "Confidential" chosen in the printing preferences (saved with
// tesnav-sheet): its rate beside the plain document's (target: 90 %), and
// how often the watermark's font is downloaded in the job (target: once).
void watermarkRoad(benchmark::State& state) {
  const DocumentSpec spec{Kind::Text, 50, false}, one{Kind::Text, 1, false};
  std::string failure = prepare(spec);
  if (failure.empty()) failure = prepare(one);
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  const std::string name = printroad::documentName(spec) + "-watermark";
  const std::string out = outputFolder() + "/" + name + ".prn", log = outputFolder() + "/" + name;
  // The host adds and initialises the printer at its first job; then the
  // preferences take the watermark.
  Run first = spawn(printRoadCommand(one, out), log + ".stdout", log + ".stderr");
  clearSpool();
  Run sheet = spawn({TESNAV_SHEET_EXE, "Tesnav Sample Printer", "--set", "Watermark=on", "--set",
                     "Watermarks=Confidential", "--save"},
                    log + ".sheet.stdout", log + ".sheet.stderr");
  if (!first.ok || !sheet.ok) return state.SkipWithError((first.ok ? sheet : first).failure.c_str());
  double best = 0;
  int runs = 0;
  for (auto _ : state) {
    Run run = spawn(printRoadCommand(spec, out), log + ".stdout", log + ".stderr");
    clearSpool();
    if (!run.ok) return state.SkipWithError(run.failure.c_str());
    state.SetIterationTime(run.wall);
    best = runs++ == 0 ? run.wall : std::min(best, run.wall);
  }
  // Back to no watermark for whatever runs after.
  spawn({TESNAV_SHEET_EXE, "Tesnav Sample Printer", "--set", "Watermark=off", "--save"}, log + ".sheet.stdout",
        log + ".sheet.stderr");
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const pclxl::Stream stream = pclxl::read(bytes);
  // The watermark is drawn in fonts scaled to its points (size 1).
  std::vector<std::string> fonts;
  size_t runsDrawn = 0;
  bool scaled = false;
  for (const auto& op : stream.operators) {
    if (op.name == "SetFont") {
      scaled = op.num("CharSize") == 1;
      if (scaled) fonts.push_back(op.attr("FontName")->value.text());
    }
    runsDrawn += op.name == "Text" && scaled;
  }
  size_t headers = 0;
  for (const auto* op : stream.all("BeginFontHeader"))
    headers += !fonts.empty() && op->attr("FontName")->value.text() == fonts.front();
  const double rate = spec.pages / best;
  auto plain = table.find(printroad::documentName(spec));
  const double plainRate =
      plain != table.end() && !plain->second.ours.walls.empty() ? spec.pages / plain->second.ours.best() : 0;
  state.counters["pages/s"] = rate;
  state.counters["watermarks"] = double(runsDrawn);
  state.counters["font_headers"] = double(headers);
  char line[400];
  std::snprintf(line, sizeof line,
                "text-50 with the watermark: %.2f pages/s against %.2f without = %.0f %% (target 90 %%: %s); "
                "%zu watermark runs, the watermark font's header downloaded %zu time(s) (target once: %s)",
                rate, plainRate, plainRate > 0 ? 100 * rate / plainRate : 0.0,
                plainRate > 0 && rate >= 0.9 * plainRate ? "met" : "missed", runsDrawn, headers,
                headers == 1 ? "met" : "missed");
  memoryLines.push_back(line);
}

double loadAverage() {
  double load[3] = {0, 0, 0};
  return getloadavg(load, 3) > 0 ? load[0] : -1;
}

// The median of the ratios and their spread (lowest, highest).
struct Spread {
  double median = 0, low = 0, high = 0;
};
Spread spread(std::vector<double> v) {
  Spread out;
  if (v.empty()) return out;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  out.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  out.low = v.front();
  out.high = v.back();
  return out;
}

// Whether the ratios (ours / theirs) are at most the target: a verdict only
// where every pair agrees; "unclear" where the spread straddles the target,
// "-" with fewer than three pairs.
const char* verdict(const std::vector<double>& ratios, double target) {
  if (ratios.size() < 3) return "-";
  const Spread s = spread(ratios);
  return s.high <= target ? "met" : s.low > target ? "missed" : "unclear";
}

std::string ratioText(const std::vector<double>& ratios) {
  const Spread s = spread(ratios);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", s.median, s.low, s.high);
  return text;
}

std::string psnrText(const printroad::PictureQuality& q) {
  if (q.images == 0 && q.photographs == 0) return "-";
  char text[64];
  if (q.psnr < 0)
    std::snprintf(text, sizeof text, "- (0/%d)", q.images);
  else
    std::snprintf(text, sizeof text, "%.2f (%d/%d)", q.psnr, q.compared, q.images);
  return text;
}

// Twice Ghostscript's pace: our time at most half of its.
const double kTimeTarget = 0.5;

void printTable() {
  if (table.empty() && memoryLines.empty()) return;
  // The start-up of each road (a job of one page of text), and each
  // document's rate beyond it.
  double startup[2] = {0, 0};
  auto one = table.find("text-1");
  if (one != table.end()) {
    startup[0] = one->second.ours.best();
    startup[1] = one->second.gs.best();
  }
  // "-" where the document took no longer than the start-up (a loaded run).
  auto beyond = [](int pages, double wall, double start) -> std::string {
    if (start <= 0 || pages <= 1 || wall <= start) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", (pages - 1) / (wall - start));
    return text;
  };
  std::printf(
      "\nPrint road beside Ghostscript, %d pairs run in alternation (p/s: pages per second of the fastest run, "
      "wall clock; p/s>1: pages after the first, beyond the start-up of a one-page job; time: our wall time / "
      "Ghostscript's, per pair, median [lowest-highest], target at most %.2f; driver: the time inside the "
      "driver's hooks / Ghostscript's whole run; cpu: mean CPU seconds; load average now %.1f on %ld CPUs)\n",
      repetitions(), kTimeTarget, loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-14s %8s %8s %10s %10s %-18s %-7s %-18s %-7s %8s %8s %8s\n", "document", "ours p/s", "gs p/s",
              "ours p/s>1", "gs p/s>1", "time", "verdict", "driver", "verdict", "ours cpu", "drv cpu", "gs cpu");
  for (const auto& [name, c] : table) {
    const double ow = c.ours.best(), gw = c.gs.best();
    std::printf("%-14s %8.2f %8.2f %10s %10s %-18s %-7s %-18s %-7s %8.2f %8.2f %8.2f\n", name.c_str(), c.pages / ow,
                c.pages / gw, beyond(c.pages, ow, startup[0]).c_str(), beyond(c.pages, gw, startup[1]).c_str(),
                ratioText(c.ratios).c_str(), verdict(c.ratios, kTimeTarget), ratioText(c.driverRatios).c_str(),
                verdict(c.driverRatios, kTimeTarget), Side::mean(c.ours.cpus), Side::mean(c.ours.driverCpus),
                Side::mean(c.gs.cpus));
  }
  std::printf(
      "\nOutputs (bytes: target ours no larger; PSNR: dB of the decoded images against the photographs "
      "(images compared / sent); peak: resident MB; sheets: read back / expected)\n");
  std::printf("%-14s %11s %11s %-6s %-14s %-14s %8s %8s %-6s %-11s  %s\n", "document", "ours bytes", "gs bytes", "size",
              "ours PSNR", "gs PSNR", "ours MB", "gs MB", "memory", "sheets", "our output; notes");
  for (const auto& [name, c] : table) {
    char sheets[48];
    std::snprintf(sheets, sizeof sheets, "%d/%d/%d", c.ours.sheets, c.gs.sheets, c.expectedSheets);
    const std::string notes =
        (c.ours.note.empty() ? "" : "ours: " + c.ours.note) + (c.gs.note.empty() ? "" : "Ghostscript: " + c.gs.note);
    std::printf("%-14s %11ld %11ld %-6s %-14s %-14s %8.1f %8.1f %-6s %-11s  %s%s%s\n", name.c_str(), c.ours.bytes,
                c.gs.bytes, c.ours.bytes <= c.gs.bytes ? "met" : "missed", psnrText(c.ours.quality).c_str(),
                psnrText(c.gs.quality).c_str(), c.ours.peakKiB / 1024.0, c.gs.peakKiB / 1024.0,
                c.ours.peakKiB <= c.gs.peakKiB ? "met" : "missed", sheets, c.ours.kind.c_str(),
                notes.empty() ? "" : "; ", notes.c_str());
  }
  if (one != table.end())
    std::printf(
        "start-up (a one-page text job): ours %.0f ms, Ghostscript %.0f ms, ratio %s (target at most %.2f: %s)\n",
        startup[0] * 1000, startup[1] * 1000, ratioText(one->second.ratios).c_str(), kTimeTarget,
        verdict(one->second.ratios, kTimeTarget));
  if (installation.ok)
    std::printf("installation of the printer (once, before the first pair, through its driver's printer event): "
                "%.0f ms\n",
                installation.wall * 1000);
  for (const std::string& line : memoryLines) std::printf("%s\n", line.c_str());
  std::printf("(this program's own peak: %.1f MB, the floor of every child's figure)\n",
              ownStatusKiB("VmHWM") / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  fs::remove_all(rootFolder(), ec);
  fs::create_directories(rootFolder());
  fs::create_directories(outputFolder());
  // A stand-in root of the benchmark's own, with the printer installed as
  // the print system installs it, once, bound to the driver folder of this
  // build: the pairs time printing, not the installation.
  setenv("TESNAV_ROOT", rootFolder().c_str(), 1);
  setenv("TESNAV_DRIVER_DIR", TESNAV_DRIVER_DIR, 1);
  installation = spawn({TESNAV_SPOOL_EXE, "add", "Tesnav Sample Printer"}, outputFolder() + "/install.stdout",
                       outputFolder() + "/install.stderr");
  if (!installation.ok) {
    std::fprintf(stderr, "bench_printroad: %s\n", installation.failure.c_str());
    return 1;
  }
  // The host writes the time it spent inside the driver there.
  setenv("TESNAV_PRINT_DRIVER_TIME", driverTimeFile().c_str(), 1);

  // text-1 gives each road's start-up.
  const DocumentSpec documents[] = {{Kind::Text, 1, false},    {Kind::Text, 50, false},  {Kind::Text, 50, true},
                                    {Kind::Vector, 20, false}, {Kind::Vector, 20, true}, {Kind::Vector, 200, false},
                                    {Kind::Images, 10, false},
                                    {Kind::Images, 10, true},  {Kind::Text, 2, false, 1, true},
                                    {Kind::Vector, 2, false, 1, true}, {Kind::Images, 2, false, 1, true}};
  const int reps = repetitions();
  for (const DocumentSpec& spec : documents)
    benchmark::RegisterBenchmark(("PrintRoad/" + printroad::documentName(spec)).c_str(),
                                 [spec](benchmark::State& s) { runPair(s, spec); })
        ->UseManualTime()
        ->Iterations(reps)
        ->Unit(benchmark::kMillisecond);
  for (bool fourUp : {false, true})
    benchmark::RegisterBenchmark(fourUp ? "PrintRoadMemory/text-50-vs-500-4up" : "PrintRoadMemory/text-50-vs-500",
                                 [fourUp](benchmark::State& s) { memoryGrowth(s, fourUp); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PrintRoad/text-50-watermark", watermarkRoad)
      ->UseManualTime()
      ->Iterations(reps)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
