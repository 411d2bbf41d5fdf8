// The host's printer-data callbacks and the database's typed access to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CapsDbBase.h"

#include "CdbRecords.h"  // CDB_DataAccess_S {context, read, write}

namespace capsdb {

// Wraps the host's context pointer and its read and write procedures, taken from a
// CDB_DataAccess_S, behind typed calls that take a value name. Copies share the one host context,
// and the destructor does not release it, so the context must outlive every copy that is still
// used.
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

  // Tests only the pointer: false for a default-built accessor or a record without a write
  // procedure.
  bool canWrite() const { return write_ != nullptr; }
  CDB_DataAccess_S record() const { return {context_, read_, write_}; }

 private:
  void* context_ = nullptr;
  CDB_ReadDataProc read_ = nullptr;
  CDB_WriteDataProc write_ = nullptr;
};

}  // namespace capsdb
