// The reading of a stream's bytes as they come: the job commands, the
// stream header, then values, attribute identifiers and operators with their
// embedded data, each operator checked as it completes. Bytes that end in
// the middle of a value or an operator are kept until the next bytes come;
// what the last bytes leave unfinished is a fault of the stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormatTables.h"
#include "OperatorRules.h"
#include "PclxlReader.h"
#include "RasterData.h"
#include "StreamChecker.h"

namespace pclxl {

// Reads `count` elements of one data type, low byte first, as numbers.
using ElementReader = void (*)(const uint8_t* p, size_t count, double* out);
using ElementReaders = std::array<ElementReader, 256>;
const ElementReaders& elementReaders();

class StreamParser {
 public:
  explicit StreamParser(const Options& options);

  // The next bytes of the stream; `last`: no more come after them.
  void feed(const uint8_t* bytes, size_t length, bool last = false);
  // The end of the stream: what is left read as its last bytes.
  Stream finish();
  // The size of the piece begun that waits for more bytes; 0 when none.
  size_t waitingFor() const { return wanted_ > end_ ? wanted_ - pos_ : 0; }

 private:
  enum class Stage { kHeader, kOperators, kTrailer, kEnded };
  // What reading one piece came to: read, needs bytes still to come, the
  // stream cannot be read further, or its session closed.
  enum class Step { kRead, kMore, kStop, kClosed };
  // Where a piece began, to read it again when its bytes are all there.
  struct Mark {
    size_t pos;
    size_t errors;
    size_t warnings;
    bool haveValue;
  };

  void readOn();
  void hold();
  Step header();
  void beginOperators();
  Step operators();
  Step piece();
  Step valuePiece(size_t at, uint8_t tag, const format::TypeRow& type);
  Step attributePiece(size_t at, uint8_t tag);
  Step operatorPiece(size_t at, const format::OpRow& row);
  Step value(const format::TypeRow& type, Value& v);
  static bool isWhitespace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }
  // Embedded data directly after the operator, into op_. Most operators
  // are followed straight by what comes next, which its first byte tells.
  Step embeddedData() {
    op_.hasData = false;
    data_ = ByteSpan();
    if (pos_ < end_ && byte(pos_) != 0xFA && byte(pos_) != 0xFB && !isWhitespace(byte(pos_))) return Step::kRead;
    return dataAfterSpace();
  }
  // The same past the white space that may come before it.
  Step dataAfterSpace();
  void endChecks();

  Mark mark() const { return {pos_, out_.errors.size(), out_.warnings.size(), haveValue_}; }
  void rollback(const Mark& m);
  // `count` bytes from pos_: there, still to come, or missing for good.
  Step need(size_t count) {
    if (count <= end_ - pos_) return Step::kRead;
    wanted_ = pos_ + count;
    return final_ ? Step::kStop : Step::kMore;
  }
  uint8_t byte(size_t at) const { return window_[at - base_]; }
  uint64_t raw(int size);
  // `count` elements of the row's type from pos_ into `out`.
  void elementsOf(const format::TypeRow& row, size_t count, double* out);
  void freshValue();
  void keepRooms();
  void nameKept(Operator& op) const;

  const Options options_;
  const format::RowIndex& rows_ = format::rowIndex();
  const ElementReaders& readers_ = elementReaders();
  Stream out_;
  Findings findings_;
  bool keep_[256];
  std::unique_ptr<StreamChecker> state_;
  std::unique_ptr<OperatorRules> rules_;
  Stage stage_;
  bool final_ = false;

  // The bytes in reach: stream offsets [base_, end_) at window_, either the
  // caller's or those held from earlier pieces.
  const uint8_t* window_ = nullptr;
  size_t base_ = 0;
  size_t end_ = 0;
  size_t pos_ = 0;
  std::vector<uint8_t> held_;
  bool inHeld_ = false;
  // The end of the piece that wanted more bytes than there were, so that
  // the room for it is made once.
  size_t wanted_ = 0;
  size_t headerScan_ = 0;

  // The operator being gathered: its attributes, the value before the next
  // attribute identifier.
  std::vector<Attribute> pending_;
  // The number rooms of dropped operators' values, for the values to come.
  std::vector<std::vector<double>> spare_;
  Value last_;
  bool haveValue_ = false;
  size_t valueAt_ = 0;
  Operator op_;
  // Its embedded data, where it stands in the window; copied into op_ only
  // when the operator is kept.
  ByteSpan data_;
  bool endedWithSession_ = false;
};

}  // namespace pclxl
