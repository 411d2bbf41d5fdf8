// The host's printer-data callbacks and the database's typed access to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CapsDbBase.h"

extern "C" {
// Printer-data callback record handed to CDB_CreateObject: {context, read, write}.
typedef int32_t (*CDB_ReadDataProc)(void* context, const char16_t* name, void* buffer,
                                    uint32_t size, uint32_t* needed);
typedef int32_t (*CDB_WriteDataProc)(void* context, const char16_t* name, const void* data,
                                     uint32_t size);
struct CDB_DataAccess_S {
  void* context;
  CDB_ReadDataProc read;
  CDB_WriteDataProc write;  // null for read-only handles
};
}
static_assert(sizeof(CDB_DataAccess_S) == 24, "CDB_DataAccess_S layout");
static_assert(offsetof(CDB_DataAccess_S, read) == 8, "CDB_DataAccess_S.read");
static_assert(offsetof(CDB_DataAccess_S, write) == 16, "CDB_DataAccess_S.write");

namespace capsdb {

class PrinterDataAccessor {
 public:
  PrinterDataAccessor() = default;
  explicit PrinterDataAccessor(const CDB_DataAccess_S& record)
      : context_(record.context), read_(record.read), write_(record.write) {}
  virtual ~PrinterDataAccessor() = default;

  virtual bool readBlob(const std::string& name, Bytes& out) const;
  virtual uint32_t readInto(const std::string& name, void* buffer, uint32_t size) const;
  virtual bool readInt(const std::string& name, int32_t* value) const;
  virtual bool readString(const Text& name, Text* value) const;
  virtual bool writeBlob(const std::string& name, const void* data, uint32_t size) const;
  virtual bool writeInt(const std::string& name, int32_t value) const;
  virtual bool writeString(const Text& name, const Text& value) const;

  bool canWrite() const { return write_ != nullptr; }
  CDB_DataAccess_S record() const { return {context_, read_, write_}; }

 private:
  void* context_ = nullptr;
  CDB_ReadDataProc read_ = nullptr;
  CDB_WriteDataProc write_ = nullptr;
};

}  // namespace capsdb
