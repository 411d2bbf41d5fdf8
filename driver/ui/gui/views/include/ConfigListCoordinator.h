// The configuration list: a read-only summary of chosen settings (their
// labels and current values, tables in one of three forms, sub-settings
// below their setting), rendered again through a control hook whenever the
// screen's model refreshes or a value changes. Which settings it shows comes
// from a list file in local storage (entries with conditions, flags and
// children) or from the one setting the layout names.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"
#include "ItemRecord.h"
#include "WordingCache.h"

namespace Json {
class Value;
}
class ControlHook;
class LocalStorage;
class MetaDataIF;

// "feature == value" or "feature != value".
struct ConfigListCondition {
  bool equal = true;
  std::u16string feature;
  std::u16string value;
};

struct ConfigListNode {
  bool root = false;
  // The setting (a feature of the model).
  std::u16string name;
  // A table's form: "nested", "serialized" or "collected_by:<column>".
  std::u16string key;
  std::vector<ConfigListNode> children;
  std::vector<ConfigListCondition> conditions;
  int32_t flags = 0;
};

class ConfigListCoordinator : public Coordinator {
 public:
  enum Flags : int32_t { EnabledOnly = 1, NoBlankOnly = 2 };

  // The list form is the two-column list (tables serialized by default).
  static std::shared_ptr<ConfigListCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                       HWND screen, MetaDataIF* textSource,
                                                       std::shared_ptr<LocalStorage> storage,
                                                       const std::u16string& listFileUri, bool listForm);
  ConfigListCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen, MetaDataIF* textSource,
                        std::shared_ptr<LocalStorage> storage, std::u16string listFileUri, bool listForm);

  // Reads the list file the first time when no entry was given, then renders.
  void update() override;
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ConfigListCoordinator"; }

  virtual void setView(std::shared_ptr<ControlHook> view);
  // A setting below the open group; condition texts that are no condition are skipped.
  virtual void addEntry(const std::u16string& name, const std::vector<std::u16string>& conditions, int32_t flags,
                        const std::u16string& key);
  // Like addEntry; the following entries become the new setting's children.
  virtual void beginGroup(const std::u16string& name, const std::vector<std::u16string>& conditions, int32_t flags,
                          const std::u16string& key);
  virtual void endGroup();

  // "serialized" in the list form, "nested" otherwise.
  std::u16string defaultKey() const;
  const ConfigListNode& root() const { return root_; }
  // The condition a text states; false when the text is none.
  static bool parseCondition(const std::u16string& text, ConfigListCondition& out);

 private:
  ConfigListNode* appendNode(const std::u16string& name, const std::vector<std::u16string>& conditions, int32_t flags,
                             const std::u16string& key);
  void readListFile();
  void readEntries(const Json::Value& entries);
  void render();
  void renderNode(const ConfigListNode& node, const std::u16string& path);
  bool isShown(const ConfigListNode& node);
  void addLabel(const ConfigListNode& node, const ItemRecord& item, const std::u16string& path);
  std::u16string columnLabel(const std::u16string& column);
  std::u16string formatValue(const std::u16string& name, const std::u16string& value);
  void renderTable(const ConfigListNode& node, const std::u16string& path, const CdbItemRecord& item);
  std::vector<std::u16string> orderCollected(const std::u16string& column, std::vector<std::u16string> texts);

  std::shared_ptr<LocalStorage> storage_;
  WordingCache wordings_;
  std::shared_ptr<ControlHook> view_;
  ConfigListNode root_;
  std::deque<ConfigListNode*> groups_;
  std::u16string listFileUri_;
  bool entriesGiven_ = false;
  bool listFileRead_ = false;
  bool listForm_;
};
