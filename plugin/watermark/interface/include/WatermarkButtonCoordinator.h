// The base of the watermark dialog's button coordinators: the dialog's data
// model, its window (owner of every box), the host's metadata interface for
// the wordings and the shared watermark store, and what the buttons share:
// reading the dialog's values and putting a stored watermark back into it.
#pragma once

#include <memory>
#include <string>

#include "Coordinator.h"
#include "WatermarkSettings.h"

class MetaDataIF;
class WatermarkEntryCheck;
class WatermarkStore;

// The wording keys of a store's refusal; a null preset key leaves the
// preset flag out.
struct WatermarkRefusalKeys {
  const char16_t* preset;
  const char16_t* nameBlank;
  const char16_t* nameOverlap;
  const char16_t* textBlank;
};

// The four position settings (inch x, inch y, mm x, mm y), which choosing,
// adding and updating leave as the user set them.
const WatermarkNameList& watermarkPositionNames();
bool isWatermarkPosition(const std::u16string& name);

class WatermarkButtonCoordinator : public Coordinator {
 public:
  WatermarkButtonCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window, MetaDataIF* metaData,
                             std::shared_ptr<WatermarkStore> store)
      : Coordinator(std::move(name), std::move(model), window), metaData_(metaData), store_(std::move(store)) {}

  void update() override {}
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override {}
  // The button's action.
  virtual void execute() = 0;
  // The dialog's values into the store (Add, Update); true when taken.
  virtual bool storeValues() { return false; }

  // The current value text of the feature in the data model; empty when
  // there is no such item.
  virtual std::u16string valueOf(const std::u16string& feature);
  // The store's current entry into the data model, positions excepted.
  virtual void loadSelected();

  MetaDataIF* metaData() const { return metaData_; }
  const std::shared_ptr<WatermarkStore>& store() const { return store_; }

 protected:
  using StoreStep = bool (WatermarkStore::*)(const WatermarkSettings&, WatermarkEntryCheck&);
  // Each feature of an entry with its dialog value.
  WatermarkSettings dialogValues();
  // The dialog's values through the store's add or update; on refusal the
  // warning is shown and the result is false.
  bool storeWith(StoreStep step, const WatermarkRefusalKeys& keys);
  // Yes or No on the selected watermark's name under the wording of the key.
  bool confirmSelected(const char16_t* captionKey);

 public:
  // The warning of a refusal: the preset text alone when its key is given
  // and the flag is set; else the name reason (blank before overlap), then
  // the text reason on a line of its own.
  std::u16string refusalText(const WatermarkEntryCheck& check, const WatermarkRefusalKeys& keys);

 private:
  MetaDataIF* metaData_;
  std::shared_ptr<WatermarkStore> store_;
};

// Sets each value in the data model (ascending by name, notification on);
// a refused value does not stop the rest. Positions only when asked.
void applyWatermarkSettings(DataModel& model, const WatermarkSettings& settings, bool withPositions);
