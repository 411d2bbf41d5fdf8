// The user's own watermark list, checked before it is read. Files of the
// user's folder that cannot be used are never read as they are (no parser
// box), never deleted, and never written over:
//   - a list document that does not parse or is of a wrong type is kept
//     aside and made again from the watermark files there, as is a missing
//     one while watermark files are there;
//   - a listed watermark file that does not parse or holds no setting is
//     kept aside; one that is missing is left out of the list;
// and the user is told once, in words, with the names of the kept files.
// The copies are kept in "plugin/watermark/damaged" of the user's folder,
// outside the list folder that a save replaces. The number of watermarks
// lost so, and not yet made again from saved settings that chose them, is
// kept there too ("lost.json"), so that any later session can make them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LocalStorage;
class PluginWordings;

class WatermarkListRepair {
 public:
  WatermarkListRepair(LocalStorage& storage, PluginWordings& wordings);

  // Checks and mends the user's list; adds the watermarks lost (their files
  // damaged or missing) to the number kept.
  void run();

  // The number of lost watermarks not yet made again; its change is stored
  // at once (none left: the record goes).
  static uint32_t lostCount(LocalStorage& storage);
  static void setLostCount(LocalStorage& storage, uint32_t count);

  static const char16_t kAsideSection[];

 private:
  bool listUsable();
  bool entryUsable(const std::u16string& stem);
  std::vector<std::u16string> entryStemsThere();
  std::vector<std::u16string> listedStems();
  void writeList(const std::vector<std::u16string>& stems);
  // Copies the user's file aside and removes it; the copy's path, empty
  // when it could not be kept (the file then stays where it is).
  std::u16string keepAside(const std::u16string& file);
  void note(const char16_t* key, const std::u16string& path);
  void tell();

  LocalStorage& storage_;
  PluginWordings& wordings_;
  std::u16string section_;
  std::u16string folder_;
  std::u16string told_;
};
