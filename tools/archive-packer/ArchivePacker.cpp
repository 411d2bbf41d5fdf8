// Packs a data folder into the driver archive.
//
//   tesnav-archive-packer <folder> <archive> [--exclude NAME]...
//
// NAME is a relative path or a bare file name (left out in every folder).
// Every file below the folder becomes one entry named by its path relative to
// the folder, with "/" separators, in sorted order; folders get no entries of
// their own. Names must be printable ASCII, since the driver converts entry
// names with the ANSI code page. The archive is written beside its target and
// renamed over it, so a reader never sees half an archive.
#include <minizip/zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool printableAscii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}

zip_fileinfo entryInfo(const fs::path& file) {
  zip_fileinfo info{};
  struct stat st {};
  std::time_t when = 0;
  if (::stat(file.c_str(), &st) == 0) when = st.st_mtime;
  std::tm tm{};
  gmtime_r(&when, &tm);
  if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
  info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  return info;
}

bool addEntry(zipFile zip, const fs::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const zip_fileinfo info = entryInfo(file);
  if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION,
                            data.size() >= 0xFFFFFFFFu) != ZIP_OK)
    return false;
  const bool written =
      data.empty() || zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <archive> [--exclude NAME]...\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path target = argv[2];
  std::set<std::string> excluded;
  for (int i = 3; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--exclude") excluded.insert(argv[i + 1]);

  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "archive-packer: %s is not a folder\n", folder.c_str());
    return 1;
  }
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = fs::relative(it->path(), folder, ec).generic_string();
    if (excluded.count(name) || excluded.count(it->path().filename().string())) continue;
    if (!printableAscii(name)) {
      std::fprintf(stderr, "archive-packer: entry name not printable ASCII: %s\n", name.c_str());
      return 1;
    }
    names.push_back(name);
  }
  if (ec) {
    std::fprintf(stderr, "archive-packer: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());

  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path partial = target.string() + ".partial";
  zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    std::fprintf(stderr, "archive-packer: cannot create %s\n", partial.c_str());
    return 1;
  }
  bool ok = true;
  for (const std::string& name : names) {
    if (!addEntry(zip, folder / name, name)) {
      std::fprintf(stderr, "archive-packer: cannot pack %s\n", name.c_str());
      ok = false;
      break;
    }
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) {
    fs::remove(partial, ec);
    return 1;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    std::fprintf(stderr, "archive-packer: cannot replace %s: %s\n", target.c_str(), ec.message().c_str());
    fs::remove(partial, ec);
    return 1;
  }
  return 0;
}
