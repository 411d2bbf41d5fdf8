// Test helper: a driver folder of its own with a host module, the fakes it
// binds, a tesnavcl.ini naming them, and the fakes' call log.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

class FakeDriverFolder {
 public:
  // hostLibrary: any loadable library, copied in as hostName.
  FakeDriverFolder(const std::string& hostLibrary, const std::string& hostName)
      : folder_(tesnav::testing::tempFolder("driver")), hostName_(hostName) {
    logPath_ = folder_ + "/fake.log";
    setenv("TESNAV_FAKE_LOG", logPath_.c_str(), 1);
    add(hostLibrary, hostName);
  }
  ~FakeDriverFolder() {
    if (module_) FreeLibrary(module_);
  }

  // Copies a library into the folder under name (which may hold a sub-folder).
  void add(const std::string& library, const std::string& name) {
    std::filesystem::path target = std::filesystem::path(folder_) / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(library, target, std::filesystem::copy_options::overwrite_existing);
  }
  void ini(const std::string& text) { tesnav::testing::writeFile(folder_ + "/tesnavcl.ini", text); }

  // The host module, loaded on first use.
  HMODULE module() {
    if (!module_)
      module_ = LoadLibraryExW(tesnav::windowsPath(folder_ + "/" + hostName_).c_str(), nullptr,
                               LOAD_WITH_ALTERED_SEARCH_PATH);
    return module_;
  }

  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(logPath_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  size_t count(const std::string& line) const {
    auto lines = log();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  size_t countPrefix(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& line : log()) n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::string logText() const {
    std::ostringstream out;
    for (const auto& line : log()) out << line << "\n";
    return out.str();
  }
  void clearLog() const { std::ofstream(logPath_, std::ios::trunc); }

  const std::string& folder() const { return folder_; }

  static std::string driverLibrary(const std::string& name) { return tesnav::testing::driverFolder() + "/" + name; }
  static std::string testLibrary(const std::string& name) {
    return std::string(TESNAV_BINARY_DIR) + "/testlibs/" + name;
  }

 private:
  std::string folder_;
  std::string hostName_;
  std::string logPath_;
  HMODULE module_ = nullptr;
};
