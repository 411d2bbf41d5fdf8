// The block filter of the PCL XL level: rows leave in blocks of the height
// the output stage asks for, or as one block per image.
#include <cstring>
#include <stdexcept>

#include "IsmFilterChain.h"

namespace {

void fail(const char* text) { throw std::domain_error(text); }

}  // namespace

IsmBlockFilter::IsmBlockFilter(const IsmParam* param, IsmFilter* next)
    : next_(next), spool_(std::make_unique<IsmSpoolFilter>(param, nullptr))
{
}

void IsmBlockFilter::resetHold()
{
    rowsHeld_ = 0;
    bytesHeld_ = 0;
    spool_->clear();
}

bool IsmBlockFilter::BeginImage(const IsmBeginImage* record)
{
    try {
        if (!record) {
            fail("Source lpcBeginImage can't get");
        }
        if (!next_) {
            fail("Next Filter handle invalid");
        }
        resetHold();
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

void IsmBlockFilter::composite()
{
    const uint32_t blocks = spool_->count("TransferImage");
    if (blocks < 2) {
        return;
    }
    IsmTransferImagePtr first = spool_->transferImageAt(0);
    if (!first) {
        fail("Source TransferImage can't get");
    }
    IsmTransferImagePtr joined = ISM_NewTransferImage(first->record.startLine, uint32_t(rowsHeld_), bytesHeld_);
    uint32_t at = 0;
    for (uint32_t i = 0; i < blocks; ++i) {
        IsmTransferImagePtr part = i == 0 ? std::move(first) : spool_->transferImageAt(i);
        if (!part || !part->record.pucSourceImageData) {
            fail("Source TransferImage can't get");
        }
        const uint32_t n = part->record.ulBlockByteLength;
        if (n > bytesHeld_ - at) {
            fail("Destination TransferImage can't create");
        }
        std::memcpy(joined->rows.data() + at, part->record.pucSourceImageData, n);
        at += n;
    }
    const int32_t rows = rowsHeld_;
    resetHold();
    if (!spool_->TransferImage(&joined->record)) {
        fail("TransferImage can't spool");
    }
    rowsHeld_ = rows;
    bytesHeld_ = joined->record.ulBlockByteLength;
}

bool IsmBlockFilter::cut()
{
    if (spool_->count("TransferImage") == 0) {
        return true;
    }
    IsmTransferImagePtr held = spool_->transferImageAt(0);
    if (!held || !held->record.pucSourceImageData || held->record.lineCount == 0) {
        fail("Source TransferImage invalid");
    }
    const uint32_t rowSize = held->record.ulBlockByteLength / held->record.lineCount;
    uint32_t remaining = held->record.lineCount;
    const uint32_t step = rowsPerBlock_ > 0 ? uint32_t(rowsPerBlock_) : remaining;
    uint32_t line = held->record.startLine;
    const uint8_t* source = held->record.pucSourceImageData;
    bool result = true;
    while (remaining > 0) {
        if (remaining < step) {
            IsmTransferImagePtr rest = ISM_NewTransferImage(line, remaining, remaining * rowSize);
            std::memcpy(rest->rows.data(), source, size_t(remaining) * rowSize);
            resetHold();
            result = spool_->TransferImage(&rest->record);
            rowsHeld_ = int32_t(remaining);
            bytesHeld_ = rest->record.ulBlockByteLength;
            return result;
        }
        IsmTransferImagePtr block = ISM_NewTransferImage(line, step, step * rowSize);
        std::memcpy(block->rows.data(), source, size_t(step) * rowSize);
        result = next_->TransferImage(&block->record);
        line += step;
        source += size_t(step) * rowSize;
        remaining -= step;
    }
    resetHold();
    return result;
}

bool IsmBlockFilter::TransferImage(const IsmTransferImage* record)
{
    try {
        if (!record) {
            fail("Source lpcTransferImage can't get");
        }
        if (!next_) {
            fail("Next Filter handle invalid");
        }
        if (rowsPerBlock_ == 0) {
            return next_->TransferImage(record);
        }
        if (!spool_->TransferImage(record)) {
            fail("TransferImage can't spool");
        }
        rowsHeld_ += int32_t(record->lineCount);
        bytesHeld_ += record->ulBlockByteLength;
        if (rowsPerBlock_ == -1 || rowsHeld_ <= rowsPerBlock_) {
            return true;
        }
        composite();
        if (!cut()) {
            fail("TransferImage flush error");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsmBlockFilter::EndImage()
{
    try {
        if (!next_) {
            fail("Next Filter handle invalid");
        }
        bool ok = true;
        if (rowsHeld_ > 0) {
            rowsPerBlock_ = rowsHeld_;
            composite();
            ok = cut();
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
