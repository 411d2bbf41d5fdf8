// The paper database: every paper size the driver knows, with its geometry in
// millimetre (0.1 mm), inch (1/1000 inch) or pixel figures and its job command,
// page-description number, log number and log text, from the archive's
// "metadata/config/paper_information.json" through the binary cache
// "paper_information.dat" of the driver's shared folder.
//
// Other modules (the job ticket generator) call this object through its
// virtual slots: their order is fixed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataBuffer.h"
#include "windows.h"

class CurrentValueSource;
class PrinterHandle;

class PaperInfoTable {
 public:
  struct Geometry {
    int32_t width, height, offsetx, offsety, pageWidth, pageHeight;
  };
  struct CustomData {
    const char16_t* widthItem;
    const char16_t* heightItem;
    int32_t offsetx;
    int32_t offsety;
  };
  static_assert(sizeof(Geometry) == 24, "six 32-bit figures");

  PaperInfoTable();
  virtual ~PaperInfoTable();
  PaperInfoTable(const PaperInfoTable&) = delete;
  PaperInfoTable& operator=(const PaperInfoTable&) = delete;

  // 0 for unit 0, 1 for unit 1, 2 + i for the first resolution i equal to the
  // resolution (unit 2); -1 when there is none.
  int32_t findUnitRow(int32_t unit, int16_t resolution) const;
  size_t rows() const { return resolutions.size() + 2; }

  const Geometry* standardRow(int32_t paper, int32_t row) const;
  const CustomData* customRow(int32_t paper, int32_t row) const;

  // Parses the cache form held in the buffer; false (and everything dropped)
  // when a read would run past the end or bytes are left over.
  bool parse();
  // Compiles the JSON source into the buffer; false on any failure. With
  // interactive set, a syntax error is shown in a message box, else written
  // to the debugger output only.
  bool build(const std::vector<uint8_t>& source, bool interactive);
  void drop();

  DataBuffer& buffer() { return buffer_; }
  bool loaded = false;

  // Strings point into the buffer; the numbers are copied out of it, since
  // the packed form leaves them unaligned.
  const char16_t* featureName = nullptr;
  std::vector<int16_t> resolutions;

  struct Kind {
    std::vector<const char16_t*> names;
    std::vector<int16_t> ids;
    std::vector<const char16_t*> jobCommands;
    std::vector<int32_t> pdlCommands;
    std::vector<int32_t> logIds;
    std::vector<const char16_t*> logStrings;
    int32_t find(const char16_t* name) const;
    int32_t find(int32_t id) const;
    void clear();
  };
  Kind standard;
  std::vector<Geometry> geometry;  // standard papers x (resolutions + 2) rows
  Kind custom;
  std::vector<CustomData> customRecords;

 private:
  DataBuffer buffer_;
};

class PaperDB {
 public:
  // A new, empty database (nothing is read yet); null when it cannot be made.
  // The custom sizes are read through values (may be null). Only an
  // interactive owner (the printer interface module's property sheets) shows
  // a message box for a broken source; the others report to the debugger.
  static PaperDB* create(HMODULE module, void* moduleLock, PrinterHandle* printer, CurrentValueSource* values,
                         bool interactive = false);

  virtual ~PaperDB();  // 0
  virtual bool getPaperSizeByName(int32_t* pair, const char16_t* name, int32_t unit,
                                  int16_t resolution);                                         // 1
  virtual bool getPaperSizeById(int32_t* pair, int32_t id, int32_t unit, int16_t resolution);  // 2
  virtual bool getPrintableSizeByName(int32_t* pair, const char16_t* name, int32_t unit,
                                      int16_t resolution);  // 3
  virtual bool getPrintableSizeById(int32_t* pair, int32_t id, int32_t unit,
                                    int16_t resolution);  // 4
  virtual bool getOffsetByName(int32_t* pair, const char16_t* name, int32_t unit,
                               int16_t resolution);                                         // 5
  virtual bool getOffsetById(int32_t* pair, int32_t id, int32_t unit, int16_t resolution);  // 6
  virtual const char16_t* getFeatureName();                                                 // 7
  virtual const char16_t* getJobCommand(const char16_t* name);                              // 8
  virtual bool getPdlCommand(const char16_t* name, int32_t* out);                           // 9
  virtual bool getLogId(const char16_t* name, int32_t* out);                                // 10
  virtual const char16_t* getLogString(const char16_t* name);                               // 11

  // 1 and 2 stay; every other code means millimetre.
  static int32_t checkUnitCode(int32_t unit);
  bool ensureLoaded();

  PaperDB(const PaperDB&) = delete;
  PaperDB& operator=(const PaperDB&) = delete;

 private:
  PaperDB(HMODULE module, void* moduleLock, PrinterHandle* printer, CurrentValueSource* values, bool interactive);
  // The custom paper's size in the unit; false unless both values are non-zero integers.
  bool readCustomSize(int32_t paper, int32_t unit, int16_t resolution, int32_t* pair);
  bool sizeOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution);
  bool printableOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution);
  bool offsetOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution);

  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  CurrentValueSource* values_;
  bool interactive_;
  PaperInfoTable table_;
};
