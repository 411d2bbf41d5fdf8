#include "tesnav/Root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TESNAV_DEFAULT_ROOT
#define TESNAV_DEFAULT_ROOT "/tmp/tesnav-root"
#endif

namespace tesnav {

std::string rootFolder() {
  const char* env = std::getenv("TESNAV_ROOT");
  std::string root = (env && *env) ? env : TESNAV_DEFAULT_ROOT;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  return root;
}

std::string rootSubfolder(const std::string& relative) {
  std::string folder = rootFolder() + "/" + relative;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace tesnav
