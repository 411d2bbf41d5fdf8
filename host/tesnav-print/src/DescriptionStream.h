// A page description read page by page, so that the host's memory does not
// grow with the pages of a long document. It is read twice: open() walks the
// whole file once, parsing and checking every page (and the files it draws
// from) without keeping it, so that a faulty description is refused before
// anything prints, with the messages of the whole reading
// (DescriptionReader.h); next() then reads the pages again one at a time for
// drawing. A document whose outer structure the page-by-page walk does not
// take (comments around the pages, a page list given twice, ...) is read
// whole, as before, and its pages are served from memory. A document printed
// several times over ("repeat") keeps the pages of its first round for the
// others while their text stays small, so that it is not parsed once a round.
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
  // Keeps a page read in the first round while the kept text stays small.
  void keep(const Json::Value& page);

  std::string path_;
  std::ifstream in_;
  std::unique_ptr<JsonSpanReader> reader_;
  Json::Value head_{Json::objectValue};
  uint64_t pagesAt_ = 0;  // where the page list's first element may begin
  size_t count_ = 0, index_ = 0;
  std::string text_;  // the text of the page being read
  Json::Value page_;
  bool whole_ = false;
  Json::Value pages_;  // the pages of a description read whole
  // The first round's pages, for the rounds after it.
  std::vector<Json::Value> kept_;
  size_t keptText_ = 0;
  bool keeping_ = false, keptAll_ = false;
};
