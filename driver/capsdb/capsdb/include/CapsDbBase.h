// Shared small types of the capabilities database: texts, the error types,
// present-flagged texts and the data-information records.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace capsdb {

using Text = std::u16string;
using TextList = std::vector<Text>;
using TextPairList = std::vector<std::pair<Text, Text>>;
using Int32List = std::vector<int32_t>;
using Bytes = std::vector<uint8_t>;

// The database's exception type; carries a narrow message, logs nothing.
class CapsDBError : public std::runtime_error {
 public:
  explicit CapsDBError(const std::string& message) : std::runtime_error(message) {}
};

// The module's allocation error ("allocation error\n"), raised by the
// readers of the cached model when an object cannot be created.
class AllocationError : public CapsDBError {
 public:
  AllocationError() : CapsDBError("allocation error\n") {}
};

// Creation of objects handed out in shared pointers ("Bad Allocation").
template <typename T, typename... Args>
std::shared_ptr<T> makeShared(Args&&... args) {
  std::shared_ptr<T> p;
  try {
    p = std::make_shared<T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    throw CapsDBError("Bad Allocation");
  }
  if (!p) throw CapsDBError("Bad Allocation");
  return p;
}

// A text with a present flag, for model attributes that may be absent.
class ValueText {
 public:
  ValueText() = default;
  explicit ValueText(Text text) : text_(std::move(text)), present_(true) {}
  ValueText(Text text, bool present) : text_(std::move(text)), present_(present) {
    if (!present_) text_.clear();
  }
  virtual ~ValueText() = default;
  ValueText(const ValueText&) = default;
  ValueText(ValueText&&) = default;
  ValueText& operator=(const ValueText&) = default;
  ValueText& operator=(ValueText&&) = default;
  virtual bool isPresent() const { return present_; }
  // The characters up to the first NUL.
  virtual Text getText() const {
    size_t nul = text_.find(u'\0');
    return nul == Text::npos ? text_ : text_.substr(0, nul);
  }

 private:
  Text text_;
  bool present_ = false;
};

// Where an item's value is placed in a settings block.
struct DataInfo {
  DataInfo() = default;
  DataInfo(int32_t i, int32_t o, Text t, int32_t s) : id(i), offset(o), type(std::move(t)), size(s) {}
  virtual ~DataInfo() = default;
  DataInfo(const DataInfo&) = default;
  DataInfo(DataInfo&&) = default;
  DataInfo& operator=(const DataInfo&) = default;
  DataInfo& operator=(DataInfo&&) = default;
  int32_t id = 0;
  int32_t offset = -1;
  Text type;
  int32_t size = 0;
};
using DataInfoList = std::vector<DataInfo>;

// One entry of an item's data-value list.
struct DataValue {
  DataValue() = default;
  DataValue(int32_t r, Text t, int32_t s, Text v) : reserved(r), type(std::move(t)), size(s), value(std::move(v)) {}
  virtual ~DataValue() = default;
  DataValue(const DataValue&) = default;
  DataValue& operator=(const DataValue&) = default;
  int32_t reserved = -1;
  Text type;
  int32_t size = 0;
  Text value;
};
using DataValueList = std::vector<DataValue>;

// Decimal number of a model attribute, like wcstol with base 10.
int32_t parseDecimal(const Text& text);
// "1" -> "2"; a text that is not a number gives the empty text.
Text nextIndexText(const Text& text);
Text decimalText(int64_t value);
bool containsText(const Text& text, std::u16string_view word);
bool startsWithText(const Text& text, const Text& prefix);

}  // namespace capsdb
