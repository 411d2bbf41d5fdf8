#pragma once
// The items of the built-in common property sheet: one option object per
// item of the capabilities database, filling its OPTITEM (and the OPTTYPE,
// OPTPARAM and text buffer the entry points into), writing the user's
// changes into the database and refreshing its flags after a change of
// another item; the tree that holds them in the database's order; and the
// factory that makes them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compstui.h"
#include "windows.h"

class CapsDBIF;
class CriticalSection;
class LangDB;
class PrinterHandle;
struct CdbItemRecord;

class CpsuiOption {
 public:
  // The wording database may be null: the texts are then the names.
  CpsuiOption(CapsDBIF* capsDB, LangDB* langDB);
  virtual ~CpsuiOption() = default;
  CpsuiOption(const CpsuiOption&) = delete;
  CpsuiOption& operator=(const CpsuiOption&) = delete;

  // The kind's own part of the entry; the base has none.
  virtual bool fill(const CdbItemRecord& record);
  // After the user changed `current`: the own item writes its value, the
  // others refresh their flags. The base does nothing.
  virtual void onSelChanged(OPTITEM* current);

  void fillCommon(const CdbItemRecord& record, OPTITEM* entry);
  // The text equals the item name (the entries' UserData points at it).
  bool isOwnItem(const char16_t* text) const;
  void refreshItemFlags();
  const std::u16string& itemName() const { return m_itemName; }
  const std::u16string& displayName() const { return m_displayName; }

 protected:
  // Hands the value to the database; OPTIF_CHANGED in `current` when taken.
  bool writeValue(OPTITEM* current, const std::u16string& value);

  CapsDBIF* m_capsDB;
  LangDB* m_langDB;
  std::u16string m_itemName;
  std::u16string m_displayName;
  OPTITEM* m_entry = nullptr;
};

class ListBoxOption : public CpsuiOption {
 public:
  using CpsuiOption::CpsuiOption;
  bool fill(const CdbItemRecord& record) override;
  void onSelChanged(OPTITEM* current) override;
  void refreshParamFlags();

 private:
  std::vector<std::u16string> m_optionNames;
  std::vector<std::u16string> m_optionTexts;  // what the OPTPARAMs show
  OPTTYPE m_type{};
  std::vector<OPTPARAM> m_params;
};

class EditBoxOption : public CpsuiOption {
 public:
  // The longest text an edit box takes, whatever the model data says.
  static constexpr int32_t kMaxLength = 32767;
  using CpsuiOption::CpsuiOption;
  bool fill(const CdbItemRecord& record) override;
  void onSelChanged(OPTITEM* current) override;

 private:
  // A value that the wording database words (a name the plug-in worked out,
  // as "wmk_fontstyle_regular") shows as its wording; a secret shows masked;
  // any other as it is.
  std::u16string shownValue(const std::u16string& value) const;
  // Puts the shown form of `value` into the box (cut to its length); a
  // secret's mask is kept as the text that writes nothing.
  void show(const std::u16string& value);

  std::vector<char16_t> m_text;
  // What a secret's box shows: left as it is, it writes nothing.
  std::u16string m_mask;
  OPTTYPE m_type{};
  OPTPARAM m_params[2]{};
};

class UpDownOption : public CpsuiOption {
 public:
  using CpsuiOption::CpsuiOption;
  bool fill(const CdbItemRecord& record) override;
  void onSelChanged(OPTITEM* current) override;

 private:
  OPTTYPE m_type{};
  OPTPARAM m_params[2]{};
  LONG m_written = 0;  // the value the database holds
};

class CpsuiTree {
 public:
  // The names in the database's order.
  void setItemNames(std::vector<std::u16string> names) { m_names = std::move(names); }
  const std::vector<std::u16string>& itemNames() const { return m_names; }
  // Takes nothing for an empty name or no option.
  bool add(const std::u16string& itemName, std::unique_ptr<CpsuiOption> option);
  CpsuiOption* option(const std::u16string& itemName) const;
  // Every option in the tree's order hears the change.
  void onSelChanged(OPTITEM* current);

 private:
  std::vector<std::u16string> m_names;
  std::map<std::u16string, std::unique_ptr<CpsuiOption>> m_options;
};

// A group of the tree file "cpsui/cpsui_tree.json" of the driver archive.
struct CpsuiGroup {
  int32_t order = 0;
  int32_t level = 0;
  int32_t icon = 0;
  std::vector<std::u16string> items;
};

class OptionFactory {
 public:
  // Null without module, printer, database or wording, or when the tree
  // file cannot be read.
  static std::unique_ptr<OptionFactory> create(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                               CapsDBIF* capsDB, LangDB* langDB);
  // The groups of a tree file; false when it is not a JSON object with at
  // least one group that lists an item. Groups without items are left out.
  static bool parseTree(const std::vector<uint8_t>& bytes, std::map<std::u16string, CpsuiGroup>& groups);
  // The option of the item for its kind, its entry filled; null for an
  // empty name, no entry or an item the database does not know.
  static std::unique_ptr<CpsuiOption> makeOption(CapsDBIF* capsDB, LangDB* langDB, const std::u16string& itemName,
                                                 OPTITEM* entry);

  std::unique_ptr<CpsuiOption> createOption(const std::u16string& itemName, OPTITEM* entry) const {
    return makeOption(m_capsDB, m_langDB, itemName, entry);
  }
  const std::map<std::u16string, CpsuiGroup>& groups() const { return m_groups; }

 private:
  OptionFactory(HMODULE module, CriticalSection* lock, CapsDBIF* capsDB, LangDB* langDB);
  bool init();

  HMODULE m_module;
  CriticalSection* m_lock;
  CapsDBIF* m_capsDB;
  LangDB* m_langDB;
  std::u16string m_folder = u"cpsui/";
  std::u16string m_fileName = u"cpsui_tree.json";
  std::map<std::u16string, CpsuiGroup> m_groups;
};
