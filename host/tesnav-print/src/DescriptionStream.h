// A page description read page by page, so that the host's memory does not
// grow with the pages of a long document. open() walks the whole file once,
// noting where each page lies, then parses and checks every page (and the
// files it draws from), the pages of a long document on several workers, so
// that a faulty description is refused before anything prints, with the
// messages of the whole reading (DescriptionReader.h). The first pages it keeps,
// while their text stays small, so that a short document is parsed once and
// its pages serve every round of "repeat"; the pages beyond them are read
// again for drawing, a few runs at a time on workers while the run before
// them prints, so that the memory kept does not grow with a long document
// and the drawing does not wait for the reading. Given the room, the check
// keeps those pages too, in a file (KeptPages.h), and printing reads them
// back from there while the description is unchanged; when it is not (or a
// page was not kept), the page is parsed from the description again, which
// tells a change as it always has.
// A document whose outer structure the page-by-page walk does not take
// (a page list given twice, a key written with an escape, ...) is read whole,
// as before, and its pages are served from memory.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "PageItems.h"
#include "tesnav/FileVersion.h"

class JsonSpanReader;
class KeptPages;
class KeptPictures;

class DescriptionStream {
 public:
  DescriptionStream();
  DescriptionStream(const DescriptionStream&) = delete;
  DescriptionStream& operator=(const DescriptionStream&) = delete;
  ~DescriptionStream();

  // The first reading; false with the message of the fault. `headKnown`
  // is called once, on this thread, as soon as the walk has the document's
  // own members (with them, before the pages are checked), or knows that it
  // cannot tell them (with null: the whole reading does), so that what
  // needs just them can start meanwhile.
  // With `pictures`, the rows the check decodes from the pictures are kept
  // there for their drawings (KeptPictures.h); with `pages`, the pages
  // it parses beyond those held in memory are kept there for printing.
  bool open(const std::string& path, std::string& message,
            const std::function<void(const Json::Value*)>& headKnown = nullptr,
            std::shared_ptr<KeptPictures> pictures = nullptr, std::shared_ptr<KeptPages> pages = nullptr);
  // The pictures decoded by the check; null when none are kept.
  KeptPictures* keptPictures() const { return keptPictures_.get(); }
  // The document without its pages ("name", "settings", "repeat", ...).
  Json::Value& head() { return head_; }
  size_t pageCount() const { return count_; }
  // True when the description had to be read whole and is held in memory.
  bool heldWhole() const { return whole_; }
  // Back to the first page (for each round of "repeat").
  void rewind();
  // The next page, valid until the next call; null with the message when
  // the file no longer holds the description that was checked.
  const PageItems* next(std::string& message);

 private:
  // Where a page's text lies in the file.
  struct Span {
    uint64_t begin, end;
    size_t size() const { return size_t(end - begin); }
  };
  // The walk through the document's outer structure: its own members
  // parsed, where each page lies noted; false when the document must be
  // read whole.
  bool walk();
  // Parses and checks the pages the walk found, keeping the first ones;
  // false at a fault.
  bool checkPages(const std::string& folder);
  // A page of the first reading; false at a fault.
  bool readSpan(JsonSpanReader& r, const Span& span, size_t index, PageItems& page, std::string& why);
  // True while the file is the one the first reading checked, so that the
  // pages kept from it stand for it.
  bool unchanged() const;
  bool readWhole(std::string& message);
  // The end of the run of pages that begins at `first`.
  size_t runEnd(size_t first) const;
  // Lets go the readings ahead and starts them again from `first` on.
  void readAheadFrom(size_t first);
  // Starts readings of the runs that follow until enough are under way.
  void readAhead();

  std::string path_;
  std::ifstream in_;
  std::unique_ptr<JsonSpanReader> reader_;
  Json::Value head_{Json::objectValue};
  size_t count_ = 0, index_ = 0;
  std::vector<Span> spans_;  // the pages of the first reading
  bool whole_ = false;
  std::vector<PageItems> pages_;  // the pages of a description read whole
  // The first pages, kept from the first reading, and where the last ends.
  std::vector<PageItems> kept_;
  std::shared_ptr<KeptPictures> keptPictures_;
  // The pages beyond them kept from the first reading, and the version of
  // the file it read; null when none are kept.
  std::shared_ptr<KeptPages> keptPages_;
  tesnav::FileVersion version_;
  // The pages beyond them, read in runs on workers while the run before
  // them prints: the run in hand, and the runs being read in page order
  // (each up to where the file no longer holds the description checked).
  struct Run {
    size_t first = 0;
    std::vector<PageItems> pages;
    std::string why;
  };
  // A reading of runs, with the file read on its own.
  struct Ahead {
    std::ifstream in;
    std::unique_ptr<JsonSpanReader> reader;
    Run run;
    // Last, so that the worker is waited for before what it fills goes.
    std::future<bool> read;
  };
  Run current_;
  std::vector<std::unique_ptr<Ahead>> aheads_;  // used in turn, from aheadFirst_ on
  size_t aheadFirst_ = 0, aheadCount_ = 0;
  size_t aheadEnd_ = 0;  // the first page no reading under way has
  bool aheadStopped_ = false;  // a run read short: the file changed
};
