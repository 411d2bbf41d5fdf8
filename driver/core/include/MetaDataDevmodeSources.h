// The metadata interface seen as what the devmode mapping needs: the
// capabilities client, the device database and the paper sizes.
#pragma once
#include "DriverDevmode.h"

class MetaDataIF;

class MetaDataDevmodeSources : public DriverDevmodeSources {
 public:
  explicit MetaDataDevmodeSources(MetaDataIF* metadata) : metadata_(metadata) {}
  CapsDBIF* getCapsDB() override;
  DeviceDBIF* getDeviceDB() override;
  bool hasPaperDB() override;
  bool getPaperSizeById(int32_t id, int32_t& width, int32_t& height) override;

 private:
  MetaDataIF* metadata_;
};
