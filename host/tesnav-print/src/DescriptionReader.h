// Reading a page description: the JSON text is parsed with a bounded
// nesting depth, then every value the host uses is checked for its type and
// range before anything is printed, and the image and pattern files it names
// are opened and their sizes checked. A fault is told by the path of the
// value in the document ("pages[0].items[2].rect[1]") and what was expected
// there, so that nothing later meets a value of the wrong kind.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "PageItems.h"

class KeptPictures;

// "repeat" prints the page list at most this many times.
constexpr unsigned kRepeatLimit = 100000;
// Arrays and objects nest at most this deep.
constexpr unsigned kNestingLimit = 64;
// Pictures' bodies checked at once at most.
constexpr size_t kMostBodyChecks = 16;
// Coordinates, sizes and widths lie within this many points of zero.
constexpr double kCoordinateLimit = 1000000;

// The document of a description text, strict JSON with nothing but space
// after it (StrictJsonSyntax.h); false with the reason.
bool parseDescription(const std::string& text, Json::Value& doc, std::string& why);
// One value of a description lying `depth` arrays and objects deep in it
// (a page lies 2 deep), with what is left of the nesting limit; nothing but
// space may follow it.
bool parseDescriptionValue(const char* begin, const char* end, unsigned depth, Json::Value& value, std::string& why);
// Types and ranges of the values the host reads; false with the first
// fault ("pages[1].items[0].x: expected a number, found a string").
bool checkDescription(const Json::Value& doc, std::string& why);
// A document prints at least one page: false for a page list that is
// missing or empty.
bool checkHasPages(const Json::Value& doc, std::string& why);
// The same for the page at an index of the page list.
bool checkPage(const Json::Value& page, size_t index, std::string& why);
// The text of the element at an index of the page list, read as parseDescriptionValue
// and checkPage read it, into the page's compact form; false with the fault.
// The quick reading first (readPageItems), the whole way where it declines.
bool readPage(const char* begin, const char* end, size_t index, PageItems& page, std::string& why);
// The whole way alone: the tree, its checks, then the compact form.
bool readPageWhole(const char* begin, const char* end, size_t index, PageItems& page, std::string& why);
// The image and pattern files of the description, relative to its folder:
// each must be a PNG file whose picture fits the memory budget.
bool checkDescriptionFiles(const Json::Value& doc, const std::string& folder, std::string& why);
// The pictures of a description by their paths, each with the times the
// pages draw it as an image.
using PictureDrawings = std::map<std::string, uint64_t>;
// The same for the page at an index of the page list. With `bodies`, the
// pictures' bodies are left for checkPictureBodies: their paths are added,
// and their drawings counted.
bool checkPageFiles(const PageItems& page, size_t index, const std::string& folder, std::string& why,
                    PictureDrawings* bodies = nullptr);
// The bodies of the pictures at these paths (PngImage::checkBody), several
// checked at once; false at a broken one, with its reason. With `kept`, the
// rows each check decodes are kept there for the picture's drawings, times
// `rounds` (the description's "repeat").
bool checkPictureBodies(const PictureDrawings& pictures, std::string& why, KeptPictures* kept = nullptr,
                        uint64_t rounds = 1);
// The whole reading of a description file, its message naming the file.
bool readDescription(const std::string& path, Json::Value& doc, std::string& message);
