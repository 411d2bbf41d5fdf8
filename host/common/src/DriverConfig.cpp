#include "DriverConfig.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "CommandLine.h"

namespace tesnav::host {
namespace {

namespace fs = std::filesystem;

// The keys each module needs, by section. The user-interface library
// (GUI_DllName) may be left out: the sheet is then the built-in item page;
// the assist libraries live in the system folder and are asked only when
// they are named; the plug-ins are those listed.
struct Needed {
  const char* section;
  std::vector<const char*> keys;
};
const Needed kNeeded[] = {
    {"common_scope", {"CapsDB_DllName", "Ponda_DllName", "JobCode_DllName", "IPP_DllName", "Archive_FileName"}},
    {"ui_scope", {"Resource_DllName", "OutputImage_DllName", "UICore_DllName", "MachineImage_FileName"}},
    {"gr_scope", {"JobTicket_DllName", "TrackID_DllName", "GraphicsCore_DllName"}},
};

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text of the file as UTF-8: UTF-16 with its mark decoded (ASCII is
// all a configuration holds), a UTF-8 mark dropped. False for bytes no
// text holds (NUL and the other control characters but tab, CR and LF).
bool asText(std::string bytes, std::string& text) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    text.clear();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += bytes[i + 1] == 0 ? bytes[i] : '?';
  } else {
    text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  }
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Section (lower case) -> key (lower case) -> (key as written, value).
using Sections = std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>>;

// The sections of the text; else the line at fault.
std::string readSections(const std::string& text, Sections& sections) {
  std::string section;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const std::string line = trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
    ++number;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      section = lower(trimmed(line.substr(1, line.size() - 2)));
      sections[section];
    } else if (equals != std::string::npos && equals > 0 && !section.empty()) {
      const std::string key = trimmed(line.substr(0, equals));
      sections[section].emplace(lower(key), std::make_pair(key, trimmed(line.substr(equals + 1))));
    } else {
      const std::string shown = line.size() > 40 ? line.substr(0, 40) + "..." : line;
      return "line " + std::to_string(number) + " is " +
             (section.empty() && equals != std::string::npos ? "a key=value line before any [section]"
                                                             : "neither a [section] nor a key=value line") +
             ": \"" + shown + "\"";
    }
  }
  return std::string();
}

// What the sections lack or name in vain.
std::string checkSections(const Sections& sections, const fs::path& folder) {
  for (const Needed& needed : kNeeded) {
    const auto found = sections.find(needed.section);
    if (found == sections.end()) return std::string("it has no [") + needed.section + "] section";
    for (const char* key : needed.keys) {
      const auto entry = found->second.find(lower(key));
      if (entry == found->second.end()) return std::string("[") + needed.section + "] has no " + key;
      if (entry->second.second.empty()) return std::string(key) + " in [" + needed.section + "] is empty";
    }
  }
  // Every module and data file of the driver named, found in the driver
  // folder as the modules find them. The outside libraries are bound, and
  // their absence told, by the driver itself where it needs them (the image
  // primitives at a document's start); the assist libraries are the system's.
  const std::set<std::string> outside = {"jobcode_dllname", "ipp_dllname", "trackid_dllname", "bidiassist_dllname",
                                         "ioassist_dllname"};
  for (const auto& [section, keys] : sections) {
    for (const auto& [key, entry] : keys) {
      const bool file = section == "plugin_scope" ||
                        ((endsWith(key, "_dllname") || endsWith(key, "_filename")) && !outside.count(key));
      if (!file || entry.second.empty()) continue;
      std::string name = entry.second;
      for (char& c : name)
        if (c == '\\') c = '/';
      std::error_code error;
      if (!fs::is_regular_file(folder / name, error))
        return entry.first + " in [" + section + "] names " + entry.second + ", which is not in the driver folder";
    }
  }
  return std::string();
}

}  // namespace

std::string DriverConfigFault(const std::string& driverFolder) {
  const fs::path file = fs::path(driverFolder) / "tesnavcl.ini";
  const std::string named = "the driver's configuration " + file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) return named + " cannot be read (" + tesnav::cli::fileErrorText(errno) + ")";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  if (!asText(bytes, text)) return named + " is damaged: it is not text";
  Sections sections;
  std::string fault = readSections(text, sections);
  if (fault.empty()) fault = checkSections(sections, driverFolder);
  return fault.empty() ? std::string() : named + " is damaged: " + fault;
}

}  // namespace tesnav::host
