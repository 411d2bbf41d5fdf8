// The model's items as a check of settings by name reads them (kind,
// default, options, limits, labelled by their names), kept between
// processes in a file of the user's own folder of the printer, so that a
// job whose settings name items already read opens no database for the
// check. A printer without its folder's name keeps nothing.
//
// The file is found again only for the same key (it holds the key's digest):
// the printer, its driver, the user, every value of the printer's data
// (model, cached model, installed options, device settings, customisation)
// and the version of each driver file the database is read from (this
// module and its configuration, the database module and its model
// package). A driver file too new to be told from a later write keeps
// nothing. Only items whose description depends on nothing else are kept:
// the model's own pick-one and range items. A plug-in's item, a text item
// (whose limit follows the other items' values) and the rest are always
// read from the database.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PrinterKey.h"
#include "windows.h"

class CriticalSection;
class PrinterHandle;

// One described item of the model: its position in the model's lists, its
// name and its description as compact JSON text (empty when it is not to
// be kept).
struct KeptModelItem {
  uint32_t position = 0;
  std::string name;
  std::string text;
};

class KeptModelItems {
 public:
  // For the database `module` opens for `printer` (which outlives this);
  // `lock` guards the module's printer data reads.
  KeptModelItems(HMODULE module, CriticalSection* lock, PrinterHandle* printer);

  // The kept descriptions of the items `names` names, in the model's order;
  // false when the key differs or any of the names has no kept description.
  bool find(const std::set<std::string>& names, std::vector<std::string>& texts) const;
  // Keeps `items` (every item of the model of the names they have, as a
  // check read them) beside what is kept for the same key, under the key
  // made at construction when it is still the key now.
  void keep(const std::vector<KeptModelItem>& items) const;

 private:
  KeyBytes keyNow() const;
  // The items `bytes` (the file) keeps for the key, by position; false when
  // it keeps none for it.
  bool readEntries(const std::vector<uint8_t>& bytes, std::map<uint32_t, KeptModelItem>& entries) const;

  HMODULE module_;
  PrinterHandle* printer_;
  std::u16string path_;
  KeyBytes key_;
  std::string digest_;  // of key_, as the file names it
};
