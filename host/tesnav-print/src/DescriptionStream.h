// A page description read page by page, so that the host's memory does not
// grow with the pages of a long document. open() walks the whole file once,
// parsing and checking every page (and the files it draws from), so that a
// faulty description is refused before anything prints, with the messages
// of the whole reading (DescriptionReader.h). The first pages it keeps,
// while their text stays small, so that a short document is parsed once and
// its pages serve every round of "repeat"; next() reads the pages beyond
// them again one at a time for drawing, so that the memory kept does not
// grow with a long document.
// A document whose outer structure the page-by-page walk does not take
// (comments around the pages, a page list given twice, ...) is read whole,
// as before, and its pages are served from memory.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class JsonSpanReader;

class DescriptionStream {
 public:
  DescriptionStream();
  DescriptionStream(const DescriptionStream&) = delete;
  DescriptionStream& operator=(const DescriptionStream&) = delete;
  ~DescriptionStream();

  // The first reading; false with the message of the fault.
  bool open(const std::string& path, std::string& message);
  // The document without its pages ("name", "settings", "repeat", ...).
  Json::Value& head() { return head_; }
  size_t pageCount() const { return count_; }
  // True when the description had to be read whole and is held in memory.
  bool heldWhole() const { return whole_; }
  // Back to the first page (for each round of "repeat").
  void rewind();
  // The next page, valid until the next call; null with the message when
  // the file no longer holds the description that was checked.
  const Json::Value* next(std::string& message);

 private:
  // The page-by-page walk; false when the document must be read whole.
  bool walk(const std::string& folder);
  // The next element of the page list, parsed; false at a fault.
  bool readPage(Json::Value& page);
  bool readWhole(std::string& message);
  // Keeps a page of the first reading, which ends at `end`, while the kept
  // pages are the first ones and their text stays small.
  void keep(Json::Value& page, uint64_t end);

  std::string path_;
  std::ifstream in_;
  std::unique_ptr<JsonSpanReader> reader_;
  Json::Value head_{Json::objectValue};
  uint64_t pagesAt_ = 0;  // where the page list's first element may begin
  size_t count_ = 0, index_ = 0;
  size_t textSize_ = 0;  // the size of the page last read
  Json::Value page_;
  bool whole_ = false;
  Json::Value pages_;  // the pages of a description read whole
  // The first pages, kept from the first reading, and where the last ends.
  std::vector<Json::Value> kept_;
  size_t keptText_ = 0;
  uint64_t keptEnd_ = 0;
};
