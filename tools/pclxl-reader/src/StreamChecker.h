// What a PCL XL device keeps while it reads a stream, and the checks that
// need it: open blocks, the graphics-state stack with its colour space and
// font, downloaded fonts and characters, raster patterns, user streams and
// the image or pattern whose rows are arriving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FormatTables.h"
#include "PclxlReader.h"
#include "RasterData.h"

namespace pclxl {

// A number as the messages write it (0x1a).
std::string hex(size_t v);
// The operator's attribute of that identifier; nullptr when it has none.
const Attribute* byId(const Operator& op, uint8_t id);

class Findings {
 public:
  Findings(Stream& out, bool strict) : out_(out), strict_(strict) {}
  void error(size_t at, const std::string& text);
  void warning(size_t at, const std::string& text);
  // How many findings there are so far.
  size_t told() const { return out_.errors.size() + out_.warnings.size(); }

 private:
  Stream& out_;
  bool strict_;
};

class StreamChecker {
 public:
  StreamChecker(Findings& findings, bool wholeJob, int protocolClass);

  // The operator with its embedded data, read where it stands (`op.data`
  // need not hold it).
  void check(const Operator& op, const format::OpRow& row, ByteSpan data);
  // The end of the stream at `end`.
  void finish(size_t end, bool endedWithSession);
  // Only the stream level is open: what follows EndSession is job commands.
  bool atTop() const { return blocks_.size() == 1; }

 private:
  struct Graphics {
    bool spaceKnown = false;
    int components = 1;
    bool hasPalette = false;
    size_t paletteEntries = 0;
    bool fontKnown = false;
    bool fontSet = false;
    std::string font;
  };
  struct Font {
    bool complete = false;
    int scaling = 0;
    std::vector<uint8_t> header;
    std::set<unsigned> chars;
  };
  struct Raster {
    bool open = false;
    bool pattern = false;
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerPixel = 0;
    int components = 1;
    bool indexed = false;
    size_t nextLine = 0;
    std::vector<uint8_t> seed;
    bool seeded = false;
    int patternId = 0;
    int persistence = 0;
  };

  bool placement(const Operator& op, const format::OpRow& row);
  void run(format::Check check, const Operator& op, ByteSpan data);

  void beginPage(const Operator& op);
  void endPage(const Operator& op);
  void colorSpace(const Operator& op);
  void colorSource(const Operator& op);
  void beginRaster(const Operator& op, bool pattern);
  void rasterBlock(const Operator& op, ByteSpan data);
  void endRaster(const Operator& op);
  void beginFontHeader(const Operator& op);
  void endFontHeader(const Operator& op);
  void beginChar(const Operator& op);
  void charData(const Operator& op, ByteSpan data);
  void removeFont(const Operator& op);
  void setFont(const Operator& op);
  void text(const Operator& op);
  void lineDash(const Operator& op);
  void popGS(const Operator& op);

  Graphics& gs() { return stack_.back(); }

  Findings& findings_;
  bool wholeJob_;
  int protocolClass_;
  std::vector<format::Block> blocks_;
  std::vector<Graphics> stack_;
  std::map<std::string, Font> fonts_;
  std::string headerFont_;
  std::string charFont_;
  std::map<int, int> patterns_;  // id -> persistence
  std::set<std::string> userStreams_;
  std::string streamBeingDefined_;
  Raster raster_;
};

}  // namespace pclxl
