// The documents the print-road benchmark prints: page descriptions of the
// print host (JSON, points from the top-left of the paper), each made from
// one recipe so that the same pages can be written as PostScript.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

namespace printroad {

enum class Kind { Text, Vector, Images };

struct DocumentSpec {
  Kind kind = Kind::Text;
  int pages = 1;
  bool fourUp = false;  // "layout" "4pagespersheet"
  int repeat = 1;       // the host prints the page list that many times over
  bool raster = false;  // "graphicsmode" "raster": the pages go as raster images
};

// "text", "vector", "images".
const char* kindName(Kind kind);
// Text is printed in black and white, the drawings and images in colour.
bool isColour(Kind kind);
// A short file stem: "text-50", "vector-20-4up", "text-50x10", "vector-2-raster".
std::string documentName(const DocumentSpec& spec);

// The description of a document. Image documents name one PNG file per page
// ("photo-<page>.png", beside the description); writeImages makes them.
Json::Value makeDocument(const DocumentSpec& spec);

// The PNG files an image document names, written into folder unless a file
// of that name is already there. False when one cannot be written.
bool writeImages(const Json::Value& document, const std::string& folder);

// A PNG file as 8-bit RGB rows. False when it cannot be read.
bool readPhoto(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height);

// Pages the host prints: pages times repeat.
int printedPages(const DocumentSpec& spec);

// Image size of the photographs: 5 x 3.75 inches at 600 dpi.
constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2250;

// The photograph of a seed as 8-bit RGB rows (kPhotoWidth x kPhotoHeight,
// no padding): smooth shapes with a little grain, so that it does not
// compress to nothing.
std::vector<uint8_t> photoPixels(int seed);

// The problems of a description the print host would meet: unknown item
// types, missing or malformed fields, colours, settings. Empty when sound.
std::vector<std::string> checkDescription(const Json::Value& document);

// Writes a description as one line of JSON. False on a write error.
bool writeDescription(const Json::Value& document, const std::string& path);

}  // namespace printroad
