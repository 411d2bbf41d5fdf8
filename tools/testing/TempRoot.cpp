/*
 * Makes temporary folders for tests, and writes and reads whole files. Each folder made goes
 * through tempFolder into one process-wide list, deleted at exit unless TESNAV_KEEP_ROOT is set.
 */
#include "tesnav/testing/TempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace tesnav::testing {
namespace {
// Folders made by this process, removed when it exits.
struct Cleanup {
  std::mutex mutex;
  std::vector<std::string> folders;
  ~Cleanup() {
    if (std::getenv("TESNAV_KEEP_ROOT")) return;
    std::error_code ec;
    // With ec, a folder that can't be removed neither throws out of the destructor nor stops the
    // rest.
    for (const auto& f : folders) fs::remove_all(f, ec);
  }
};
Cleanup& cleanup() {
  static Cleanup c;
  return c;
}
}  // namespace

std::string tempFolder(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("tesnav-" + tag + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  Cleanup& c = cleanup();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.folders.emplace_back(buf.data());
  // Copied out before the lock is released, since another thread's append may move the strings.
  return c.folders.back();
}

std::string freshRoot() {
  std::string root = tempFolder("root");
  setenv("TESNAV_ROOT", root.c_str(), 1);
  return root;
}

std::string driverFolder() {
#ifdef TESNAV_DRIVER_DIR
  return TESNAV_DRIVER_DIR;
#else
  const char* d = std::getenv("TESNAV_DRIVER_DIR");
  return d ? d : "";
#endif
}

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // An empty or unopenable file adds nothing and gives an empty string.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace tesnav::testing
