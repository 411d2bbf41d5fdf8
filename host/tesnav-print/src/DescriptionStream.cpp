#include "DescriptionStream.h"

#include "DescriptionReader.h"
#include "JsonSpanReader.h"

namespace {

// Depth of the document's members and of its pages.
constexpr unsigned kMemberDepth = 1, kPageDepth = 2;
// The page text whose pages the first reading keeps for printing at most.
constexpr size_t kKeptTextLimit = 512u << 10;

}  // namespace

DescriptionStream::DescriptionStream() = default;
DescriptionStream::~DescriptionStream() = default;

bool DescriptionStream::open(const std::string& path, std::string& message) {
  path_ = path;
  in_.open(path, std::ios::binary);
  // A file that cannot be read is told by the whole reading.
  if (!in_) return readWhole(message);
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  reader_ = std::make_unique<JsonSpanReader>(in_);
  if (walk(folder)) {
    rewind();
    return true;
  }
  // Any fault, or a shape the walk does not take: the whole reading decides
  // and tells, as it always has.
  head_ = Json::Value(Json::objectValue);
  return readWhole(message);
}

bool DescriptionStream::readHead(const std::string& path, Json::Value& head) {
  DescriptionStream stream;
  stream.in_.open(path, std::ios::binary);
  if (!stream.in_) return false;
  stream.reader_ = std::make_unique<JsonSpanReader>(stream.in_);
  if (!stream.walk(".", false)) return false;
  head = std::move(stream.head_);
  return true;
}

bool DescriptionStream::walk(const std::string& folder, bool checked) {
  JsonSpanReader& r = *reader_;
  std::string key, why;
  Json::Value value;
  bool pagesSeen = false;
  count_ = 0;
  kept_.clear();
  keptText_ = 0;
  if (!r.skipSpace() || !r.take('{') || !r.skipSpace()) return false;
  if (!r.take('}')) {
    do {
      if (!r.skipSpace() || !r.plainString(key) || !r.skipSpace() || !r.take(':') || !r.skipSpace()) return false;
      if (key == "pages") {
        // A page list given twice is left to the whole reading, whose last
        // one counts.
        if (pagesSeen || !r.take('[')) return false;
        pagesSeen = true;
        pagesAt_ = r.offset();
        if (!r.skipSpace()) return false;
        if (!r.take(']')) {
          do {
            if (!r.skipSpace() || !(checked ? readCheckedPage(value, folder) : skipPage())) return false;
            ++count_;
            if (checked) keep(value, r.offset());
            if (!r.skipSpace()) return false;
          } while (r.take(','));
          if (!r.take(']')) return false;
        }
      } else {
        const char *begin = nullptr, *end = nullptr;
        if (!r.value(begin, end) || !parseDescriptionValue(begin, end, kMemberDepth, value, why)) return false;
        head_[key] = std::move(value);
      }
      if (!r.skipSpace()) return false;
    } while (r.take(','));
    if (!r.take('}')) return false;
  }
  // What follows the document is not read, as by the whole reading.
  return checkDescription(head_, why);
}

bool DescriptionStream::readCheckedPage(Json::Value& page, const std::string& folder) {
  std::string why;
  return readPage(page) && checkPage(page, count_, why) && checkPageFiles(page, count_, folder, why);
}

bool DescriptionStream::skipPage() {
  const char *begin = nullptr, *end = nullptr;
  return reader_->value(begin, end);
}

bool DescriptionStream::readPage(Json::Value& page) {
  std::string why;
  const char *begin = nullptr, *end = nullptr;
  if (!reader_->value(begin, end)) return false;
  textSize_ = size_t(end - begin);
  return parseDescriptionValue(begin, end, kPageDepth, page, why);
}

bool DescriptionStream::readWhole(std::string& message) {
  Json::Value doc;
  if (!readDescription(path_, doc, message)) return false;
  whole_ = true;
  kept_.clear();
  in_.close();
  reader_.reset();
  pages_ = Json::Value(Json::arrayValue);
  doc.removeMember("pages", &pages_);
  count_ = pages_.size();
  head_ = std::move(doc);
  index_ = 0;
  return true;
}

void DescriptionStream::keep(Json::Value& page, uint64_t end) {
  // Only the first pages, so that the pages read again follow each other.
  if (kept_.size() + 1 != count_ || keptText_ + textSize_ > kKeptTextLimit) return;
  keptText_ += textSize_;
  kept_.push_back(std::move(page));
  keptEnd_ = end;
}

void DescriptionStream::rewind() {
  index_ = 0;
  // On from the first page not kept.
  if (reader_ && kept_.size() < count_) reader_->seek(kept_.empty() ? pagesAt_ : keptEnd_);
}

const Json::Value* DescriptionStream::next(std::string& message) {
  if (index_ >= count_) {
    message = "the page description " + path_ + " has no more pages";
    return nullptr;
  }
  if (whole_) return &pages_[Json::ArrayIndex(index_++)];
  if (index_ < kept_.size()) return &kept_[index_++];
  std::string why;
  JsonSpanReader& r = *reader_;
  // The same page as at the first reading, or the file changed between.
  const bool read = (index_ == 0 || (r.skipSpace() && r.take(','))) && r.skipSpace() && readPage(page_) &&
                    checkPage(page_, index_, why);
  if (!read) {
    message = "the page description " + path_ + " changed while it was printed";
    return nullptr;
  }
  ++index_;
  return &page_;
}
