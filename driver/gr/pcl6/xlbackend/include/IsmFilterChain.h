// The filter chain behind an image-processing interface: owned copies of
// the image records, the element interface, the output stage, the spools
// that hold images back, the grouping filter (adjacent tiles, photo
// analysis) and the block filter (rows cut into the blocks asked for).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing.h"

#include "ResourceSpool.h"

// Deep copies: the record points into its own extension record and palette.
struct IsmBeginImageCopy {
  IsmBeginImage record;
  IsmExtParam ext;
  std::vector<uint8_t> palette;
};
struct IsmTransferImageCopy {
  IsmTransferImage record;
  std::vector<uint8_t> rows;
};
using IsmBeginImagePtr = std::unique_ptr<IsmBeginImageCopy>;
using IsmTransferImagePtr = std::unique_ptr<IsmTransferImageCopy>;

// Palette bytes of an extension record: components x 2^bits (0 when either is 0).
uint32_t ISM_PaletteSize(const IsmExtParam& ext);
// Components of a colour-space code: 0 one, 1 and 2 three, 3 four, else 0.
uint32_t ISM_Components(int32_t colourSpace);
// Bits of a depth code: 1, 2, 4, 8, 12 for 1..5, else 0.
uint32_t ISM_Bits(int32_t depthCode);
// Copies raise std::domain_error / std::bad_alloc with the record's texts.
IsmBeginImagePtr ISM_CopyBeginImage(const IsmBeginImage& source);
IsmTransferImagePtr ISM_CopyTransferImage(const IsmTransferImage& source);
// A zero-filled block of the given size.
IsmTransferImagePtr ISM_NewTransferImage(uint32_t startLine, uint32_t lineCount, uint32_t byteLength);
// A block of the given size made from spare when there is one (its bytes
// are then not cleared: the caller fills them), else a new one.
IsmTransferImagePtr ISM_ReuseTransferImage(IsmTransferImagePtr spare, uint32_t startLine, uint32_t lineCount,
                                           uint32_t byteLength);

class IsmFilter {
 public:
  virtual ~IsmFilter() = default;
  virtual bool EndImage() = 0;
  virtual bool TransferImage(const IsmTransferImage* record) = 0;
  virtual bool BeginImage(const IsmBeginImage* record) = 0;
  virtual bool Flush() { return true; }
  // True when Flush would send nothing, change nothing and succeed.
  virtual bool idle() const { return true; }
  virtual int32_t rowsPerBlock() { return 0; }
};

// Last element of every chain: calls the creator's outputs and the hook.
class IsmOutputStage : public IsmFilter {
 public:
  explicit IsmOutputStage(const IsmParam* param) : param_(param) {}
  // An image begun but not ended lets the hook free what it keeps.
  ~IsmOutputStage() override;
  bool EndImage() override;
  bool TransferImage(const IsmTransferImage* record) override;
  bool BeginImage(const IsmBeginImage* record) override;
  int32_t rowsPerBlock() override { return rowsPerBlock_; }

 private:
  int hook(int32_t event, void* record, void** replacement, int32_t* rows);
  // Sends the last block of an image the hook took in (ISM_RowsFed).
  bool finish();
  const IsmParam* param_;
  uintptr_t state_ = 0;
  int32_t rowsPerBlock_ = 0;
  bool rowsTaken_ = false;  // the hook took rows of the image
};

// A spool keeps operations in arrival order and plays them later.
class IsmSpoolFilter : public IsmFilter {
 public:
  IsmSpoolFilter(const IsmParam* param, IsmFilter* next) : param_(param), next_(next) {}
  // What is still held is dropped: the element it would go to may be gone.
  ~IsmSpoolFilter() override = default;
  bool EndImage() override;
  bool TransferImage(const IsmTransferImage* record) override;
  bool BeginImage(const IsmBeginImage* record) override;
  bool Flush() override;
  bool idle() const override { return entries_.empty(); }
  // Plays every entry into target (the next element when null) with the
  // image type stamped on each BeginImage; true when the spool ends empty.
  // With joinStrips, images that are strips of one picture (each starting
  // on the row where the one before ends, in the same columns, at the same
  // scale, with pixels of the same form) go on as one image of their rows.
  bool play(IsmFilter* target, int32_t imageType, bool joinStrips = false);
  // Entries with that operator name; all entries when name is null.
  uint32_t count(const char* name) const;
  // Copies of the n-th held BeginImage / TransferImage (null when absent).
  IsmBeginImagePtr beginImageAt(uint32_t n) const;
  IsmTransferImagePtr transferImageAt(uint32_t n);
  // Drops everything held.
  void clear() { entries_.clear(); }

 protected:
  struct HeldImageRows {
    uint32_t startLine = 0;
    uint32_t lineCount = 0;
    uint32_t byteLength = 0;
    std::unique_ptr<SpooledResource> resource;
    std::string name;
  };
  struct Entry {
    std::string name;
    IsmBeginImagePtr begin;
    IsmTransferImagePtr transfer;
    std::unique_ptr<HeldImageRows> held;
  };
  // How the rows of a TransferImage are kept and read back; a read may take
  // spare, a block already played, for the rows.
  virtual void holdRows(Entry& entry, const IsmTransferImage& record);
  virtual IsmTransferImagePtr readRows(Entry& entry, IsmTransferImagePtr& spare);
  virtual void releaseRows(Entry& entry);
  // Plays the rows of a TransferImage entry into target, lineOffset lines
  // further down; rows that cannot be read back go as a block without rows.
  virtual void playRows(Entry& entry, IsmFilter& target, uint32_t lineOffset, IsmTransferImagePtr& spare);
  // For each entry, the lines its rows lie below the start of the image they
  // are played in, and whether it is left out (the end and the begin
  // between two strips joined); the first strip's BeginImage takes the
  // joined picture's size.
  void joinStrips(std::vector<uint32_t>& lineOffsets, std::vector<bool>& leftOut);

  const IsmParam* param_;
  IsmFilter* next_;
  std::vector<Entry> entries_;
};

// Keeps the rows of each TransferImage as a type-2 resource of the job's
// resource spool, named "TransferImage<n>.res" with n counting up for the
// life of the spool, and removes the resource when the rows are played.
// They are played in pieces of whole rows, at most kPlayedPieceBytes each
// (one row when a row is longer). Where that holds kPlayedPieceAlign rows
// or more, the pieces end on lines of the picture that are multiples of
// it, so that a coder working on that many rows at once (a JPEG stream's
// MCU rows) takes them where they lie.
class IsmResourceSpoolFilter : public IsmSpoolFilter {
 public:
  static constexpr uint32_t kPlayedPieceBytes = 256 << 10;
  static constexpr uint32_t kPlayedPieceAlign = 16;
  using IsmSpoolFilter::IsmSpoolFilter;
  ~IsmResourceSpoolFilter() override;
  uint32_t heldResources() const { return held_; }
  // Name the next held rows will get.
  std::string nextName() const;

 protected:
  void holdRows(Entry& entry, const IsmTransferImage& record) override;
  IsmTransferImagePtr readRows(Entry& entry, IsmTransferImagePtr& spare) override;
  void releaseRows(Entry& entry) override;
  void playRows(Entry& entry, IsmFilter& target, uint32_t lineOffset, IsmTransferImagePtr& spare) override;

 private:
  uint32_t held_ = 0;
  uint32_t serial_ = 0;
};

struct ImageTypeBand {
  uint32_t runLength = 1;
  uint32_t breaks = 0;
  uint32_t sum = 0;
  uint32_t squares = 0;
  uint8_t last[3] = {};
};

// The bands of the image being analysed: bandCount of them, of which only
// those a block has reached are stored (by index); the others count as
// untouched bands when folded, so an image that declares a huge height costs
// only the bands its rows reach.
struct ImageTypeStatistics {
  std::map<uint32_t, ImageTypeBand> bands;
  uint32_t bandCount = 0;
  uint32_t runs = 0;
  uint32_t sum = 0;
  uint32_t squares = 0;
  uint32_t bandHeight = 20;
};

std::unique_ptr<ImageTypeStatistics> ISM_Ent_ANA_EnableImageType();
// Analyses the first row of every band that lies in the block (start line,
// line count, byte length); false on bad arguments.
bool ISM_Ent_ANA_ImageType(ImageTypeStatistics* stats, const IsmTransferImage& block, uint32_t width, uint32_t height,
                           uint8_t alignment, uint32_t bits, uint32_t components, bool vertical);
void ISM_Ent_ANA_Fold(ImageTypeStatistics& stats);
// 1 photographic, 0 other (folds first).
int32_t ISM_Ent_ANA_Classify(ImageTypeStatistics& stats);

// 0, or 18 below, 34 above, 5 right, 9 left (the held image first).
int32_t isAdjacentImage(const IsmBeginImage& held, const IsmBeginImage& next);

class IsmGroupingFilter : public IsmFilter {
 public:
  IsmGroupingFilter(const IsmParam* param, IsmFilter* next);
  bool EndImage() override;
  bool TransferImage(const IsmTransferImage* record) override;
  bool BeginImage(const IsmBeginImage* record) override;
  bool Flush() override;
  bool idle() const override;
  IsmSpoolFilter* spool() { return spool_.get(); }
  int32_t runLength() const { return runLength_; }

 private:
  void flushPrimary();
  IsmFilter* next_;
  int32_t previousCode_ = 0;
  std::unique_ptr<IsmSpoolFilter> spool_;
  std::unique_ptr<ImageTypeStatistics> statistics_;
  int32_t runLength_ = 0;
  int32_t joinCode_ = 0;  // code of the image being received
};

class IsmBlockFilter : public IsmFilter {
 public:
  IsmBlockFilter(const IsmParam* param, IsmFilter* next);
  bool EndImage() override;
  bool TransferImage(const IsmTransferImage* record) override;
  bool BeginImage(const IsmBeginImage* record) override;
  int32_t rowsHeld() const { return rowsHeld_; }

 private:
  void resetHold();
  // The row length of a record, checked against the rows held.
  uint32_t rowBytesOf(const IsmTransferImage& record);
  void hold(const uint8_t* rows, uint32_t lines);
  // Sends rows as one block from heldStart_ on.
  bool sendBlock(const uint8_t* rows, uint32_t lines);
  bool sendHeld();
  // Sends the record's rows in blocks of rowsPerBlock_ after the held ones,
  // holding the last part shorter than a block.
  bool cut(const IsmTransferImage& record);
  // Sends the record's rows on at once, in pieces that end where a block
  // of the hook's ends (ISM_FedBlockRows), holding none.
  bool feed(const IsmTransferImage& record);
  IsmFilter* next_;
  // The rows held back, one run from heldStart_ on (the next row to go).
  std::vector<uint8_t> held_;
  uint32_t heldStart_ = 0;
  uint32_t rowBytes_ = 0;
  uint32_t imageRows_ = 0;
  int32_t rowsPerBlock_ = 0;
  int32_t rowsHeld_ = 0;
  uint32_t rowsFed_ = 0;  // rows of the current block already fed on
};

class IsmFilterChain {
 public:
  explicit IsmFilterChain(const IsmParam& param);
  // The filters go first: nothing they hold reaches the output stage later.
  ~IsmFilterChain();
  IsmParam param;
  std::unique_ptr<IsmOutputStage> output;
  std::unique_ptr<IsmFilter> filter;  // the mode's filter, or none
  IsmFilter* first = nullptr;         // the filter, else the output stage
  IsmBeginImage beginArgs;
  IsmTransferImage transferArgs;
};

class CISMInterface {
 public:
  explicit CISMInterface(const IsmParam& param);
  virtual ~CISMInterface() = default;
  IsmParam param;
  IsmFilterChain chain;
};
