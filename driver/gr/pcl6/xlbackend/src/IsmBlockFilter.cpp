// The block filter of the PCL XL level: rows leave in blocks of the height
// the output stage asks for, as one block per image, or as they come when
// the output stage takes the image in itself (cut at the edges of its
// blocks when it codes them block by block). The rows held back gather in
// one buffer, so that a picture held whole is held once; rows cut into
// blocks go on from the caller's rows, and at most one block waits.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "IsmFilterChain.h"

namespace {

void fail(const char* text) { throw std::domain_error(text); }

}  // namespace

IsmBlockFilter::IsmBlockFilter(const IsmParam*, IsmFilter* next) : next_(next) {}

void IsmBlockFilter::resetHold() {
  rowsHeld_ = 0;
  rowsFed_ = 0;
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

uint32_t IsmBlockFilter::rowBytesOf(const IsmTransferImage& record) {
  if (!record.pucSourceImageData || record.lineCount == 0 || record.ulBlockByteLength % record.lineCount != 0) {
    fail("Source TransferImage invalid");
  }
  const uint32_t rowBytes = record.ulBlockByteLength / record.lineCount;
  if (rowsHeld_ == 0 && rowsFed_ == 0) {
    heldStart_ = record.startLine;
    rowBytes_ = rowBytes;
  } else if (rowBytes != rowBytes_) {
    fail("Destination TransferImage can't create");
  }
  return rowBytes;
}

void IsmBlockFilter::hold(const uint8_t* rows, uint32_t lines) {
  if (rowsHeld_ == 0 && held_.capacity() == 0) {
    // The buffer takes at once what it will hold at most: the whole picture,
    // or one block (less for a picture shorter than that).
    const uint32_t below = imageRows_ > heldStart_ ? imageRows_ - heldStart_ : 0;
    const uint32_t most = rowsPerBlock_ > 0 ? std::min(uint32_t(rowsPerBlock_), below) : below;
    held_.reserve(std::max(size_t(most), size_t(lines)) * rowBytes_);
  }
  const size_t bytes = size_t(lines) * rowBytes_;
  if (uint64_t(held_.size()) + bytes > 0xFFFFFFFFull) {
    fail("Destination TransferImage can't create");
  }
  held_.insert(held_.end(), rows, rows + bytes);
  rowsHeld_ += int32_t(lines);
}

bool IsmBlockFilter::sendBlock(const uint8_t* rows, uint32_t lines) {
  IsmTransferImage block;
  block.startLine = heldStart_;
  block.lineCount = lines;
  block.ulBlockByteLength = lines * rowBytes_;
  block.pucSourceImageData = const_cast<uint8_t*>(rows);
  heldStart_ += lines;
  return next_->TransferImage(&block);
}

bool IsmBlockFilter::sendHeld() {
  const bool sent = sendBlock(held_.data(), uint32_t(rowsHeld_));
  rowsHeld_ = 0;
  held_.clear();
  return sent;
}

bool IsmBlockFilter::cut(const IsmTransferImage& record) {
  const uint32_t block = uint32_t(rowsPerBlock_);
  const uint8_t* rows = record.pucSourceImageData;
  uint32_t lines = record.lineCount;
  bool sent = true;
  if (rowsHeld_ > 0) {
    // The held rows are topped up to a block first.
    const uint32_t taken = std::min(lines, block - uint32_t(rowsHeld_));
    hold(rows, taken);
    rows += size_t(taken) * rowBytes_;
    lines -= taken;
    if (uint32_t(rowsHeld_) == block) sent = sendHeld();
  }
  // Whole blocks go from the record's own rows; only the rest is held.
  for (; sent && lines >= block; lines -= block, rows += size_t(block) * rowBytes_) sent = sendBlock(rows, block);
  if (sent && lines > 0) hold(rows, lines);
  return sent;
}

bool IsmBlockFilter::feed(const IsmTransferImage& record) {
  const uint32_t block = uint32_t(ISM_FedBlockRows(rowsPerBlock_));
  const uint8_t* rows = record.pucSourceImageData;
  bool sent = true;
  for (uint32_t lines = record.lineCount; sent && lines > 0;) {
    const uint32_t taken = std::min(lines, block - rowsFed_);
    sent = sendBlock(rows, taken);
    rowsFed_ = (rowsFed_ + taken) % block;
    rows += size_t(taken) * rowBytes_;
    lines -= taken;
  }
  return sent;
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
    rowBytesOf(*record);
    if (rowsPerBlock_ == kIsmRowsWhole) {
      hold(record->pucSourceImageData, record->lineCount);
    } else if (!(ISM_FedBlockRows(rowsPerBlock_) > 0 ? feed(*record) : cut(*record))) {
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
      ok = sendHeld();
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
