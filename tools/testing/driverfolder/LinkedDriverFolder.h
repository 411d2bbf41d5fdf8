// Test helper: a driver folder of links to the built driver folder's files
// with a tesnavcl.ini of the test's own, so that the driver's modules loaded
// from it bind the libraries that ini names (a fake in place of a sibling).
#pragma once

#include <filesystem>
#include <string>

#include "tesnav/testing/TempRoot.h"

class LinkedDriverFolder {
 public:
  explicit LinkedDriverFolder(const std::string& name = "linked-driver") : folder_(tesnav::testing::tempFolder(name)) {
    for (const auto& entry : std::filesystem::directory_iterator(tesnav::testing::driverFolder()))
      if (entry.path().filename() != "tesnavcl.ini")
        std::filesystem::create_symlink(entry.path(), std::filesystem::path(folder_) / entry.path().filename());
    ini_ = tesnav::testing::readFile(tesnav::testing::driverFolder() + "/tesnavcl.ini");
    tesnav::testing::writeFile(iniPath(), ini_);
  }

  // key=value in the section: the line of the key replaced, or added at the
  // section's start.
  void set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string header = "[" + section + "]";
    size_t start = ini_.find(header);
    if (start == std::string::npos) {
      ini_ += "\n" + header + "\n";
      start = ini_.size() - header.size() - 1;
    }
    size_t end = ini_.find("\n[", start + 1);
    if (end == std::string::npos) end = ini_.size();
    size_t line = ini_.find("\n" + key + "=", start);
    if (line != std::string::npos && line < end) {
      size_t stop = ini_.find('\n', line + 1);
      ini_.replace(line + 1, (stop == std::string::npos ? ini_.size() : stop) - line - 1, key + "=" + value);
    } else {
      ini_.insert(ini_.find('\n', start) + 1, key + "=" + value + "\n");
    }
    tesnav::testing::writeFile(iniPath(), ini_);
  }
  // A link to library under name.
  void link(const std::string& library, const std::string& name) {
    std::filesystem::path target = std::filesystem::path(folder_) / name;
    std::filesystem::remove(target);
    std::filesystem::create_symlink(library, target);
  }

  const std::string& folder() const { return folder_; }
  std::string iniPath() const { return folder_ + "/tesnavcl.ini"; }

 private:
  std::string folder_;
  std::string ini_;
};
