/*
 * Answers paper sizes by name from a PaperDB table whose custom sizes are read through HostValues.
 * Until setValueAccess() supplies an access, HostValues answers null for each name.
 */
#include "PluginPaperDB.h"

#include <new>

#include "CurrentValueSource.h"
#include "PaperDB.h"

namespace {
const int16_t kResolution = 600;
}

// The host's settings as the paper table's custom sizes read them.
class PluginPaperDB::HostValues : public CurrentValueSource {
 public:
  char16_t* getItemCurrentValue(const char16_t* name) override {
    std::u16string value;
    if (!name || !QueryPluginValue(access.get(), name, value)) return nullptr;
    // The copy belongs to the caller and comes back through releaseStream(), so new[] and delete[]
    // stay paired in this class.
    auto* copy = new char16_t[value.size() + 1];
    std::copy(value.begin(), value.end(), copy);
    copy[value.size()] = 0;
    return copy;
  }
  bool releaseStream(char16_t* text) override {
    delete[] text;
    return true;
  }
  PluginValueAccessRef access;
};

PluginPaperDB::PluginPaperDB() : values_(std::make_unique<HostValues>()) {}

PluginPaperDB::~PluginPaperDB() = default;

std::shared_ptr<PluginPaperDB> PluginPaperDB::create(HMODULE module, void* lock, PrinterHandle* printer) {
  std::shared_ptr<PluginPaperDB> db(new PluginPaperDB());
  // The table gets a plain pointer to the HostValues that db owns; setValueAccess() therefore
  // changes the access inside that object and never replaces the object.
  db->table_.reset(PaperDB::create(module, lock, printer, db->values_.get()));
  if (!db->table_) throw std::bad_alloc();
  return db;
}

void PluginPaperDB::setValueAccess(PluginValueAccessRef access) { values_->access = std::move(access); }

bool PluginPaperDB::paperSize(const std::u16string& paper, int32_t unit, int32_t& width, int32_t& height) {
  int32_t pair[2] = {0, 0};
  const bool known = table_->getPaperSizeByName(pair, paper.c_str(), unit, kResolution);
  width = known ? pair[0] : 0;
  height = known ? pair[1] : 0;
  // A size with a zero side counts as unknown.
  return known && width != 0 && height != 0;
}
