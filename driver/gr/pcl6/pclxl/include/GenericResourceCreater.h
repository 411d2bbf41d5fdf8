// Stores and fetches the pieces of one downloadable font in the resource
// spool under names made from the font's name: "<font>.header" for the
// font header and "<font>.<code in lower-case hex>" for each character.
// Every piece is a type-2 resource kept for the job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ResourceSpool;

class GenericResourceCreater {
 public:
  // 0, or -1 when memory runs out (out is then empty).
  static int create(std::unique_ptr<GenericResourceCreater>& out, ResourceSpool* spool);
  explicit GenericResourceCreater(ResourceSpool* spool) : spool_(spool) {}
  virtual ~GenericResourceCreater() = default;

  // The font name, converted to the thread's ANSI code page; 0 (a name
  // that cannot be converted leaves the creator unnamed, and then stores
  // and finds nothing).
  virtual int setName(const std::u16string& fontName);
  // The header / a character of the current font: 0, or -1 on failure.
  // A piece of the same name is replaced.
  virtual int AddData(const uint8_t* bytes, uint32_t length);
  virtual int AddData(uint16_t code, const uint8_t* bytes, uint32_t length);
  // No buffer: size = the stored piece's size; else size = bytes copied.
  // A piece that is not in the spool gives size 0 and 0; -1 on failure.
  virtual int GetData(uint8_t* buffer, uint32_t length, uint32_t& size);
  virtual int GetData(uint16_t code, uint8_t* buffer, uint32_t length, uint32_t& size);
  // The end of a font header or character record: nothing to do.
  virtual int endRecord(int32_t, int32_t, int32_t) { return 0; }

  // Advances of the codes in the unit of the character size, from the
  // stored header's unitsPerEm and the characters' advance widths
  // (0 where they cannot be read). Always 0.
  static int advanceWidths(GenericResourceCreater& creator, const std::u16string& fontName, double charSize,
                           const uint16_t* codes, double* advances, uint32_t count);

  const std::string& name() const;
  std::string headerName() const { return name() + ".header"; }
  std::string charName(uint16_t code) const;

 private:
  int put(const std::string& resource, const uint8_t* bytes, uint32_t length);
  int get(const std::string& resource, uint8_t* buffer, uint32_t length, uint32_t& size);

  ResourceSpool* spool_;
  // The font name as given, turned into the spool's narrow name on first
  // use: a run whose font and glyphs were all sent before needs none.
  std::u16string wideName_;
  mutable std::string name_;
  mutable bool named_ = true;
};
