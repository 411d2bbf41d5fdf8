// The block filter of the PCL XL level: rows leave in blocks of the height
// the output stage asks for, as one block per image, or as they come when
// the output stage takes the image in itself. The rows held back gather in
// one buffer, so that a picture held whole is held once.
#include <cstring>
#include <stdexcept>

#include "IsmFilterChain.h"

namespace {

void fail(const char* text) { throw std::domain_error(text); }

}  // namespace

IsmBlockFilter::IsmBlockFilter(const IsmParam*, IsmFilter* next) : next_(next) {}

void IsmBlockFilter::resetHold() {
  rowsHeld_ = 0;
  std::vector<uint8_t>().swap(held_);
}

bool IsmBlockFilter::BeginImage(const IsmBeginImage* record) {
  try {
    if (!record) {
      fail("Source lpcBeginImage can't get");
    }
    if (!next_) {
      fail("Next Filter handle invalid");
    }
    resetHold();
    rowBytes_ = 0;
    imageRows_ = record->sourceHeight > 0 ? uint32_t(record->sourceHeight) : 0;
    rowsPerBlock_ = 0;
    if (!next_->BeginImage(record)) {
      fail("Next Fitler call error");
    }
    rowsPerBlock_ = next_->rowsPerBlock();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void IsmBlockFilter::hold(const IsmTransferImage& record) {
  if (!record.pucSourceImageData || record.lineCount == 0 || record.ulBlockByteLength % record.lineCount != 0) {
    fail("Source TransferImage invalid");
  }
  const uint32_t rowBytes = record.ulBlockByteLength / record.lineCount;
  if (rowsHeld_ == 0) {
    heldStart_ = record.startLine;
    rowBytes_ = rowBytes;
    // A picture held whole takes its full size at once rather than by
    // doubling steps.
    if (rowsPerBlock_ == kIsmRowsWhole && imageRows_ > record.startLine)
      held_.reserve(size_t(imageRows_ - record.startLine) * rowBytes);
  } else if (rowBytes != rowBytes_) {
    fail("Destination TransferImage can't create");
  }
  if (uint64_t(held_.size()) + record.ulBlockByteLength > 0xFFFFFFFFull) {
    fail("Destination TransferImage can't create");
  }
  held_.insert(held_.end(), record.pucSourceImageData, record.pucSourceImageData + record.ulBlockByteLength);
  rowsHeld_ += int32_t(record.lineCount);
}

bool IsmBlockFilter::send(uint32_t rows) {
  const uint32_t step = rows > 0 ? rows : uint32_t(rowsHeld_);
  uint32_t remaining = uint32_t(rowsHeld_);
  size_t at = 0;
  bool result = true;
  while (result && remaining >= step && remaining > 0) {
    IsmTransferImage block;
    block.startLine = heldStart_;
    block.lineCount = step;
    block.ulBlockByteLength = step * rowBytes_;
    block.pucSourceImageData = held_.data() + at;
    result = next_->TransferImage(&block);
    heldStart_ += step;
    at += size_t(step) * rowBytes_;
    remaining -= step;
  }
  if (remaining == 0) {
    resetHold();
    return result;
  }
  // The rest waits for the rows of the next block.
  held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(at));
  rowsHeld_ = int32_t(remaining);
  return result;
}

bool IsmBlockFilter::TransferImage(const IsmTransferImage* record) {
  try {
    if (!record) {
      fail("Source lpcTransferImage can't get");
    }
    if (!next_) {
      fail("Next Filter handle invalid");
    }
    if (rowsPerBlock_ == 0 || rowsPerBlock_ == kIsmRowsFedWhole) {
      return next_->TransferImage(record);
    }
    hold(*record);
    if (rowsPerBlock_ == kIsmRowsWhole || rowsHeld_ <= rowsPerBlock_) {
      return true;
    }
    if (!send(rowsPerBlock_ > 0 ? uint32_t(rowsPerBlock_) : 0)) {
      fail("TransferImage flush error");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsmBlockFilter::EndImage() {
  try {
    if (!next_) {
      fail("Next Filter handle invalid");
    }
    bool ok = true;
    if (rowsHeld_ > 0) {
      ok = send(0);
    }
    resetHold();
    const bool ended = next_->EndImage();
    return ok && ended;
  } catch (const std::exception&) {
    resetHold();
    if (next_) {
      next_->EndImage();
    }
    return false;
  }
}
