// The in-memory and the resource spool of the filter chain.
#include <cstring>
#include <stdexcept>

#include "IsmFilterChain.h"
#include "ResourceSpool.h"

namespace {

const char kBegin[] = "BeginImage";
const char kTransfer[] = "TransferImage";
const char kEnd[] = "EndImage";

}  // namespace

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

IsmTransferImagePtr IsmSpoolFilter::readRows(Entry& entry, IsmTransferImagePtr&) {
  if (!entry.transfer) {
    throw std::domain_error("TransferImage invalid address");
  }
  return std::move(entry.transfer);
}

void IsmSpoolFilter::releaseRows(Entry& entry) { entry.transfer.reset(); }

bool IsmSpoolFilter::play(IsmFilter* target, int32_t imageType) {
  if (!target) {
    target = next_;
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
        if (target) {
          target->BeginImage(&e.begin->record);
        }
        e.begin.reset();
      } else if (e.name == kTransfer) {
        if (!e.transfer && !e.held) {
          throw std::domain_error("TransferImage invalid address");
        }
        if (target) {
          IsmTransferImagePtr rows;
          try {
            rows = readRows(e, spare);
          } catch (const std::domain_error&) {
            rows.reset();  // "Image data size mismatch": the block goes without rows
          }
          target->TransferImage(rows ? &rows->record : nullptr);
          spare = std::move(rows);
        }
        releaseRows(e);
      } else if (target) {
        target->EndImage();
      }
    }
  } catch (const std::exception&) {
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
    if (e.name == kBegin && n-- == 0) {
      return e.begin ? ISM_CopyBeginImage(e.begin->record) : nullptr;
    }
  }
  return nullptr;
}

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
  IsmTransferImagePtr block = ISM_ReuseTransferImage(std::move(spare), h.startLine, h.lineCount, h.byteLength);
  if (h.resource->read(block->rows.data(), h.byteLength) != int64_t(h.byteLength)) {
    throw std::domain_error("Image data size mismatch");
  }
  return block;
}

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
