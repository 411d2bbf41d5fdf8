// The record parser of the job core.
#include <algorithm>
#include <cstring>
#include <new>

#include "DrawingRecords.h"
#include "JobCore.h"

namespace {

// Cuts the blocks handed to parse into typed records and turns them into job, document, page and
// drawing calls on manager_. A header or text payload may be spread over several blocks; the
// unfinished record waits in current_ for the next call. Finished text waits in held_ until a
// later record shows that it is complete, so consecutive texts of one code are joined first.
// Document text thus starts the job, page text starts the document, and the page body starts the
// page. Drawing records are played from the caller's block without a copy.
bool knownCode(BYTE code) { return code >= records::JobText && code <= records::DrawingRecords; }

void putLength(BYTE header[CIobject::kHeaderSize], DWORD length) {
  // Lowest byte first, the order length() reads back: 0x0102 puts 2 in header[4] and 1 in
  // header[5].
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<BYTE>(length >> (8 * i));
}

// Makes room in a text record's buffer for `needed` bytes, doubling it up to
// the record's own length and its terminator; the bytes read so far stay.
bool reserve(CIobject::Record& record, size_t needed) {
  if (needed <= record.capacity) return true;
  const size_t whole = size_t(record.length()) + 1;
  // A 1000-byte text arriving as 100 and then 50 bytes gets 101 bytes of room, then max(151, 202)
  // = 202, and at most 1001. Memory follows the bytes received, not the length the header
  // announces.
  const size_t grown = std::min(std::max(needed, record.capacity * 2), whole);
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[grown]);
  if (!buffer) return false;
  if (record.payloadRead) std::memcpy(buffer.get(), record.owned.get(), record.payloadRead);
  record.owned = std::move(buffer);
  record.payload = record.owned.get();
  record.capacity = grown;
  return true;
}

}  // namespace

DWORD CIobject::Record::length() const {
  return DWORD(header[4]) | (DWORD(header[5]) << 8) | (DWORD(header[6]) << 16) | (DWORD(header[7]) << 24);
}

void CIobject::Record::clear() {
  std::memset(header, 0, sizeof header);
  payload = nullptr;
  owned.reset();
  capacity = 0;
  state = Empty;
  headerSize = kHeaderSize;
  headerRead = 0;
  payloadRead = 0;
}

bool CIobject::parse(const BYTE* block, DWORD length) {
  if (!block || length == 0) return false;
  // The usual block, one whole drawing-records record and nothing held
  // open: played where it lies, as the steps below would play it.
  if (current_.state == Empty && length >= kHeaderSize && block[0] == records::DrawingRecords) {
    const DWORD payload = DWORD(block[4]) | (DWORD(block[5]) << 8) | (DWORD(block[6]) << 16) | (DWORD(block[7]) << 24);
    // Only an exact fit qualifies. A longer block holds further records and a shorter one a cut
    // record; both go through parseRecords.
    if (payload == length - kHeaderSize) return draw(block + kHeaderSize, payload);
  }
  return parseRecords(block, length);
}

bool CIobject::parseRecords(const BYTE* block, DWORD length) {
  // Events and records read in pieces: the states kept are not relied on.
  states_.forget();
  position_ = block;
  remaining_ = length;
  bool ok = true;
  // A header can end exactly at the block's end. HeaderComplete keeps the loop going with nothing
  // remaining, so that a record without payload, such as a page end, is still acted on in this
  // call.
  while (ok && (remaining_ > 0 || current_.state == HeaderComplete)) {
    if (current_.state == Empty || current_.state == ReadingHeader) {
      // ok stays true here, so current_ keeps the header bytes read so far.
      if (!readHeader()) break;  // the header goes on in the next block
      ok = preparePayload();
      if (!ok) break;
    }
    if (current_.state == HeaderComplete || current_.state == ReadingPayload) ok = readPayload();
    if (!ok) break;
    if (current_.state == Complete) ok = act();
  }
  // A failure drops the record in progress and the rest of the block, so the next parse starts at
  // a fresh header. held_ is not touched here.
  if (!ok) current_.clear();
  position_ = nullptr;
  remaining_ = 0;
  return ok;
}

bool CIobject::drawEach(const BYTE* records, DWORD length) {
  if (!idle() || !records || !manager_) return false;
  bool ok = true;
  for (DWORD pos = 0; pos < length;) {
    const DWORD n = records::innerLength(records + pos, length - pos);
    // A length of zero would never advance pos, so the walk stops; the records before it have
    // already been drawn.
    if (n == 0) return false;
    // The draw stands before "&& ok" so that it still runs after an earlier one failed; the
    // failure shows only in the result.
    ok = states_.draw(*manager_, records + pos, n) && ok;
    pos += n;
  }
  return ok;
}

bool CIobject::draw(const BYTE* records, DWORD length) { return manager_ && states_.draw(*manager_, records, length); }

// True once the header is complete.
bool CIobject::readHeader() {
  current_.state = ReadingHeader;
  // Takes what is missing or what the block has, whichever is less: after a 3-byte block,
  // headerRead is 3 and the next block continues at header[3].
  DWORD take = std::min(current_.headerSize - current_.headerRead, remaining_);
  std::memcpy(current_.header + current_.headerRead, position_, take);
  current_.headerRead += take;
  position_ += take;
  remaining_ -= take;
  return current_.headerRead == current_.headerSize;
}

bool CIobject::preparePayload() {
  if (!knownCode(current_.code())) return false;
  DWORD length = current_.length();
  if (current_.code() == records::DrawingRecords) {
    // Played from the block itself: it must lie whole in it.
    if (length > remaining_) return false;
    // The payload is borrowed from the caller's block and owned stays empty. It is valid only
    // during this parse call, and nothing may write through it; readPayload leaves it alone.
    current_.payload = const_cast<BYTE*>(position_);
  }
  // A text or marker record's buffer is made as its bytes are read.
  current_.state = HeaderComplete;
  return true;
}

bool CIobject::readPayload() {
  DWORD length = current_.length();
  DWORD take = std::min(length - current_.payloadRead, remaining_);
  if (current_.code() != records::DrawingRecords) {
    // The extra byte is for the terminator. On the last piece the request is length + 1, so
    // payload[length] below lies inside the buffer; even an empty text gets a one-byte buffer.
    if (!reserve(current_, size_t(current_.payloadRead) + take + 1)) return false;
    if (take) std::memcpy(current_.payload + current_.payloadRead, position_, take);
  }
  current_.payloadRead += take;
  position_ += take;
  remaining_ -= take;
  // For drawing records preparePayload has checked that the whole payload is there, so they
  // complete in one pass.
  current_.state = current_.payloadRead == length ? Complete : ReadingPayload;
  if (current_.state == Complete && current_.code() != records::DrawingRecords) current_.payload[length] = 0;
  return true;
}

// The pointer belongs to held_, so callers must finish with it before they clear or replace held_.
const char* CIobject::heldText() {
  held_.payload[held_.length()] = 0;
  return reinterpret_cast<const char*>(held_.payload);
}

bool CIobject::hold() {
  // Two texts of one code are two parts of one text: 300 and 200 bytes become 500 in a 501-byte
  // buffer, with nothing put between them. The new buffer is filled before held_ changes, so a
  // failed allocation leaves the first part whole.
  if (held_.state == Complete && held_.code() == current_.code()) {
    uint64_t joined = uint64_t(held_.length()) + current_.length();
    // The joined length must still fit the header's four length bytes.
    if (joined > 0xFFFFFFFFull) return false;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size_t(joined) + 1]);
    if (!buffer) return false;
    std::memcpy(buffer.get(), held_.payload, held_.length());
    std::memcpy(buffer.get() + held_.length(), current_.payload, current_.length());
    buffer[joined] = 0;
    held_.owned = std::move(buffer);
    held_.payload = held_.owned.get();
    held_.capacity = size_t(joined) + 1;
    putLength(held_.header, static_cast<DWORD>(joined));
    held_.payloadRead = static_cast<DWORD>(joined);
    current_.clear();
    return true;
  }
  held_ = std::move(current_);
  // The plain fields are not emptied by the move; clear() sets the state back to Empty so that the
  // next header can be read.
  current_.clear();
  return true;
}

bool CIobject::act() {
  if (!manager_) return false;
  switch (current_.code()) {
    case records::JobText:
      return hold();
    case records::DocumentText:
      // The first document text proves the job text complete. The job starts with it, and the
      // document text takes its place in held_.
      if (held_.state == Complete && held_.code() == records::JobText) {
        if (!manager_->StartJob(heldText())) return false;
        held_.clear();
        return hold();
      }
      if (held_.state == Complete && held_.code() == records::DocumentText) return hold();
      return false;
    case records::PageText:
      if (held_.state == Complete && held_.code() == records::DocumentText) {
        if (!manager_->StartDoc(heldText())) return false;
        held_.clear();
      }
      return hold();
    case records::PageBody: {
      // A page starts only from held page text. Both records are cleared whatever StartPage
      // returns, so the same text cannot start a page twice.
      if (held_.state != Complete || held_.code() != records::PageText) return false;
      bool ok = manager_->StartPage(heldText());
      held_.clear();
      current_.clear();
      return ok;
    }
    case records::PageEnd: {
      bool ok = manager_->EndPage();
      current_.clear();
      return ok;
    }
    case records::DrawingRecords: {
      bool ok = manager_->Draw(current_.payload, current_.length());
      current_.clear();
      return ok;
    }
    default:
      return false;
  }
}
