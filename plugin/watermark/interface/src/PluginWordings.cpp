/*
 * Serves the wordings of a language database for a plug-in that has no printer model.
 * LangDBWordings owns both the LangDB and the source it was created with, and turns null texts
 * into empty strings.
 */
#include "PluginWordings.h"

#include "LangDB.h"
#include "WordingSource.h"

namespace {

// No model and no capabilities database: no display names, and "$min" and
// "$max" stay as they stand.
class NoModelSource : public WordingSource {
 public:
  std::u16string modelName() override { return std::u16string(); }
  bool itemDisplayName(const std::u16string&, std::u16string&) override { return false; }
  bool optionDisplayName(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
  bool limitTexts(const std::u16string&, std::u16string&, std::u16string&) override { return false; }
  bool commonWithoutModel() const override { return true; }
};

class LangDBWordings : public PluginWordings {
 public:
  LangDBWordings(HMODULE module, void* lock, std::unique_ptr<NoModelSource> source, std::unique_ptr<LangDB> db)
      : module_(module), lock_(lock), source_(std::move(source)), db_(std::move(db)) {}
  ~LangDBWordings() override {
    db_.reset();  // before its source
  }
  std::u16string language() override { return text(db_->getLanguage()); }
  std::u16string fallbackLanguage() override { return text(db_->getDefaultLanguage()); }
  std::u16string wording(const std::u16string& key) override { return text(db_->getWording(key.c_str(), 0)); }
  // Does not use db_: the lookup across languages is a separate call that needs the module and the
  // lock, which are kept for it.
  std::map<std::u16string, std::vector<std::u16string>> wordingsInEveryLanguage(
      const std::vector<std::u16string>& keys) override {
    return GetCommonWordingsInEveryLanguage(module_, lock_, keys);
  }

 private:
  // A caller cannot tell a missing text from an empty one.
  static std::u16string text(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }
  HMODULE module_;
  void* lock_;
  // Declared before db_ because members are destroyed in reverse order: the source has to outlive
  // the database.
  std::unique_ptr<NoModelSource> source_;
  std::unique_ptr<LangDB> db_;
};

}  // namespace

std::shared_ptr<PluginWordings> CreatePluginWordings(HMODULE module, void* lock, PrinterHandle* printer) {
  auto source = std::make_unique<NoModelSource>();
  // The database is given the plain address of the source. Moving the unique_ptr into the wrapper
  // afterwards does not move the object, so that address stays good.
  std::unique_ptr<LangDB> db(CreateLangDB(module, lock, printer, source.get()));
  if (!db) return nullptr;
  return std::make_shared<LangDBWordings>(module, lock, std::move(source), std::move(db));
}
