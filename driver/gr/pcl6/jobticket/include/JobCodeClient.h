// The three job-code translations the generator uses, over the foundation's
// job-code client (the library named by JobCode_DllName of the host module's
// ini, loaded at the first translation and kept until destruction).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

class JobCodeClient {
 public:
  virtual ~JobCodeClient() = default;
  // Bytes -> bytes readable as ANSI text, followed by one added zero byte.
  virtual bool translateA(const std::vector<uint8_t>& source, std::vector<uint8_t>& output) = 0;
  // Byte string -> bytes.
  virtual bool translateB(const std::string& source, std::vector<uint8_t>& output) = 0;
  // (login user name, data, driver encryption key) -> bytes; names of at most
  // 128 characters.
  virtual bool translateC(const std::u16string& userName, const std::string& source, const std::u16string& key,
                          std::vector<uint8_t>& output) = 0;

  // A client for the module's ini; null when none can be made.
  static std::unique_ptr<JobCodeClient> create(HMODULE module);
};
