// The settings side of a pop-up run: which pop-up kinds are on, values that
// the user entered for earlier jobs put back before the dialogs (prefill),
// the job's settings stream made after them, and the chosen values kept for
// later jobs (storeCurrent). Password settings ("password",
// "documentserver_password", "loginpassword") are never kept for later jobs
// nor put back; they travel only in the job's own code data.
//
// Store flags ("popup_<setting>_store") keep a setting when "yes"; display
// flags ("popup_<setting>_display") empty it before the dialogs when
// "blank", leave it when "loginname", and otherwise put back its kept value.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PondaEnvironment.h"

class CapsDBIF;
class MetaDataIF;
class PondaStorageIF;
class PrinterHandle;

class PopupJobCodeItem {
 public:
  // Writes the "jobcode" settings stream of the current values.
  using Serializer = std::function<bool(std::vector<BYTE>& out)>;

  // Null when an argument is null or the metadata gives no database.
  static std::shared_ptr<PopupJobCodeItem> create(const PondaEnvironment& environment, PrinterHandle* printer,
                                                  PondaStorageIF* storage, MetaDataIF* metaData);

  std::vector<std::u16string> neededKinds();
  // The setting's current value; empty when there is none.
  std::u16string currentValue(const std::u16string& name);
  void prefill();
  bool serialize(std::vector<BYTE>& out);
  void storeCurrent(const std::vector<BYTE>& bytes);

  PondaStorageIF* storage() const { return storage_; }
  // Replaces the settings stream writer (the driver core's Serialize).
  void setSerializer(Serializer serializer) { serializer_ = std::move(serializer); }

  // flag setting -> governed setting, ordered by the flag's name.
  static const std::map<std::u16string, std::u16string>& storeTable();
  static const std::map<std::u16string, std::u16string>& displayTable();
  static bool isSecretSetting(const std::u16string& name);

 private:
  PopupJobCodeItem(const PondaEnvironment& environment, PrinterHandle* printer, PondaStorageIF* storage,
                   CapsDBIF* caps);
  PopupJobCodeItem(const PopupJobCodeItem&) = delete;
  PopupJobCodeItem& operator=(const PopupJobCodeItem&) = delete;
  bool serializeWithCore(std::vector<BYTE>& out);
  void storeInto(const std::vector<BYTE>& bytes);
  void setValue(const std::u16string& name, const std::u16string& value);

  PondaEnvironment environment_;
  PrinterHandle* printer_;
  PondaStorageIF* storage_;
  CapsDBIF* caps_;
  Serializer serializer_;
};

// Removes the password settings from a settings stream; false when the
// bytes do not open as one.
bool stripSecretSettings(std::vector<BYTE>& stream);
