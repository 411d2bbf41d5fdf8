// A MetaDataIF seen as the sources the devmode code reads (capabilities
// client, device database, paper sizes by number).
#pragma once
#include "DriverDevmode.h"

class MetaDataIF;

class MetaDataSources : public DriverDevmodeSources {
 public:
  explicit MetaDataSources(MetaDataIF* metaData) : metaData_(metaData) {}
  CapsDBIF* getCapsDB() override;
  DeviceDBIF* getDeviceDB() override;
  bool hasPaperDB() override;
  // Millimetre figures (0.1 mm) of the paper database.
  bool getPaperSizeById(int32_t id, int32_t& width, int32_t& height) override;
  std::u16string wording(const char16_t* key) override;

 private:
  MetaDataIF* metaData_;
};
