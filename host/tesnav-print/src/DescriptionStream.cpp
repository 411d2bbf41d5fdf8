#include "DescriptionStream.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "DescriptionReader.h"
#include "JsonSpanReader.h"
#include "KeptPages.h"
#include "KeptPictures.h"
#include "PageItemsReader.h"

namespace {

// Depth of the document's members.
constexpr unsigned kMemberDepth = 1;
// The page text whose pages the first reading keeps for printing at most.
// Kept in their compact form, pages take a little over half their text.
constexpr size_t kKeptTextLimit = 1u << 20;
// The pages beyond them are read for printing in runs of so much text, so
// many runs at once: reading a page takes longer than drawing it.
constexpr size_t kAheadText = 256u << 10;
constexpr size_t kAheadReadings = 3;
// Pages kept from the first reading are read back quicker than they draw:
// one run ahead is enough, and keeps the least of them in memory.
constexpr size_t kKeptAheadReadings = 1;
// The first reading checks pages on one worker for each so much page text,
// on this many at most: more end the check no sooner than the start-up
// beside it ends, and each holds its own buffers.
constexpr uint64_t kTextPerWorker = 128u << 10;
constexpr size_t kWorkerLimit = 6;

}  // namespace

DescriptionStream::DescriptionStream() = default;
DescriptionStream::~DescriptionStream() = default;

bool DescriptionStream::open(const std::string& path, std::string& message,
                             const std::function<void(const Json::Value*)>& headKnown,
                             std::shared_ptr<KeptPictures> pictures, std::shared_ptr<KeptPages> pages) {
  path_ = path;
  keptPictures_ = std::move(pictures);
  // Pages are kept only from a file whose every later change shows in its
  // version.
  keptPages_ = tesnav::fileVersion(path, version_) && tesnav::settledVersion(version_) ? std::move(pages) : nullptr;
  const auto tell = [&headKnown](const Json::Value* head) {
    if (headKnown) headKnown(head);
  };
  in_.open(path, std::ios::binary);
  // A file that cannot be read is told by the whole reading.
  if (!in_) {
    tell(nullptr);
    return readWhole(message);
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  reader_ = std::make_unique<JsonSpanReader>(in_);
  const bool walked = walk();
  tell(walked ? &head_ : nullptr);
  const bool checked = walked && checkPages(folder);
  // The walk's reading is done; pages beyond the kept ones are read ahead
  // of their printing from a reading of their own.
  reader_.reset();
  in_.close();
  if (checked) {
    if (kept_.size() < count_)
      for (size_t i = 0; i < (keptPages_ ? kKeptAheadReadings : kAheadReadings); ++i)
        aheads_.push_back(std::make_unique<Ahead>());
    rewind();
    return true;
  }
  // Any fault, or a shape the walk does not take: the whole reading decides
  // and tells, as it always has.
  head_ = Json::Value(Json::objectValue);
  keptPages_.reset();
  return readWhole(message);
}

bool DescriptionStream::walk() {
  JsonSpanReader& r = *reader_;
  std::string key, why;
  Json::Value value;
  bool pagesSeen = false;
  spans_.clear();
  if (!r.skipSpace() || !r.take('{') || !r.skipSpace()) return false;
  if (!r.take('}')) {
    do {
      if (!r.skipSpace() || !r.plainString(key) || !r.skipSpace() || !r.take(':') || !r.skipSpace()) return false;
      const char *begin = nullptr, *end = nullptr;
      if (key == "pages") {
        // A page list given twice is left to the whole reading, whose last
        // one counts.
        if (pagesSeen || !r.take('[')) return false;
        pagesSeen = true;
        if (!r.skipSpace()) return false;
        if (!r.take(']')) {
          do {
            if (!r.skipSpace()) return false;
            const uint64_t at = r.offset();
            if (!r.skip()) return false;
            spans_.push_back(Span{at, r.offset()});
            if (!r.skipSpace()) return false;
          } while (r.take(','));
          if (!r.take(']')) return false;
        }
      } else {
        if (!r.value(begin, end) || !parseDescriptionValue(begin, end, kMemberDepth, value, why)) return false;
        head_[key] = std::move(value);
      }
      if (!r.skipSpace()) return false;
    } while (r.take(','));
    if (!r.take('}')) return false;
  }
  // Nothing but space follows the document; what does the whole reading
  // tells.
  if (!r.skipSpace() || r.peek() >= 0) return false;
  count_ = spans_.size();
  // A document without pages is refused by the whole reading.
  if (count_ == 0) return false;
  return checkDescription(head_, why);
}

bool DescriptionStream::checkPages(const std::string& folder) {
  // The first pages are kept while their text stays small.
  kept_.clear();
  size_t keptText = 0, keep = 0;
  for (; keep < count_ && keptText + spans_[keep].size() <= kKeptTextLimit; ++keep) keptText += spans_[keep].size();
  // The one page of a description is kept whatever its size: printing
  // holds it anyway, so that keeping it costs no memory, and a page of
  // many items is parsed once rather than twice.
  if (count_ == 1) keep = 1;
  kept_.resize(keep);
  if (keep == count_) keptPages_.reset();
  if (keptPages_) keptPages_->expect(count_);
  // Pages are checked apart from each other, a run of them a worker, one
  // worker for each so much page text. Which fault comes first the whole
  // reading tells.
  const uint64_t text = count_ ? spans_.back().end - spans_.front().begin : 0;
  const size_t workers = std::max<size_t>(
      1, std::min({size_t(text / kTextPerWorker), kWorkerLimit, count_, size_t(std::thread::hardware_concurrency())}));
  std::atomic<bool> faulty{false};
  // The pictures' bodies are checked at the end, several at once, each
  // once however many pages draw it.
  std::vector<PictureDrawings> pictures(workers);
  const auto checkRun = [&](size_t from, size_t to, PictureDrawings& bodies) {
    std::ifstream in(path_, std::ios::binary);
    JsonSpanReader r(in);
    PageItems page;
    std::string why;
    for (size_t i = from; i < to && !faulty; ++i) {
      if (!readSpan(r, spans_[i], i, page, why) || !checkPageFiles(page, i, folder, why, &bodies)) {
        faulty = true;
        return;
      }
      if (i >= keep) {
        if (keptPages_) keptPages_->keep(i, page);
        continue;
      }
      // The pages of a document kept to their size; not a one-page one,
      // whose copy would double what it takes while it is made.
      if (count_ > 1) page.shrink();
      kept_[i] = std::move(page);
    }
  };
  {
    // Waited for on the way out, whatever stops this thread's own run.
    std::vector<std::future<void>> others;
    for (size_t w = 1; w < workers; ++w)
      others.push_back(std::async(std::launch::async, checkRun, count_ * w / workers, count_ * (w + 1) / workers,
                                  std::ref(pictures[w])));
    checkRun(0, count_ / workers, pictures[0]);
    for (auto& other : others) other.get();
  }
  if (faulty) return false;
  for (size_t w = 1; w < workers; ++w)
    for (const auto& [path, drawings] : pictures[w]) pictures[0][path] += drawings;
  std::string why;
  const uint64_t rounds = head_.isMember("repeat") ? head_["repeat"].asUInt() : 1u;
  return checkPictureBodies(pictures[0], why, keptPictures_.get(), rounds);
}

bool DescriptionStream::readSpan(JsonSpanReader& r, const Span& span, size_t index, PageItems& page,
                                 std::string& why) {
  // Read as it comes from the file, the quick way; the text held whole only
  // for the whole reading, where the quick one declines.
  uint64_t at = span.begin;
  const PageText pieces = [&](const char*& begin, const char*& end) {
    if (!r.piece(at, span.end, begin, end)) return false;
    at += uint64_t(end - begin);
    return true;
  };
  if (readPageItems(pieces, page)) return true;
  const char *begin = nullptr, *end = nullptr;
  return r.text(span.begin, span.end, begin, end) && readPageWhole(begin, end, index, page, why);
}

bool DescriptionStream::unchanged() const {
  tesnav::FileVersion now;
  return tesnav::fileVersion(path_, now) && now == version_;
}

bool DescriptionStream::readWhole(std::string& message) {
  Json::Value doc;
  if (!readDescription(path_, doc, message)) return false;
  whole_ = true;
  kept_.clear();
  Json::Value pages(Json::arrayValue);
  doc.removeMember("pages", &pages);
  count_ = pages.size();
  pages_.resize(count_);
  for (Json::ArrayIndex p = 0; p < pages.size(); ++p) {
    pageItemsOf(pages[p], pages_[p]);
    pages[p] = Json::Value();
  }
  head_ = std::move(doc);
  index_ = 0;
  return true;
}

void DescriptionStream::rewind() {
  index_ = 0;
  // No run of pages in hand; the first beyond the kept ones is read while
  // the kept ones print.
  current_.first = count_;
  if (!aheads_.empty()) readAheadFrom(kept_.size());
}

size_t DescriptionStream::runEnd(size_t first) const {
  // A run of pages up to so much text, one at least.
  size_t text = 0, end = first;
  for (; end < count_ && (end == first || text + spans_[end].size() <= kAheadText); ++end) text += spans_[end].size();
  return end;
}

void DescriptionStream::readAheadFrom(size_t first) {
  // Readings no longer wanted are let go.
  for (const auto& a : aheads_)
    if (a->read.valid()) a->read.wait();
  aheadFirst_ = aheadCount_ = 0;
  aheadEnd_ = first;
  aheadStopped_ = false;
  readAhead();
}

void DescriptionStream::readAhead() {
  while (!aheadStopped_ && aheadCount_ < aheads_.size() && aheadEnd_ < count_) {
    Ahead& a = *aheads_[(aheadFirst_ + aheadCount_) % aheads_.size()];
    if (!a.reader) {
      a.in.open(path_, std::ios::binary);
      a.reader = std::make_unique<JsonSpanReader>(a.in);
    }
    const size_t first = aheadEnd_, end = runEnd(first);
    a.run.first = first;
    a.read = std::async(std::launch::async, [this, &a, first, end] {
      // Kept pages stand for the file's while it is unchanged; a changed
      // file is read again, where the reading tells the change.
      const bool kept = keptPages_ && unchanged();
      // The pages' room is the run's before.
      size_t read = 0;
      for (size_t i = first; i < end; ++i, ++read) {
        if (a.run.pages.size() <= read) a.run.pages.emplace_back();
        PageItems& page = a.run.pages[read];
        if (kept && keptPages_->read(i, page)) continue;
        if (!readSpan(*a.reader, spans_[i], i, page, a.run.why)) break;
      }
      a.run.pages.resize(read);
      return read == end - first;
    });
    aheadEnd_ = end;
    ++aheadCount_;
  }
}

const PageItems* DescriptionStream::next(std::string& message) {
  if (index_ >= count_) {
    message = "the page description " + path_ + " has no more pages";
    return nullptr;
  }
  if (whole_) return &pages_[index_++];
  if (index_ < kept_.size()) return &kept_[index_++];
  if (index_ < current_.first || index_ >= current_.first + current_.pages.size()) {
    if (aheadCount_ == 0 || aheads_[aheadFirst_]->run.first != index_) readAheadFrom(index_);
    Ahead& a = *aheads_[aheadFirst_];
    const bool whole = a.read.get();
    aheadFirst_ = (aheadFirst_ + 1) % aheads_.size();
    --aheadCount_;
    std::swap(current_, a.run);
    // The runs that follow are read while this one prints; none after a run
    // the file no longer holds.
    aheadStopped_ = aheadStopped_ || !whole;
    readAhead();
  }
  // The same page as at the first reading, or the file changed between.
  if (index_ >= current_.first + current_.pages.size()) {
    message = "the page description " + path_ + " changed while it was printed";
    return nullptr;
  }
  return &current_.pages[index_++ - current_.first];
}
