// Client of the outside job-code library (JobCode_DllName, common_scope).
//
// The library turns job data (user codes, passwords, stored pop-up answers,
// protected printer data) into the form the printer or the driver's own
// files expect, and back. The library is loaded at the first translation and
// kept until release() or destruction. No operation throws.
//
// Other modules call the object through its virtual table, so the order of
// the virtual operations is fixed: destructor, translateA..E, load, release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DllFile.h"
#include "JobCodeApi.h"
#include "windows.h"

class Encrypt {
 public:
  // Makes the client only; nothing is loaded yet. Null when it cannot be made.
  static std::unique_ptr<Encrypt> create(HMODULE module);

  virtual ~Encrypt();
  Encrypt(const Encrypt&) = delete;
  Encrypt& operator=(const Encrypt&) = delete;

  // Kind 1. Empty source: true, output untouched. Success: the output holds
  // the first reported length plus one zero byte.
  virtual bool translateA(const std::vector<BYTE>& source, std::vector<BYTE>& output);
  // Kind 4 over a narrow string; the output holds exactly the produced bytes.
  virtual bool translateB(const std::string& source, std::vector<BYTE>& output);
  // Kind 2 with information 0x100 carrying the two wide strings (login user
  // name, driver encryption key; at most 128 characters each).
  virtual bool translateC(const std::u16string& userName, const std::string& source, const std::u16string& key,
                          std::vector<BYTE>& output);
  // Kind 3 and its inverse, kind 0x103, both with the 15-byte table of
  // information 0x101. Empty for empty input and on any failure.
  virtual std::vector<BYTE> translateD(const std::vector<BYTE>& source);
  virtual std::vector<BYTE> translateE(const std::vector<BYTE>& source);
  // Loads the library and obtains its interface once; false on failure
  // (the next call tries again).
  virtual bool load();
  // Gives the interface back; the library stays loaded until destruction.
  virtual void release();

  // Forms other callers use, over the same translations.
  // translateD into the caller's vector (empty on failure).
  void translateD(std::vector<BYTE>& output, const std::vector<BYTE>& source) { output = translateD(source); }
  // translateE read as UTF-16LE text up to its first NUL (empty on failure).
  void translateE(std::u16string& output, const std::vector<BYTE>& source);
  // UTF-16LE bytes as text up to the first NUL.
  static std::u16string textOf(const std::vector<BYTE>& bytes);

  // The value of the 15-byte table when the configuration names none.
  static void defaultTable(BYTE table[jobcode::kTableLength]);

 private:
  explicit Encrypt(HMODULE module) : module_(module) {}

  enum class Mode { A, B, C, D, E };
  // The two-call size protocol shared by the five translations.
  bool translate(Mode mode, const void* source, uint32_t sourceLength, const void* info, uint32_t infoLength,
                 std::vector<BYTE>& output);
  std::vector<BYTE> translateTable(Mode mode, const std::vector<BYTE>& source);
  bool readTable(BYTE table[jobcode::kTableLength]) const;

  HMODULE module_ = nullptr;
  std::shared_ptr<DllFile> dll_;
  JCGetInterfaceFn getInterface_ = nullptr;
  JCDisposeInterfaceFn disposeInterface_ = nullptr;
  JobCodeInterface* iface_ = nullptr;
  bool loaded_ = false;
};
