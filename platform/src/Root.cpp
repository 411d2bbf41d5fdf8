#include "tesnav/Root.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef TESNAV_DEFAULT_ROOT
#define TESNAV_DEFAULT_ROOT "/tmp/tesnav-root"
#endif

namespace tesnav {

std::string rootFolder() {
  const char* env = std::getenv("TESNAV_ROOT");
  std::string root = (env && *env) ? env : TESNAV_DEFAULT_ROOT;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Made on the first use of each root; later uses only name it (the
  // subfolders are still made on demand, the root with them).
  static std::mutex lock;
  static std::string made;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (root == made) return root;
  }
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (!ec && std::filesystem::is_directory(root, ec)) {
    std::lock_guard<std::mutex> guard(lock);
    made = root;
  }
  return root;
}

std::string rootSubfolder(const std::string& relative) {
  std::string folder = rootFolder() + "/" + relative;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace tesnav
