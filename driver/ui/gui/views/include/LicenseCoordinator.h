// The About page's coordinator: fills its list box with the driver's name
// and version, the copyright years, whether the driver was customised, the
// versions of the user-interface and graphics core modules, and the licence
// text wrapped to the list's width.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Coordinator.h"

class DriverInfo;
class ListBoxComponent;
class LocalStorage;
class MetaDataIF;

class LicenseCoordinator : public Coordinator {
 public:
  // One line of the list: its key and its text.
  using Line = std::pair<std::u16string, std::u16string>;

  // Attached to the model; running out of memory is thrown on, any other
  // failure answers an empty reference.
  static std::shared_ptr<LicenseCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                    HWND window, std::shared_ptr<LocalStorage> storage,
                                                    MetaDataIF* metaData, std::shared_ptr<DriverInfo> driverInfo,
                                                    const std::u16string& licenseUri);
  LicenseCoordinator(const std::u16string& name, std::shared_ptr<DataModel> model, HWND window,
                     std::shared_ptr<LocalStorage> storage, MetaDataIF* metaData,
                     std::shared_ptr<DriverInfo> driverInfo, std::u16string licenseUri);

  // Adds the lines (again) after those the list holds.
  void update() override;
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"LicenseCoordinator"; }
  // Keeps the first non-null list.
  virtual void setComponent(const std::shared_ptr<ListBoxComponent>& list);

  // The lines before the licence text.
  std::vector<Line> driverLines();
  // The licence file's lines wrapped to width pixels in the window's font,
  // keyed "oss0", "oss1", ...; one empty line for a missing file.
  std::vector<Line> licenseLines(HWND window, int32_t width);
  // The year of a "month/day/year" date; "2008" for any other text.
  static std::u16string copyrightYear(const std::u16string& date);

 private:
  std::u16string wording(const std::u16string& key);
  // The language the sheet's wordings are in ("ja"); empty without a wording database.
  std::u16string sheetLanguage();
  std::u16string printerData(const std::u16string& name);
  std::u16string moduleVersion(const char16_t* key, const char16_t* section);

  std::shared_ptr<LocalStorage> storage_;
  MetaDataIF* metaData_;
  std::shared_ptr<DriverInfo> driverInfo_;
  std::shared_ptr<ListBoxComponent> list_;
  std::u16string licenseUri_;
};
