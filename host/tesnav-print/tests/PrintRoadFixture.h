// The print road end to end: tesnav-print runs a page description through
// the graphics module of the built driver folder; the job it writes is read
// back with the PCL XL reader and split into its printed pages.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PclxlReader.h"
#include "tesnav/Root.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace printroad {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct PrintedPage {
  const pclxl::Operator* begin = nullptr;
  const pclxl::Operator* end = nullptr;
  std::vector<const pclxl::Operator*> operators;  // between them
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto* op : operators) n += op->name == name;
    return n;
  }
  double copies() const { return end && end->has("PageCopies") ? end->num("PageCopies") : 1; }
};

struct PrintedJob {
  int status = -1;
  std::string log;
  std::vector<uint8_t> bytes;
  pclxl::Stream stream;
  std::vector<PrintedPage> pages;
};

inline std::vector<PrintedPage> splitPages(const pclxl::Stream& stream) {
  std::vector<PrintedPage> pages;
  PrintedPage* open = nullptr;
  for (const auto& op : stream.operators) {
    if (op.name == "BeginPage") {
      pages.emplace_back();
      open = &pages.back();
      open->begin = &op;
    } else if (op.name == "EndPage" && open) {
      open->end = &op;
      open = nullptr;
    } else if (open) {
      open->operators.push_back(&op);
    }
  }
  return pages;
}

// The sample document, its pages repeated to the given count; written beside
// copies of its images so that they are found.
inline std::string sampleDocument(size_t pages) {
  const std::string samples = std::string(TESNAV_SOURCE_DIR) + "/data/samples/";
  if (pages == 0) return samples + "sample-document.json";
  const std::string folder = tesnav::testing::tempFolder("document") + "/";
  for (const char* image : {"checker.png", "gradient.png"})
    tesnav::testing::writeFile(folder + image, tesnav::testing::readFile(samples + image));
  Json::Value doc;
  std::ifstream in(samples + "sample-document.json");
  in >> doc;
  Json::Value all(Json::arrayValue);
  for (size_t i = 0; i < pages; ++i) all.append(doc["pages"][Json::ArrayIndex(i % doc["pages"].size())]);
  doc["pages"] = all;
  Json::StreamWriterBuilder builder;
  const std::string path = folder + "document.json";
  tesnav::testing::writeFile(path, Json::writeString(builder, doc));
  return path;
}

// Rows of pixels of a PNG format (PNG_FORMAT_*, no padding) written as a PNG
// file; a colour-mapped format takes its entries from colormap (RGB triples).
inline bool writePngFile(const std::string& path, uint32_t width, uint32_t height, uint32_t format,
                         const std::vector<png_byte>& pixels, const std::vector<png_byte>& colormap = {}) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  image.colormap_entries = uint32_t(colormap.size() / 3);
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()) != 0;
}

// The sample printer, installed as the print system installs a printer (its
// driver's printer event), once per test's root.
inline bool installSamplePrinter() {
  static std::string installedIn;  // the root it was installed in last
  const std::string root = tesnav::rootFolder();
  if (installedIn == root) return true;
  const std::string command = std::string(TESNAV_SPOOL_EXE) + " add 'Tesnav Sample Printer' --driver-folder '" +
                              TESNAV_DRIVER_DIR + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  installedIn = root;
  return true;
}

// A document whose page k (from 1) draws k small images and its number: the
// pages are told apart on a sheet by their images.
inline std::string numberedDocument(size_t pages) {
  const std::string samples = std::string(TESNAV_SOURCE_DIR) + "/data/samples/";
  const std::string folder = tesnav::testing::tempFolder("numbered") + "/";
  tesnav::testing::writeFile(folder + "gradient.png", tesnav::testing::readFile(samples + "gradient.png"));
  Json::Value doc;
  doc["name"] = "Numbered pages";
  doc["settings"]["graphicsmode"] = "vector";
  doc["settings"]["resolution"] = "600";
  doc["settings"]["documentsize"] = "a4";
  for (size_t k = 1; k <= pages; ++k) {
    Json::Value page;
    for (size_t i = 0; i < k; ++i) {
      Json::Value image;
      image["type"] = "image";
      image["file"] = "gradient.png";
      Json::Value rect(Json::arrayValue);
      for (double v : {72.0 + 80 * i, 100.0, 132.0 + 80 * i, 130.0}) rect.append(v);
      image["rect"] = rect;
      page["items"].append(image);
    }
    doc["pages"].append(page);
  }
  const std::string path = folder + "numbered.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

// One logical page placed on a printed page: the translation its cell adds
// (the page origins after the device offset that follows each return to the
// default transformation) and the images it draws.
struct PlacedPage {
  double x = 0, y = 0;
  size_t images = 0;
};

inline std::vector<PlacedPage> placedPages(const PrintedPage& page) {
  std::vector<PlacedPage> placed;
  double x = 0, y = 0;
  int originsSinceReset = -1;  // -1: no return to the default yet
  for (const auto* op : page.operators) {
    if (op->name == "SetPageDefaultCTM") {
      x = y = 0;
      originsSinceReset = 0;
    } else if (op->name == "SetPageOrigin" && originsSinceReset >= 0) {
      if (originsSinceReset++ > 0) x += op->num("PageOrigin", 0), y += op->num("PageOrigin", 1);
    } else if (op->name == "SetPageScale") {
      placed.push_back(PlacedPage{x, y, 0});
      originsSinceReset = -1;
    } else if (op->name == "BeginImage" && !placed.empty()) {
      ++placed.back().images;
    }
  }
  return placed;
}

// pages 0: the sample document as it is (two pages).
inline PrintedJob printDocument(const std::string& document, const Settings& settings) {
  PrintedJob job;
  if (!installSamplePrinter()) return job;
  const std::string folder = tesnav::testing::tempFolder("job") + "/";
  std::string command = std::string(TESNAV_PRINT_EXE) + " '" + document + "' '" + folder + "job.prn'";
  for (const auto& s : settings) command += " --set '" + s.first + "=" + s.second + "'";
  command += " > '" + folder + "log.txt' 2>&1";
  job.status = std::system(command.c_str());
  job.log = tesnav::testing::readFile(folder + "log.txt");
  std::string bytes = tesnav::testing::readFile(folder + "job.prn");
  job.bytes.assign(bytes.begin(), bytes.end());
  job.stream = pclxl::read(job.bytes);
  job.pages = splitPages(job.stream);
  return job;
}

inline PrintedJob printJob(const Settings& settings, size_t pages = 0) {
  return printDocument(sampleDocument(pages), settings);
}

// What the PCL XL reader lists of a job, as a user reads it (a text run's
// characters where this machine has the face its font was made from).
inline std::string readerListing(const PrintedJob& job) {
  const std::string path = tesnav::testing::tempFolder("listing") + "/job.prn";
  tesnav::testing::writeFile(path, std::string(job.bytes.begin(), job.bytes.end()));
  std::string listing;
  tesnav::testing::runProgram(std::string(PCLXL_READER_EXE) + " '" + path + "'", listing);
  return listing;
}

inline std::string describe(const Settings& settings) {
  std::string text;
  for (const auto& s : settings) text += s.first + "=" + s.second + " ";
  return text.empty() ? "(defaults)" : text;
}

}  // namespace printroad
