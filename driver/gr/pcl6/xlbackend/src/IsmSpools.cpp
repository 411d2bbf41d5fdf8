// The in-memory and the resource spool of the filter chain.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "IsmFilterChain.h"
#include "ResourceSpool.h"

namespace {

const char kBegin[] = "BeginImage";
const char kTransfer[] = "TransferImage";
const char kEnd[] = "EndImage";

// The most rows and destination rows one image carries at the PCL XL level.
constexpr float kMostRows = 65535;

// Compares the settings by value and the palettes by content, since each copy has its own
// pointers. The image type is not compared, because play() sets it later.
bool sameForm(const IsmBeginImageCopy& a, const IsmBeginImageCopy& b) {
  const IsmExtParam* x = a.record.hExtParam;
  const IsmExtParam* y = b.record.hExtParam;
  if ((x == nullptr) != (y == nullptr) || a.record.flag != b.record.flag || a.palette != b.palette) {
    return false;
  }
  return !x || (x->colourSpace == y->colourSpace && x->paletteDepth == y->paletteDepth && x->clipLeft == y->clipLeft &&
                x->clipTop == y->clipTop && x->clipRight == y->clipRight && x->clipBottom == y->clipBottom &&
                x->clipFlag == y->clipFlag && x->jpegQuality == y->jpegQuality && x->unit == y->unit &&
                x->xResolution == y->xResolution && x->yResolution == y->yResolution);
}

// The next image is the strip of the picture below the held one.
bool continuesBelow(const IsmBeginImage& held, const IsmBeginImageCopy& heldForm, const IsmBeginImageCopy& next) {
  // Code 18 allows a gap or overlap of five percent; joining needs the edges to meet exactly and
  // the scale to be equal. The scale is compared by cross-multiplying: 50 rows shown at 100 and 25
  // rows at 50 give 2500 on both sides.
  const IsmBeginImage& n = next.record;
  return isAdjacentImage(held, n) == 18 && n.y == held.y + held.height &&
         double(n.height) * held.sourceHeight == double(held.height) * n.sourceHeight && sameForm(heldForm, next);
}

}  // namespace

// Stores a deep copy at the end of the list, so the caller's record is free after the call. If the
// copy fails, the list is unchanged.
bool IsmSpoolFilter::BeginImage(const IsmBeginImage* record) {
  if (!record) {
    return false;  // "BeginImage address invalid"
  }
  try {
    Entry entry;
    entry.name = kBegin;
    entry.begin = ISM_CopyBeginImage(*record);
    entries_.push_back(std::move(entry));
    return true;
  } catch (const std::exception&) {
    return false;  // "BeginImage operator can't copy": nothing is held
  }
}

bool IsmSpoolFilter::TransferImage(const IsmTransferImage* record) {
  if (!record) {
    return false;  // "TransferImage address invalid"
  }
  try {
    Entry entry;
    entry.name = kTransfer;
    // holdRows is the part the resource spool replaces: this class copies the rows into memory,
    // the other writes them to the spool.
    holdRows(entry, *record);
    entries_.push_back(std::move(entry));
    return true;
  } catch (const std::exception&) {
    return false;  // copy or resource failed: nothing is held
  }
}

bool IsmSpoolFilter::EndImage() {
  try {
    Entry entry;
    entry.name = kEnd;
    entries_.push_back(std::move(entry));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void IsmSpoolFilter::holdRows(Entry& entry, const IsmTransferImage& record) {
  entry.transfer = ISM_CopyTransferImage(record);
}

// The block is moved out of the entry, so it can be read this way once; transferImageAt copies
// instead.
IsmTransferImagePtr IsmSpoolFilter::readRows(Entry& entry, IsmTransferImagePtr&) {
  if (!entry.transfer) {
    throw std::domain_error("TransferImage invalid address");
  }
  return std::move(entry.transfer);
}

void IsmSpoolFilter::releaseRows(Entry& entry) { entry.transfer.reset(); }

// Reads one held block and passes it on with its start line moved down by the strips above it. A
// block that cannot be read reaches the target as a null record, and playing goes on. The storage
// then returns to spare for the next block.
void IsmSpoolFilter::playRows(Entry& entry, IsmFilter& target, uint32_t lineOffset, IsmTransferImagePtr& spare) {
  IsmTransferImagePtr rows;
  try {
    rows = readRows(entry, spare);
  } catch (const std::domain_error&) {
    rows.reset();  // "Image data size mismatch": the block goes without rows
  }
  if (rows) {
    rows->record.startLine += lineOffset;
  }
  target.TransferImage(rows ? &rows->record : nullptr);
  spare = std::move(rows);
}

// Finds strips that form one picture and changes the list so that it plays as one. The first
// strip's record grows to the full height, the inner EndImage and BeginImage entries are marked to
// be left out, and each block gets the number of lines above its strip. Strips of 16, 16 and 8
// rows give offsets 0, 16 and 32 and one image of 40 rows.
void IsmSpoolFilter::joinStrips(std::vector<uint32_t>& lineOffsets, std::vector<bool>& leftOut) {
  lineOffsets.assign(entries_.size(), 0);
  leftOut.assign(entries_.size(), false);
  size_t first = entries_.size();    // the BeginImage of the picture being joined
  size_t lastEnd = entries_.size();  // the EndImage of its last strip, when nothing followed it
  IsmBeginImage last;                // that strip as it was held
  uint32_t offset = 0;               // the lines above the current strip
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.name == kBegin && e.begin) {
      // Copied by value, because the first strip's record is the one that grows. The next strip
      // has to be compared with the strip just above it, not with the whole picture so far.
      const IsmBeginImage strip = e.begin->record;
      IsmBeginImage* picture = first < entries_.size() ? &entries_[first].begin->record : nullptr;
      // The strip has to come directly after the EndImage of the one before, and the joined
      // picture has to stay within the limit in source and destination rows. Otherwise this strip
      // starts a new picture.
      if (picture && lastEnd + 1 == i && continuesBelow(last, *entries_[first].begin, *e.begin) &&
          float(picture->sourceHeight) + float(strip.sourceHeight) <= kMostRows &&
          picture->height + strip.height <= kMostRows) {
        // Leaves out the end of the strip above and the beginning of this one, so the blocks of
        // both fall between a single begin and end.
        leftOut[lastEnd] = leftOut[i] = true;
        offset += uint32_t(last.sourceHeight);
        picture->sourceHeight += strip.sourceHeight;
        picture->height += strip.height;
      } else {
        first = i;
        offset = 0;
      }
      last = strip;
      lastEnd = entries_.size();
    } else if (e.name == kTransfer) {
      lineOffsets[i] = offset;
      lastEnd = entries_.size();
    } else if (e.name == kEnd) {
      lastEnd = i;
    }
  }
}

// Sends the held calls in their order to the target, or to the next stage if none is given, and
// empties the list. With neither, the entries are just released. The target's results are not
// looked at; false means that a held entry was unusable.
bool IsmSpoolFilter::play(IsmFilter* target, int32_t imageType, bool joinStrips) {
  if (!target) {
    target = next_;
  }
  std::vector<uint32_t> lineOffsets;
  std::vector<bool> leftOut;
  if (joinStrips) {
    // This has to run before the first BeginImage is sent, since that record must already have the
    // joined height.
    this->joinStrips(lineOffsets, leftOut);
  }
  size_t i = 0;
  // One block's storage serves every block read back.
  IsmTransferImagePtr spare;
  try {
    for (; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.name == kBegin) {
        if (!e.begin) {
          throw std::domain_error("BeginImage invalid address");
        }
        if (e.begin->record.hExtParam) {
          e.begin->record.hExtParam->imageType = imageType;
        }
        if (target && !(joinStrips && leftOut[i])) {
          target->BeginImage(&e.begin->record);
        }
        // The record is released as soon as it has been sent, as are the rows below, so the memory
        // held shrinks while the list is played.
        e.begin.reset();
      } else if (e.name == kTransfer) {
        if (!e.transfer && !e.held) {
          throw std::domain_error("TransferImage invalid address");
        }
        if (target) {
          playRows(e, *target, joinStrips ? lineOffsets[i] : 0, spare);
        }
        releaseRows(e);
      } else if (target && !(joinStrips && leftOut[i])) {
        target->EndImage();
      }
    }
  } catch (const std::exception&) {
    // The entries already sent are removed; the one that failed and those after it stay in the
    // list.
    entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(i));
    return false;
  }
  entries_.clear();
  return true;
}

bool IsmSpoolFilter::Flush() {
  // "Spool operator can't flush" when entries remain.
  return play(nullptr, 0) && entries_.empty();
}

// Counts the held calls of one name; a null name counts the whole list.
uint32_t IsmSpoolFilter::count(const char* name) const {
  if (!name) {
    return uint32_t(entries_.size());
  }
  uint32_t n = 0;
  for (const Entry& e : entries_) {
    n += e.name == name ? 1 : 0;
  }
  return n;
}

IsmBeginImagePtr IsmSpoolFilter::beginImageAt(uint32_t n) const {
  for (const Entry& e : entries_) {
    // n goes down only at BeginImage entries, because the name is tested first, so it numbers the
    // images and not the calls. The result is a copy that stays valid when the list changes, or
    // null if there is no such image.
    if (e.name == kBegin && n-- == 0) {
      return e.begin ? ISM_CopyBeginImage(e.begin->record) : nullptr;
    }
  }
  return nullptr;
}

// Gives a copy of the n-th block and leaves the entry ready to be played. Unlike beginImageAt, it
// throws when there is no such block.
IsmTransferImagePtr IsmSpoolFilter::transferImageAt(uint32_t n) {
  for (Entry& e : entries_) {
    if (e.name == kTransfer && n-- == 0) {
      if (e.transfer) {
        return ISM_CopyTransferImage(e.transfer->record);
      }
      if (!e.held) {
        throw std::domain_error("Source TransferImage address invalid");
      }
      // Reading back leaves the resource in place.
      HeldImageRows& h = *e.held;
      IsmTransferImagePtr block = ISM_NewTransferImage(h.startLine, h.lineCount, h.byteLength);
      if (!h.resource || h.resource->read(block->rows.data(), h.byteLength) != int64_t(h.byteLength)) {
        throw std::domain_error("Image data size mismatch");
      }
      return block;
    }
  }
  throw std::domain_error("TransferImage access error");
}

// ---------------------------------------------------------------------------

IsmResourceSpoolFilter::~IsmResourceSpoolFilter() {
  // The spooled bytes have to be removed here: once the base destructor runs, this class's
  // releaseRows can no longer be reached.
  for (Entry& e : entries_) {
    if (e.held) {
      releaseRows(e);
    }
  }
}

std::string IsmResourceSpoolFilter::nextName() const { return "TransferImage" + std::to_string(serial_) + ".res"; }

void IsmResourceSpoolFilter::holdRows(Entry& entry, const IsmTransferImage& record) {
  ResourceSpool* spool = param_ ? param_->resourceSpool : nullptr;
  if (!spool) {
    throw std::domain_error("Resource handle invalid");
  }
  // Empty blocks are refused, so a held block has at least one byte; playRows relies on this when
  // it divides by the row length.
  if (!record.pucSourceImageData || record.ulBlockByteLength == 0) {
    throw std::domain_error("TransferImage operator can't copy");
  }
  auto held = std::make_unique<HeldImageRows>();
  held->startLine = record.startLine;
  held->lineCount = record.lineCount;
  held->byteLength = record.ulBlockByteLength;
  // Names are never reused within the spool's life: a name handed out
  // again while an earlier block still sits under it would mix two images.
  held->name = nextName();
  held->resource = SpooledResource::create(spool, 2, held->name);
  if (!held->resource) {
    throw std::domain_error("Resource can't create");
  }
  if (!held->resource->write(record.pucSourceImageData, record.ulBlockByteLength, 1, 2)) {
    throw std::domain_error("AddData failed");
  }
  // The serial, the count and the entry change together, after the write has succeeded. The
  // decrement in releaseRows thus matches one increment here.
  ++serial_;
  ++held_;
  entry.held = std::move(held);
}

IsmTransferImagePtr IsmResourceSpoolFilter::readRows(Entry& entry, IsmTransferImagePtr& spare) {
  if (entry.transfer) {
    return IsmSpoolFilter::readRows(entry, spare);
  }
  if (!entry.held || !entry.held->resource) {
    throw std::domain_error("GenericResourceData class invalid");
  }
  HeldImageRows& h = *entry.held;
  // The spare's old bytes do no harm: the read has to deliver the full length, or the block is
  // given up.
  IsmTransferImagePtr block = ISM_ReuseTransferImage(std::move(spare), h.startLine, h.lineCount, h.byteLength);
  if (h.resource->read(block->rows.data(), h.byteLength) != int64_t(h.byteLength)) {
    throw std::domain_error("Image data size mismatch");
  }
  return block;
}

void IsmResourceSpoolFilter::playRows(Entry& entry, IsmFilter& target, uint32_t lineOffset,
                                      IsmTransferImagePtr& spare) {
  const HeldImageRows* held = entry.held.get();
  // Pieces need a block that divides evenly into rows. Anything else goes through the base
  // version, which reads the block in one go.
  if (entry.transfer || !held || !held->resource || held->lineCount == 0 || held->byteLength % held->lineCount != 0) {
    IsmSpoolFilter::playRows(entry, target, lineOffset, spare);
    return;
  }
  // The rows come back a piece of whole rows at a time, read into the
  // same storage: what is held waits in the spool, not in memory.
  const uint32_t rowBytes = held->byteLength / held->lineCount;
  // The rows that fit into one piece. If that is less than the alignment, alignment is given up
  // and the pieces are as long as they can be.
  const uint32_t fit = kPlayedPieceBytes / rowBytes;
  const uint32_t align = fit >= kPlayedPieceAlign ? kPlayedPieceAlign : 1;
  // The largest multiple of the alignment that fits: with an alignment of 16 and room for 100 rows
  // it is 96. One row is the least, even when a row is longer than a piece should be.
  const uint32_t most = std::max(1u, fit / align * align);
  for (uint32_t line = 0; line < held->lineCount;) {
    const uint32_t at = held->startLine + lineOffset + line;  // in the picture
    // The first piece is shortened so that the following ones start on a multiple of the alignment
    // within the joined picture. With the values 16 and 96, a block at row 5 sends 91 rows and
    // continues at row 96. The second limit stops at the block's last row.
    const uint32_t lines = std::min(most - at % align, held->lineCount - line);
    IsmTransferImagePtr piece =
        ISM_ReuseTransferImage(std::move(spare), held->startLine + lineOffset + line, lines, lines * rowBytes);
    // The offset is taken within this block's resource, without the strip's line offset, and
    // multiplied in 64 bits so that it cannot wrap in 32.
    const bool read = held->resource->read(piece->rows.data(), lines * rowBytes, uint64_t(line) * rowBytes) ==
                      int64_t(lines) * rowBytes;
    // "Image data size mismatch": the rest of the block goes without rows.
    target.TransferImage(read ? &piece->record : nullptr);
    spare = std::move(piece);
    if (!read) {
      return;
    }
    line += lines;
  }
}

// Removes the resource from the spool by its name and lowers the count. The name is stored in the
// held record, so the removal has to come before the reset. A second call for the same entry does
// nothing.
void IsmResourceSpoolFilter::releaseRows(Entry& entry) {
  if (!entry.held) {
    return;
  }
  // The bytes leave the job's resource spool with the record.
  ResourceSpool* spool = param_ ? param_->resourceSpool : nullptr;
  if (spool) {
    ResourceSpool::removeResource(spool, ResourceSpool::kindOfType(2), entry.held->name);
  }
  entry.held.reset();
  --held_;
}
