// The whole print road, beside Ghostscript's own PCL XL device.
//
// Each case writes one document twice from the same description: as a page
// description for tesnav-print (which runs it through the graphics module's
// drawing hooks, the job core and the PCL XL writer into a spooler job) and
// as PostScript for gs -sDEVICE=pxlcolor at the same resolution. Both
// programs run as child processes; the figures are their wall time (pages
// per second), their peak resident memory (from the kernel's account of the
// child) and the size of what they wrote.
//
// Documents: text (50 pages), vector drawings (20 pages), 600-dpi images
// (10 pages), each plain and 4-up; and the text document at 50 and 500
// pages, whose peak memory should stay within 1.2 times.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Kind { Text, Vector, Image };

const char* kindName(Kind k) { return k == Kind::Text ? "text" : k == Kind::Vector ? "vector" : "image"; }

std::string workFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/tesnav-printroad-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

// The image of the image document: 1200 x 1600 pixels, placed at 2 x 2.67
// inches, so 600 dots per inch. A smooth pattern with some detail.
const int kImageWidth = 1200, kImageHeight = 1600;

std::vector<uint8_t> imagePixels() {
  std::vector<uint8_t> rgb(size_t(kImageWidth) * kImageHeight * 3);
  for (int y = 0; y < kImageHeight; ++y)
    for (int x = 0; x < kImageWidth; ++x) {
      uint8_t* p = &rgb[(size_t(y) * kImageWidth + x) * 3];
      p[0] = uint8_t(128 + 127 * std::sin(x * 0.013));
      p[1] = uint8_t(128 + 127 * std::sin(y * 0.017 + x * 0.004));
      p[2] = uint8_t((x * 255) / kImageWidth ^ (y & 0x1F));
    }
  return rgb;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kImageWidth;
  image.height = kImageHeight;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Items of one page, in points from the top left of an A4 page.
struct Item {
  std::string type;  // text, line, bezier, rectangle, ellipse, image
  double x = 0, y = 0, w = 0, h = 0;
  std::vector<std::pair<double, double>> points;
  std::string text;
  double size = 10;
  std::string color = "#000000";
};

std::vector<Item> pageItems(Kind kind, int page) {
  std::vector<Item> items;
  if (kind == Kind::Text) {
    for (int line = 0; line < 50; ++line) {
      Item t;
      t.type = "text";
      t.x = 56;
      t.y = 60 + line * 14.5;
      t.size = 10;
      t.text = "Page " + std::to_string(page + 1) + " line " + std::to_string(line + 1) +
               ": the quick brown fox jumps over the lazy dog 0123456789";
      items.push_back(t);
    }
  } else if (kind == Kind::Vector) {
    for (int i = 0; i < 60; ++i) {
      Item it;
      double x = 40 + (i % 6) * 85, y = 50 + (i / 6) * 75;
      switch (i % 4) {
        case 0: it.type = "rectangle", it.x = x, it.y = y, it.w = 70, it.h = 55, it.color = "#FFCC00"; break;
        case 1: it.type = "ellipse", it.x = x, it.y = y, it.w = 70, it.h = 55, it.color = "#3366FF"; break;
        case 2:
          it.type = "line";
          it.points = {{x, y}, {x + 70, y + 55}, {x + 10, y + 50}, {x + 60, y + 5}};
          it.color = "#008000";
          break;
        default:
          it.type = "bezier";
          it.points = {{x, y + 55}, {x + 20, y - 20}, {x + 50, y + 80}, {x + 70, y}};
          it.color = "#800080";
          break;
      }
      items.push_back(it);
    }
  } else {
    Item img;
    img.type = "image";
    img.x = 72;
    img.y = 72;
    img.w = 144;  // 2 inches for 1200 pixels
    img.h = 192;
    items.push_back(img);
    Item t;
    t.type = "text";
    t.x = 72;
    t.y = 300;
    t.size = 12;
    t.text = "Image page " + std::to_string(page + 1);
    items.push_back(t);
  }
  return items;
}

Json::Value point(double x, double y) {
  Json::Value p(Json::arrayValue);
  p.append(x), p.append(y);
  return p;
}

// repeat: the pages are described once and printed that many times over.
std::string pageDescription(Kind kind, int pages, bool fourUp, int repeat = 1) {
  Json::Value doc;
  if (repeat > 1) doc["repeat"] = repeat;
  doc["name"] = std::string("Bench ") + kindName(kind);
  doc["settings"]["graphicsmode"] = "vector";
  doc["settings"]["resolution"] = "600";
  doc["settings"]["colorbw"] = "color";
  doc["settings"]["documentsize"] = "a4";
  if (fourUp) doc["settings"]["layout"] = "4pagespersheet";
  for (int p = 0; p < pages; ++p) {
    Json::Value page;
    for (const Item& it : pageItems(kind, p)) {
      Json::Value j;
      j["type"] = it.type;
      if (it.type == "text") {
        j["face"] = "Arial", j["size"] = it.size, j["x"] = it.x, j["y"] = it.y, j["text"] = it.text;
        j["color"] = it.color;
      } else if (it.type == "image") {
        j["file"] = "bench-image.png";
        Json::Value r(Json::arrayValue);
        r.append(it.x), r.append(it.y), r.append(it.x + it.w), r.append(it.y + it.h);
        j["rect"] = r;
      } else if (it.type == "rectangle" || it.type == "ellipse") {
        Json::Value r(Json::arrayValue);
        r.append(it.x), r.append(it.y), r.append(it.x + it.w), r.append(it.y + it.h);
        j["rect"] = r;
        j["fill"]["solid"] = it.color;
        j["stroke"]["color"] = "#000000", j["stroke"]["width"] = 1;
      } else {
        j["type"] = it.type == "line" ? "polyline" : "bezier";
        for (auto& pt : it.points) j["points"].append(point(pt.first, pt.second));
        j["stroke"]["color"] = it.color, j["stroke"]["width"] = 1.5;
      }
      page["items"].append(j);
    }
    doc["pages"].append(page);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, doc);
}

std::string psColor(const std::string& hex) {
  unsigned v = std::strtoul(hex.c_str() + 1, nullptr, 16);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f setrgbcolor", ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0,
                (v & 255) / 255.0);
  return buf;
}

// The same pages as PostScript (A4, y from the bottom), 4-up through a
// scale and translation per cell.
void writePostScript(const std::string& path, Kind kind, int pages, bool fourUp, const std::vector<uint8_t>& rgb) {
  std::ofstream ps(path, std::ios::binary);
  ps << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n<< /PageSize [595 842] >> setpagedevice\n"
     << "/F { /Helvetica findfont exch scalefont setfont } bind def\n";
  auto drawPage = [&](int p) {
    for (const Item& it : pageItems(kind, p)) {
      if (it.type == "text") {
        ps << it.size << " F " << psColor(it.color) << " " << it.x << " " << 842 - it.y << " moveto (" << it.text
           << ") show\n";
      } else if (it.type == "rectangle") {
        ps << "newpath " << it.x << " " << 842 - it.y - it.h << " moveto " << it.w << " 0 rlineto 0 " << it.h
           << " rlineto " << -it.w << " 0 rlineto closepath gsave " << psColor(it.color)
           << " fill grestore 0 setgray 1 setlinewidth stroke\n";
      } else if (it.type == "ellipse") {
        ps << "gsave newpath " << it.x + it.w / 2 << " " << 842 - it.y - it.h / 2 << " translate 1 " << it.h / it.w
           << " scale 0 0 " << it.w / 2 << " 0 360 arc closepath grestore gsave " << psColor(it.color)
           << " fill grestore 0 setgray 1 setlinewidth stroke\n";
      } else if (it.type == "line" || it.type == "bezier") {
        ps << "newpath " << it.points[0].first << " " << 842 - it.points[0].second << " moveto ";
        if (it.type == "line") {
          for (size_t i = 1; i < it.points.size(); ++i)
            ps << it.points[i].first << " " << 842 - it.points[i].second << " lineto ";
        } else {
          for (size_t i = 1; i < it.points.size(); ++i) ps << it.points[i].first << " " << 842 - it.points[i].second << " ";
          ps << "curveto ";
        }
        ps << psColor(it.color) << " 1.5 setlinewidth stroke\n";
      } else if (it.type == "image") {
        ps << "gsave " << it.x << " " << 842 - it.y - it.h << " translate " << it.w << " " << it.h << " scale "
           << kImageWidth << " " << kImageHeight << " 8 [" << kImageWidth << " 0 0 -" << kImageHeight << " 0 "
           << kImageHeight << "] currentfile false 3 colorimage\n";
        ps.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        ps << "\ngrestore\n";
      }
    }
  };
  if (!fourUp) {
    for (int p = 0; p < pages; ++p) {
      ps << "%%Page: " << p + 1 << " " << p + 1 << "\n";
      drawPage(p);
      ps << "showpage\n";
    }
    return;
  }
  for (int sheet = 0; sheet * 4 < pages; ++sheet) {
    ps << "%%Page: " << sheet + 1 << " " << sheet + 1 << "\n";
    for (int cell = 0; cell < 4 && sheet * 4 + cell < pages; ++cell) {
      double cx = (cell % 2) * 297.5, cy = 421 - (cell / 2) * 421;
      ps << "gsave " << cx << " " << cy << " translate 0.5 0.5 scale\n";
      drawPage(sheet * 4 + cell);
      ps << "grestore\n";
    }
    ps << "showpage\n";
  }
}

struct Run {
  double seconds = 0;
  long peakKb = 0;  // the child's peak resident memory
  int status = -1;
};

// The peak resident memory of a running process since its program started
// (VmHWM); 0 when it cannot be read or the child has not started its
// program yet (it is still this program's copy).
long highWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Name:", 0) == 0 && line.find("printroad_ben") != std::string::npos) return 0;
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Runs a program as a child; its wall time and peak memory. The kernel's
// account of a child (ru_maxrss) would include the memory of this process
// before the child's program started, so the child's own high-water mark is
// read while it runs, the last reading before it ends being its peak.
Run runChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  Run run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  for (;;) {
    // The child stays a zombie until it is waited for: its status file is
    // read once more after it ended, before the wait takes it.
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) break;
    long kb = highWaterKb(pid);
    if (kb > run.peakKb) run.peakKb = kb;
    usleep(500);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (waitpid(pid, &status, 0) == pid) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

long fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

struct Prepared {
  std::string description;
  std::string postscript;
};

Prepared prepare(Kind kind, int pages, bool fourUp, int repeat = 1) {
  static std::vector<uint8_t> rgb = imagePixels();
  const std::string folder = workFolder();
  const std::string stem = folder + "/" + kindName(kind) + "-" + std::to_string(pages) + (fourUp ? "-4up" : "") +
                           (repeat > 1 ? "x" + std::to_string(repeat) : "");
  Prepared p{stem + ".json", stem + ".ps"};
  static bool image = writePng(folder + "/bench-image.png", rgb);
  (void)image;
  std::ofstream(p.description) << pageDescription(kind, pages / repeat, fourUp, repeat);
  writePostScript(p.postscript, kind, pages, fourUp, rgb);
  return p;
}

std::map<std::string, std::string> printEnvironment() {
  const std::string root = workFolder() + "/root";
  mkdir(root.c_str(), 0755);
  return {{"TESNAV_ROOT", root}, {"TESNAV_DRIVER_DIR", TESNAV_DRIVER_DIR}};
}

void report(benchmark::State& state, const Run& run, int pages, long bytes) {
  state.SetIterationTime(run.seconds);
  state.counters["pages/s"] = benchmark::Counter(pages / run.seconds);
  state.counters["peak_MB"] = benchmark::Counter(run.peakKb / 1024.0);
  state.counters["out_KB"] = benchmark::Counter(bytes / 1024.0);
}

void PrintRoad(benchmark::State& state, Kind kind, int pages, bool fourUp, int repeat = 1) {
  Prepared p = prepare(kind, pages, fourUp, repeat);
  const std::string out = workFolder() + "/tesnav.prn";
  for (auto _ : state) {
    Run run = runChild({TESNAV_PRINT_EXE, p.description, out}, printEnvironment());
    if (run.status != 0) {
      state.SkipWithError("tesnav-print failed");
      break;
    }
    report(state, run, pages, fileSize(out));
  }
}

void Ghostscript(benchmark::State& state, Kind kind, int pages, bool fourUp) {
  Prepared p = prepare(kind, pages, fourUp);
  const std::string out = workFolder() + "/gs.pxl";
  for (auto _ : state) {
    Run run = runChild({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlcolor", "-r600",
                        "-sOutputFile=" + out, p.postscript},
                       {});
    if (run.status != 0) {
      state.SkipWithError("gs failed (is ghostscript installed?)");
      break;
    }
    report(state, run, pages, fileSize(out));
  }
}

#define TESNAV_PRINTROAD_CASE(name, kind, pages, fourUp)                                                     \
  BENCHMARK_CAPTURE(PrintRoad, name, kind, pages, fourUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Ghostscript, name, kind, pages, fourUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

TESNAV_PRINTROAD_CASE(text_50, Kind::Text, 50, false);
TESNAV_PRINTROAD_CASE(text_50_4up, Kind::Text, 50, true);
TESNAV_PRINTROAD_CASE(vector_20, Kind::Vector, 20, false);
TESNAV_PRINTROAD_CASE(vector_20_4up, Kind::Vector, 20, true);
TESNAV_PRINTROAD_CASE(image600_10, Kind::Image, 10, false);
TESNAV_PRINTROAD_CASE(image600_10_4up, Kind::Image, 10, true);
// Memory must not grow with the page count: the text document at 500 pages.
TESNAV_PRINTROAD_CASE(text_500, Kind::Text, 500, false);
// The same from a description of 50 pages printed 10 and 1 times over, so
// that the host's in-memory description is alike for both counts.
BENCHMARK_CAPTURE(PrintRoad, text_50x1_memory, Kind::Text, 50, false, 1)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintRoad, text_500x10_memory, Kind::Text, 500, false, 10)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
