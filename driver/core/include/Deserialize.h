// Loads one packed settings stream into the capabilities database.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "windows.h"

class CapsDBIF;
class PrinterHandle;

class Deserialize {
 public:
  Deserialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps);
  virtual ~Deserialize() = default;
  // Unpacks the stream and sets every member's item; false for no bytes or a
  // stream that does not unpack.
  virtual bool loadStream(const std::vector<uint8_t>& packed);

  HMODULE module() const { return module_; }
  void* moduleLock() const { return moduleLock_; }
  PrinterHandle* printer() const { return printer_; }

 private:
  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  CapsDBIF* caps_;
};

// Null without a module, printer or database.
std::unique_ptr<Deserialize> CreateDeserialize(HMODULE module, void* moduleLock, PrinterHandle* printer,
                                               CapsDBIF* caps);
