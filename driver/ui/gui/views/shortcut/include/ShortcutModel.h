// The user's shortcuts of one property-sheet session: named sets of feature
// values kept as documents of the local storage ("gui/shortcut"), their
// order, which one is current ("default", a stored one, or "untitled" when
// the settings match none), applying one, capturing the settings into a new
// one, import, export, deletion at commit, and change flags for the views.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"
#include "FeatureAccess.h"

class DataModel;
class LocalStorage;
class MetaDataIF;

class ShortcutModel : public std::enable_shared_from_this<ShortcutModel> {
 public:
  // Change flags handed to the listeners.
  enum Change : int32_t { TextChanged = 1, ListChanged = 2 };
  // Which shortcut is current.
  enum Mode : int32_t { DefaultMode = 0, StoredMode = 1, UntitledMode = 2 };

  static constexpr const char16_t* kSection = u"gui/shortcut";
  static constexpr const char16_t* kSettings = u"shortcut_settings";
  static constexpr const char16_t* kImageSection = u"gui/img";
  static constexpr const char16_t* kDefault = u"default";
  static constexpr const char16_t* kUntitled = u"untitled";

  // Watches the session's data model for values that leave the current shortcut.
  class UpdateNotifier : public Coordinator {
   public:
    UpdateNotifier(std::shared_ptr<DataModel> model, std::weak_ptr<ShortcutModel> shortcuts);
    static std::shared_ptr<UpdateNotifier> create(std::shared_ptr<DataModel> model,
                                                  std::weak_ptr<ShortcutModel> shortcuts);
    void update() override {}
    void onNotify(int32_t, void*) override {}
    void onValueChanged() override;
    std::u16string getClassName() override { return u"ShortcutModel::UpdateNotifier"; }

   private:
    std::weak_ptr<ShortcutModel> shortcuts_;
  };

  // Empty on any failure other than allocation.
  static std::shared_ptr<ShortcutModel> create(std::shared_ptr<DataModel> dataModel,
                                               std::shared_ptr<LocalStorage> storage, MetaDataIF* metaData);
  ShortcutModel(std::shared_ptr<DataModel> dataModel, std::shared_ptr<LocalStorage> storage, MetaDataIF* metaData);

  std::u16string getCurrentName();
  void select(const std::u16string& id);
  void apply(const std::u16string& id);
  // Every feature's value as choosing the shortcut would leave it, after the
  // model's rules; the current values are put back before it returns.
  std::map<std::u16string, std::u16string> valuesWhenChosen(const std::u16string& id);
  void checkModified();

  std::vector<std::u16string> getNames(bool storedOnly);
  void storeNames(const std::vector<std::u16string>& ids);
  std::vector<std::u16string> getFactoryNames();
  std::vector<std::u16string> getFeatures();
  std::u16string getValue(const std::u16string& id, const std::u16string& feature);
  std::vector<std::u16string> getExplicitFeatures(const std::u16string& id);
  std::vector<std::u16string> getUnavailableFeatures(const std::u16string& id);
  void setUnavailableFeatures(const std::u16string& id, const std::vector<std::u16string>& features);

  std::u16string getText(const std::u16string& id, const std::u16string& key, bool localize);
  void setText(const std::u16string& id, const std::u16string& key, const std::u16string& text);
  void removeText(const std::u16string& id, const std::u16string& key);

  std::u16string registerShortcut(const std::u16string& name, const std::u16string& comment);
  void deleteShortcut(const std::u16string& id);
  std::u16string importShortcut(const std::u16string& path);
  bool exportShortcut(const std::u16string& id, const std::u16string& path);
  void commit();
  // Undoes the session's imports and forgets its deletions (management cancelled).
  void rollBack();

  void updateNameList();
  void updateCurrentNameText(const std::u16string& id);
  std::u16string newShortcutId();

  int32_t addListener();
  void removeListener(int32_t id);
  int32_t takeChanges(int32_t id);
  void notifyListeners(int32_t flags);
  void setExclusiveListener(int32_t id) { exclusiveListener_ = id; }
  int32_t exclusiveListener() const { return exclusiveListener_; }

  void initStorage();

  int32_t mode() const { return mode_; }
  const std::shared_ptr<DataModel>& dataModel() const { return dataModel_; }
  const std::shared_ptr<LocalStorage>& localStorage() const { return storage_; }
  MetaDataIF* metaData() const { return metaData_; }
  const std::vector<std::u16string>& deletedInSession() const { return deletedInSession_; }
  const std::vector<std::u16string>& addedInSession() const { return addedInSession_; }

 private:
  // Sets the shortcut's values in the model (its defaults for "default").
  void setValuesOf(const std::u16string& id);
  static int32_t modeOf(const std::u16string& id);
  std::u16string displayName(const std::u16string& id) { return getText(id, u"name", true); }
  bool settingsUsable();
  void rebuildDamagedSettings();
  std::vector<std::u16string> namesFromFiles();
  std::vector<std::u16string> storedShortcutFiles();
  bool damagedShortcutFile(const std::u16string& id);
  void setAsideDamagedShortcuts();
  bool readableShortcut(const std::u16string& id);
  void writeInitial(const std::u16string& id);
  void makeBuiltInDocument(const std::u16string& id);
  void deletePictureAndDocument(const std::u16string& id);
  void leaveForUntitled();

  MetaDataIF* metaData_;
  std::shared_ptr<DataModel> dataModel_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<UpdateNotifier> notifier_;
  ObserverIdPool listenerIds_;
  int32_t mode_ = StoredMode;
  std::map<int32_t, int32_t> listeners_;
  int32_t exclusiveListener_ = -1;
  std::vector<std::u16string> deletedInSession_;
  std::vector<std::u16string> addedInSession_;
};
