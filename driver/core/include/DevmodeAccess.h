// Read access to both settings streams of a private devmode, opened on private
// copies of the stream areas: later changes to the devmode are not seen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DrvDevmode.h"
#include "StreamAccess.h"

class DevmodeAccess {
 public:
  DevmodeAccess() = default;
  virtual ~DevmodeAccess() = default;
  DevmodeAccess(const DevmodeAccess&) = delete;
  DevmodeAccess& operator=(const DevmodeAccess&) = delete;

  // The "devmode" stream must open; the "plugin" stream opens when its flag is
  // set and its area is not all zero, and must then open too.
  bool open(const DrvDevmode_S* devmode);

  // The first stream's value, else the second stream's; empty for an empty key.
  virtual std::u16string getValue(const std::u16string& key) const;

  bool hasPluginStream() const { return second_ != nullptr; }

 private:
  const DrvDevmode_S* devmode_ = nullptr;
  std::vector<uint8_t> firstArea_;
  std::unique_ptr<StreamAccess> first_;
  std::vector<uint8_t> secondArea_;
  std::unique_ptr<StreamAccess> second_;
};

std::unique_ptr<DevmodeAccess> CreateDevmodeAccess(const DrvDevmode_S* devmode);
