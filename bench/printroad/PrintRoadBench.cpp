// The whole print road beside Ghostscript's own PCL XL device.
//
// Three documents, each plain and four pages to a sheet: 50 pages of text
// (black and white), 20 pages of vector drawings and 10 pages of 600-dpi
// photographs (colour). Every document is made from one recipe twice: as the
// print host's page description, which tesnav-print runs through the
// graphics module into the printer's job, and as PostScript, which
// Ghostscript turns into PCL XL (pxlmono / pxlcolor, 600 dpi). Both run as
// child processes; the figures are the child's wall-clock and CPU time, the
// size of what it wrote and its peak resident memory (getrusage of the
// child). A last benchmark prints the text document at 50 and at 500 pages
// and compares the peak memory of the two.
//
// Environment: PRINTROAD_REPS (runs per document, default 3), PRINTROAD_WORK
// (folder for documents, outputs and the stand-in root; default beside the
// program), PRINTROAD_GS (the Ghostscript program, default "gs").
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

int repetitions() { return std::max(1, std::atoi(env("PRINTROAD_REPS", "3").c_str())); }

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
};

Output inspect(const std::string& path) {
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
      if (!stream.ok()) return kind + "\n-1\nreader: " + stream.errors.front();
      return kind + "\n" + std::to_string(stream.count("BeginPage")) + "\n";
    }
    std::vector<records::OuterRecord> outer;
    if (records::readOuter(bytes.data(), bytes.size(), outer) && !outer.empty()) {
      long pages = std::count_if(outer.begin(), outer.end(),
                                 [](const records::OuterRecord& r) { return r.code == records::PageEnd; });
      return "drawing records\n" + std::to_string(pages) + "\n";
    }
    return std::string(jobCommands ? "job commands, no PCL XL" : "unknown") + "\n-1\nunrecognised output";
  });
  Output out;
  std::istringstream lines(text);
  std::string sheets;
  std::getline(lines, out.kind);
  std::getline(lines, sheets);
  std::getline(lines, out.problem);
  out.sheets = sheets.empty() ? -1 : std::atol(sheets.c_str());
  return out;
}

// ---------------------------------------------------------------------------
// The figures of every road and document, for the table at the end.

struct Figures {
  int pages = 0, sheets = 0;
  double bestWall = 0, meanWall = 0, meanCpu = 0;
  long bytes = 0, peakKiB = 0;
  std::string kind, note;
};
std::map<std::string, std::map<std::string, Figures>> table;  // document -> road -> figures
std::vector<std::string> memoryLines;

using Command = std::function<std::vector<std::string>(const DocumentSpec&, const std::string& out)>;

std::vector<std::string> printRoadCommand(const DocumentSpec& spec, const std::string& out) {
  return {TESNAV_PRINT_EXE, descriptionPath(spec), out};
}

std::vector<std::string> ghostscriptCommand(const DocumentSpec& spec, const std::string& out) {
  return {env("PRINTROAD_GS", "gs"), "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
          printroad::isColour(spec.kind) ? "-sDEVICE=pxlcolor" : "-sDEVICE=pxlmono", "-r600", "-sOutputFile=" + out,
          postScriptPath(spec)};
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

void runRoad(benchmark::State& state, const std::string& road, const DocumentSpec& spec, const Command& command) {
  std::string failure = prepare(spec);
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  const std::string name = printroad::documentName(spec);
  const std::string out = outputFolder() + "/" + name + (road == "ours" ? ".prn" : ".gs.pxl");
  const std::string log = outputFolder() + "/" + name + "." + road;
  Figures f;
  f.pages = printroad::printedPages(spec);
  int runs = 0;
  for (auto _ : state) {
    Run run = spawn(command(spec, out), log + ".stdout", log + ".stderr");
    if (road == "ours") clearSpool();
    if (!run.ok) return state.SkipWithError(run.failure.c_str());
    state.SetIterationTime(run.wall);
    f.bestWall = runs == 0 ? run.wall : std::min(f.bestWall, run.wall);
    f.meanWall += run.wall;
    f.meanCpu += run.cpu;
    f.peakKiB = std::max(f.peakKiB, run.peakKiB);
    ++runs;
  }
  f.meanWall /= runs;
  f.meanCpu /= runs;
  f.bytes = static_cast<long>(fs::file_size(out));
  Output what = inspect(out);
  f.kind = what.kind;
  f.sheets = static_cast<int>(what.sheets);
  // Drawing records hold the document's pages; a printed job its sheets.
  const int expected = spec.fourUp && what.kind != "drawing records" ? (spec.pages + 3) / 4 : spec.pages;
  if (what.sheets >= 0 && what.sheets != expected)
    f.note = "sheets " + std::to_string(what.sheets) + ", expected " + std::to_string(expected) + "; ";
  if (!what.problem.empty()) f.note += what.problem + "; ";
  if (road == "ours")
    if (int missing = notDrawn(log + ".stderr")) f.note += std::to_string(missing) + " item(s) not drawn; ";
  state.counters["pages"] = f.pages;
  state.counters["sheets"] = f.sheets;
  state.counters["pages/s"] = f.pages / f.bestWall;
  state.counters["pages/cpu-s"] = f.pages / f.meanCpu;
  state.counters["MB"] = f.bytes / 1e6;
  state.counters["peakRSS_MB"] = f.peakKiB / 1024.0;
  state.SetLabel(f.kind + (f.note.empty() ? "" : " (" + f.note + ")"));
  table[name][road] = f;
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
      plain != table.end() && plain->second.count("ours") ? spec.pages / plain->second["ours"].bestWall : 0;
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

void printTable() {
  if (table.empty() && memoryLines.empty()) return;
  // The start-up of each road (a job of one page of text), and each
  // document's rate beyond it.
  double startup[2] = {0, 0};
  auto one = table.find("text-1");
  if (one != table.end() && one->second.count("ours") && one->second.count("gs")) {
    startup[0] = one->second["ours"].bestWall;
    startup[1] = one->second["gs"].bestWall;
  }
  auto pps = [](const Figures& f) { return f.pages / f.bestWall; };
  // "-" where the document took no longer than the start-up (a loaded run).
  auto beyond = [](const Figures& f, double start) -> std::string {
    if (start <= 0 || f.pages <= 1 || f.bestWall <= start) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", (f.pages - 1) / (f.bestWall - start));
    return text;
  };
  std::printf("\nPrint road beside Ghostscript (pages/s: fastest of %d runs, wall clock; p/s>1: pages after the first "
              "beyond the start-up of a one-page job; cpu: mean CPU seconds; load average now %.1f on %ld CPUs)\n",
              repetitions(), loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-14s %9s %9s %9s %9s %8s %8s %11s %11s %8s %8s  %-6s %-6s  %s\n", "document", "ours p/s", "gs p/s",
              "ours p/s>1", "gs p/s>1", "ours cpu", "gs cpu", "ours bytes", "gs bytes", "ours MB", "gs MB", "speed",
              "size", "our output");
  for (const auto& [name, roads] : table) {
    auto ours = roads.find("ours"), gs = roads.find("gs");
    if (ours == roads.end() || gs == roads.end()) {
      const Figures& f = roads.begin()->second;
      std::printf("%-14s %s only: %.2f pages/s, %ld bytes, %.1f MB peak\n", name.c_str(), roads.begin()->first.c_str(),
                  pps(f), f.bytes, f.peakKiB / 1024.0);
      continue;
    }
    const Figures &o = ours->second, &g = gs->second;
    std::printf("%-14s %9.2f %9.2f %9s %9s %8.2f %8.2f %11ld %11ld %8.1f %8.1f  %-6s %-6s  %s%s%s\n", name.c_str(),
                pps(o), pps(g), beyond(o, startup[0]).c_str(), beyond(g, startup[1]).c_str(), o.meanCpu, g.meanCpu, o.bytes, g.bytes,
                o.peakKiB / 1024.0, g.peakKiB / 1024.0, pps(o) >= pps(g) ? "met" : "missed",
                o.bytes <= g.bytes ? "met" : "missed", o.kind.c_str(), o.note.empty() ? "" : "; ", o.note.c_str());
  }
  if (startup[0] > 0)
    std::printf("start-up (a one-page text job): ours %.0f ms, Ghostscript %.0f ms\n", startup[0] * 1000,
                startup[1] * 1000);
  for (const std::string& line : memoryLines) std::printf("%s\n", line.c_str());
  std::printf("(this program's own peak: %.1f MB, the floor of every child's figure)\n", ownStatusKiB("VmHWM") / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  fs::remove_all(rootFolder(), ec);
  fs::create_directories(rootFolder());
  fs::create_directories(outputFolder());
  // A stand-in root of the benchmark's own; the printer is added by the host
  // on its first job, bound to the driver folder of this build.
  setenv("TESNAV_ROOT", rootFolder().c_str(), 1);
  setenv("TESNAV_DRIVER_DIR", TESNAV_DRIVER_DIR, 1);

  // text-1 gives each road's start-up.
  const DocumentSpec documents[] = {{Kind::Text, 1, false},    {Kind::Text, 50, false},  {Kind::Text, 50, true},
                                    {Kind::Vector, 20, false}, {Kind::Vector, 20, true}, {Kind::Images, 10, false},
                                    {Kind::Images, 10, true}};
  const int reps = repetitions();
  for (const DocumentSpec& spec : documents) {
    const std::string name = printroad::documentName(spec);
    benchmark::RegisterBenchmark(("PrintRoad/" + name).c_str(),
                                 [spec](benchmark::State& s) { runRoad(s, "ours", spec, printRoadCommand); })
        ->UseManualTime()
        ->Iterations(reps)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Ghostscript/" + name).c_str(),
                                 [spec](benchmark::State& s) { runRoad(s, "gs", spec, ghostscriptCommand); })
        ->UseManualTime()
        ->Iterations(reps)
        ->Unit(benchmark::kMillisecond);
  }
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
