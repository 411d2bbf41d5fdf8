/*
 * Turns a page description into a PostScript file, sheet by sheet. writePostScript sets up the
 * paper and prolog, flips each sheet so that y runs downwards, and hands a page's items in order
 * to writeItem, which sends paths, text or image data through Output. A write error shows up only
 * when Output is closed at the end. Photographs come from a cache that lives for one call. Each
 * sheet, page and item has its own save or gsave, so clips, colours and scales do not leak into
 * the next.
 */
#include "PostScriptWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "PrintRoadDocuments.h"

namespace printroad {
namespace {

struct Paper {
  double width, height;
};

Paper paperOf(const Json::Value& document) {
  return document["settings"].get("documentsize", "a4").asString() == "letter" ? Paper{612, 792} : Paper{595, 842};
}

bool fourUp(const Json::Value& document) {
  return document["settings"].get("layout", "").asString() == "4pagespersheet";
}

// Owns the file. Numbers are followed by a space and strings are not, so operands can be chained
// and the operator name put right after them.
class Output {
 public:
  explicit Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~Output() {
    if (file_) std::fclose(file_);
  }
  bool open() const { return file_ != nullptr; }
  // Tells whether all writes succeeded: ferror remembers an earlier failed fwrite, and fclose
  // reports a failure while flushing. The pointer is cleared so that the destructor does not close
  // the file a second time.
  bool close() {
    bool ok = file_ && std::ferror(file_) == 0;
    if (file_ && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    return ok;
  }

  Output& operator<<(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), file_);
    return *this;
  }
  Output& operator<<(const char* s) { return *this << std::string(s); }
  // Prints at most three decimals and drops trailing zeros: 12.5 becomes "12.5 " and 100 becomes
  // "100 ", as the erase stops at the point. A tiny negative value such as -0.0001 rounds to minus
  // zero and is written as 0.
  Output& operator<<(double v) {
    char text[32];
    double rounded = std::round(v * 1000) / 1000;
    std::snprintf(text, sizeof text, "%.3f", rounded == 0 ? 0.0 : rounded);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return *this << s << " ";
  }
  Output& operator<<(int v) { return *this << std::to_string(v) << " "; }

  // Binary data as ASCII85 in lines of 75 characters, closed by "~>".
  void ascii85(const std::vector<uint8_t>& data) {
    std::string line;
    auto put = [&](char c) {
      line += c;
      if (line.size() == 75) {
        *this << line << "\n";
        line.clear();
      }
    };
    size_t i = 0;
    for (; i + 4 <= data.size(); i += 4) {
      uint32_t word =
          (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) | data[i + 3];
      if (word == 0) {
        put('z');
        continue;
      }
      char group[5];
      for (int k = 4; k >= 0; --k, word /= 85) group[k] = static_cast<char>('!' + word % 85);
      for (char c : group) put(c);
    }
    // A tail of n bytes is padded with zeros and written as n + 1 characters: the single byte FF
    // becomes "rr". The short form z stands for a whole group only, so one zero byte becomes "!!".
    if (size_t rest = data.size() - i) {
      uint32_t word = 0;
      for (size_t k = 0; k < 4; ++k) word = (word << 8) | (k < rest ? data[i + k] : 0);
      char group[5];
      for (int k = 4; k >= 0; --k, word /= 85) group[k] = static_cast<char>('!' + word % 85);
      for (size_t k = 0; k <= rest; ++k) put(group[k]);
    }
    *this << line << "~>\n";
  }

 private:
  std::FILE* file_;
};

// EL keeps the current matrix on the stack under its operands and puts it back after the arc, so a
// later stroke has an even width although the ellipse is a scaled unit circle. T turns the y axis
// up again, or the glyphs would come out mirrored.
const char* const kProlog =
    "/m /moveto load def /l /lineto load def /c /curveto load def /h /closepath load def\n"
    "/rgb /setrgbcolor load def\n"
    "% cx cy rx ry EL: an ellipse as a closed subpath\n"
    "/EL { matrix currentmatrix 5 1 roll 4 2 roll translate scale 0 0 1 0 360 arc closepath setmatrix } bind def\n"
    "% (text) x y size /Font T: a run at its baseline (the page space points down)\n"
    "/T { findfont exch scalefont setfont gsave translate 1 -1 scale 0 0 moveto show grestore } bind def\n";

// The base-35 face standing for a host face.
std::string fontName(const Json::Value& item) {
  // Faces are matched by substring: "Times New Roman" gives Times, "Courier New" gives Courier,
  // and any other face Helvetica. The Times table is indexed by 2 for bold plus 1 for italic.
  const std::string face = item.get("face", "Arial").asString();
  const bool bold = item.get("bold", false).asBool(), italic = item.get("italic", false).asBool();
  if (face.find("Times") != std::string::npos) {
    static const char* times[] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"};
    return times[(bold ? 2 : 0) + (italic ? 1 : 0)];
  }
  std::string base = face.find("Courier") != std::string::npos ? "Courier" : "Helvetica";
  if (!bold && !italic) return base;
  return base + "-" + (bold ? "Bold" : "") + (italic ? "Oblique" : "");
}

// Parentheses and backslashes have a meaning inside PostScript strings and are escaped. Bytes
// outside printable ASCII become question marks, one for each byte, so a two-byte UTF-8 letter
// gives two.
std::string literal(const std::string& text) {
  std::string out = "(";
  for (unsigned char ch : text) {
    if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
    out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
  }
  return out + ")";
}

// "#C0C0FF" becomes "0.753 0.753 1 rgb". Text of another length, or a value that is not text,
// gives black.
void colour(Output& out, const Json::Value& v) {
  const std::string s = v.isString() ? v.asString() : "#000000";
  unsigned long rgb = s.size() == 7 ? std::strtoul(s.c_str() + 1, nullptr, 16) : 0;
  out << ((rgb >> 16) & 0xFF) / 255.0 << ((rgb >> 8) & 0xFF) / 255.0 << (rgb & 0xFF) / 255.0 << "rgb\n";
}

void rectPath(Output& out, double x0, double y0, double x1, double y1) {
  out << x0 << y0 << "m " << x1 << y0 << "l " << x1 << y1 << "l " << x0 << y1 << "l h\n";
}

void rectPath(Output& out, const Json::Value& r) {
  rectPath(out, r[0].asDouble(), r[1].asDouble(), r[2].asDouble(), r[3].asDouble());
}

void ellipsePath(Output& out, const Json::Value& r) {
  const double x0 = r[0].asDouble(), y0 = r[1].asDouble(), x1 = r[2].asDouble(), y1 = r[3].asDouble();
  out << (x0 + x1) / 2 << (y0 + y1) / 2 << (x1 - x0) / 2 << (y1 - y0) / 2 << "EL\n";
}

// A photograph decoded once and kept compressed for every page that uses it.
struct Photo {
  int width = 0, height = 0;
  std::vector<uint8_t> deflated;
};

// The map keeps its elements in place as it grows, so a pointer from get stays good as long as
// this object lives.
class Images {
 public:
  explicit Images(std::string folder) : folder_(std::move(folder)) {}

  const Photo* get(const std::string& file) {
    auto found = cache_.find(file);
    if (found != cache_.end()) return &found->second;
    std::vector<uint8_t> rgb;
    Photo photo;
    if (!readPhoto(folder_ + "/" + file, rgb, photo.width, photo.height)) return nullptr;
    // compress2 takes the buffer's capacity in size and returns the used length there, hence the
    // second resize.
    uLongf size = compressBound(rgb.size());
    photo.deflated.resize(size);
    if (compress2(photo.deflated.data(), &size, rgb.data(), rgb.size(), 6) != Z_OK) return nullptr;
    photo.deflated.resize(size);
    return &cache_.emplace(file, std::move(photo)).first->second;
  }

 private:
  std::string folder_;
  std::map<std::string, Photo> cache_;
};

// Writes one item between gsave and grestore. On false the pair is left open, so the caller must
// give up the document, as writePostScript does.
bool writeItem(Output& out, const Json::Value& item, Images& images, std::string* error) {
  const std::string type = item["type"].asString();
  out << "gsave\n";
  // Rectangles go into one path, so the clip is their union. The clip operator leaves that path in
  // place, and newpath removes it.
  if (item.isMember("clip")) {
    const Json::Value& clip = item["clip"];
    out << "newpath\n";
    if (clip.isMember("rects"))
      for (const auto& r : clip["rects"]) rectPath(out, r);
    else if (clip.isMember("ellipse"))
      ellipsePath(out, clip["ellipse"]);
    out << "clip newpath\n";
  }
  if (type == "text") {
    colour(out, item["color"]);
    out << literal(item["text"].asString()) << " " << item["x"].asDouble() << item["y"].asDouble()
        << item.get("size", 12.0).asDouble() << "/" << fontName(item) << " T\n";
  } else if (type == "image") {
    const Photo* photo = images.get(item["file"].asString());
    if (!photo) {
      *error = "cannot read the image " + item["file"].asString();
      return false;
    }
    const Json::Value& r = item["rect"];
    // Maps the image's unit square onto the rectangle. The page space already points down, so the
    // image matrix needs no flip for the first row to land on top. The data source is the file
    // itself, so the data must follow the image operator directly.
    out << r[0].asDouble() << r[1].asDouble() << "translate " << r[2].asDouble() - r[0].asDouble()
        << r[3].asDouble() - r[1].asDouble() << "scale /DeviceRGB setcolorspace\n"
        << "<< /ImageType 1 /Width " << photo->width << "/Height " << photo->height
        << "/BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" << photo->width << "0 0 " << photo->height
        << "0 0] /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
    out.ascii85(photo->deflated);
  } else {
    out << "newpath\n";
    if (type == "rectangle") {
      rectPath(out, item["rect"]);
    } else if (type == "ellipse") {
      ellipsePath(out, item["rect"]);
    } else if (type == "line" || type == "polyline" || type == "bezier") {
      const Json::Value& pts = item["points"];
      out << pts[0][0].asDouble() << pts[0][1].asDouble() << "m\n";
      if (type == "bezier") {
        // Each curve starts at the last end point and takes two control points and a new end: 13
        // points make four curves.
        for (Json::ArrayIndex i = 1; i + 2 < pts.size(); i += 3)
          out << pts[i][0].asDouble() << pts[i][1].asDouble() << pts[i + 1][0].asDouble() << pts[i + 1][1].asDouble()
              << pts[i + 2][0].asDouble() << pts[i + 2][1].asDouble() << "c\n";
      } else {
        for (Json::ArrayIndex i = 1; i < pts.size(); ++i) out << pts[i][0].asDouble() << pts[i][1].asDouble() << "l\n";
      }
      if (item.get("closed", false).asBool()) out << "h\n";
    } else {
      *error = "cannot write an item of type \"" + type + "\"";
      return false;
    }
    const Json::Value& fill = item["fill"];
    const Json::Value& stroke = item["stroke"];
    if (fill.isObject()) {
      if (!fill.isMember("solid")) {
        *error = "only solid fills are written";
        return false;
      }
      colour(out, fill["solid"]);
      // Filling uses up the path, so it runs inside gsave when a stroke of the same path is to
      // follow.
      out << (stroke.isObject() ? "gsave " : "") << (item.get("winding", true).asBool() ? "fill" : "eofill")
          << (stroke.isObject() ? " grestore\n" : "\n");
    }
    // An item with neither a fill nor a stroke object is drawn as an outline one point wide in its
    // own colour.
    if (stroke.isObject() || !fill.isObject()) {
      colour(out, stroke.isObject() ? stroke["color"] : item["color"]);
      out << (stroke.isObject() ? stroke.get("width", 1.0).asDouble() : 1.0)
          << "setlinewidth 0 setlinejoin 0 setlinecap 10 setmiterlimit stroke\n";
    }
  }
  out << "grestore\n";
  return true;
}

// Pages printed: the page list, repeated as the description asks.
int printedPages(const Json::Value& document) {
  return static_cast<int>(document["pages"].size()) * std::max(1, document.get("repeat", 1).asInt());
}

}  // namespace

int sheetCount(const Json::Value& document) {
  const int pages = printedPages(document);
  // Five pages take (5 + 3) / 4 = 2 sheets.
  return fourUp(document) ? (pages + 3) / 4 : pages;
}

bool writePostScript(const Json::Value& document, const std::string& imageFolder, const std::string& path,
                     std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  Output out(path);
  if (!out.open()) {
    *error = "cannot write " + path;
    return false;
  }
  const Paper paper = paperOf(document);
  const bool nup = fourUp(document);
  const int sheets = sheetCount(document);
  const Json::Value& pages = document["pages"];
  Images images(imageFolder);

  out << "%!PS-Adobe-3.0\n%%Title: " << document.get("name", "").asString() << "\n%%Pages: " << std::to_string(sheets)
      << "\n%%BoundingBox: 0 0 " << std::to_string(int(paper.width)) << " " << std::to_string(int(paper.height))
      << "\n%%EndComments\n%%BeginProlog\n"
      << kProlog << "%%EndProlog\n%%BeginSetup\n<< /PageSize [" << paper.width << paper.height
      << "] >> setpagedevice\n%%EndSetup\n";
  for (int sheet = 0; sheet < sheets; ++sheet) {
    out << "%%Page: " << std::to_string(sheet + 1) << " " << std::to_string(sheet + 1) << "\nsave\n";
    // The page space: points from the top left, y downwards.
    out << 0 << paper.height << "translate 1 -1 scale\n";
    const int perSheet = nup ? 4 : 1;
    for (int cell = 0; cell < perSheet; ++cell) {
      // The third cell of the second sheet has index 1 * 4 + 2 = 6. Cells past the last page stay
      // empty.
      const int index = sheet * perSheet + cell;
      if (index >= printedPages(document)) break;
      out << "gsave\n";
      // Cell 3 on A4 is moved by 297.5 and 421 points, to the lower right. The clip rectangle is
      // drawn after the scaling, so the full page size covers just this cell.
      if (nup) {
        // Half size, in rows from the top left, each page clipped to its cell.
        out << (cell % 2) * paper.width / 2 << (cell / 2) * paper.height / 2 << "translate 0.5 0.5 scale\n"
            << "newpath\n";
        rectPath(out, 0, 0, paper.width, paper.height);
        out << "clip newpath\n";
      }
      // The index wraps round the page list for a repeat: with three pages printed twice, index 4
      // is the second page.
      for (const auto& item : pages[static_cast<Json::ArrayIndex>(index) % pages.size()]["items"])
        if (!writeItem(out, item, images, error)) return false;
      out << "grestore\n";
    }
    out << "restore\nshowpage\n";
  }
  out << "%%Trailer\n%%EOF\n";
  if (!out.close()) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace printroad
