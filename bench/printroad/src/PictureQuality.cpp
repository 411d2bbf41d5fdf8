/*
 * Decodes a job's images in stream order, pairs them with the photographs a description lists, and
 * turns the summed squared differences into one ratio. The file names are gathered first, in page
 * and item order. A callback then runs for each decoded image: it joins strips and steps to the
 * next photograph when one is complete or passed over.
 */
#include "PictureQuality.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "PclxlPictures.h"
#include "PrintRoadDocuments.h"

namespace printroad {

PictureQuality pictureQuality(const pclxl::Stream& stream, const Json::Value& document, const std::string& folder) {
  PictureQuality q;
  std::vector<std::string> files;
  for (const auto& page : document["pages"])
    for (const auto& item : page["items"])
      if (item["type"].asString() == "image") files.push_back(item["file"].asString());
  q.photographs = static_cast<int>(files.size());
  struct Source {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
  };
  std::map<std::string, Source> sources;
  double squares = 0;
  size_t samples = 0;
  // A photograph may come in strips of whole rows (consecutive images of its
  // width); they are joined until they make its height.
  size_t next = 0;  // the description's image the job's images stand for
  pclxl::Picture joined;
  // Photographs are read on first use and kept by name, so one that several items share is decoded
  // once.
  auto source = [&](size_t i) -> const Source* {
    auto found = sources.find(files[i]);
    if (found == sources.end()) {
      Source s;
      if (!readPhoto(folder + "/" + files[i], s.rgb, s.width, s.height)) return nullptr;
      found = sources.emplace(files[i], std::move(s)).first;
    }
    return &found->second;
  };
  pclxl::decodePictures(stream, [&](const pclxl::Picture& p) {
    ++q.images;
    if (!p.problem.empty() && q.problem.empty()) q.problem = "image " + std::to_string(q.images) + ": " + p.problem;
    if (next >= files.size()) return;
    const Source* s = source(next);
    if (!s) return;
    const bool strip = p.components == 3 && p.width == size_t(s->width) && p.problem.empty() &&
                       (joined.height == 0 || joined.width == p.width) && joined.height + p.height <= size_t(s->height);
    if (!strip) {
      // Not this photograph's rows (scaled, or gray): it is passed over.
      joined = pclxl::Picture();
      ++next;
      return;
    }
    if (joined.height == 0) {
      joined = p;
    } else {
      joined.pixels.insert(joined.pixels.end(), p.pixels.begin(), p.pixels.end());
      joined.height += p.height;
    }
    // Strips of 1000, 1000 and 250 rows reach a height of 2250 with the third, and the comparison
    // runs then.
    if (joined.height < size_t(s->height)) return;
    for (size_t k = 0; k < s->rgb.size(); ++k) {
      const double d = double(joined.pixels[k]) - double(s->rgb[k]);
      squares += d * d;
    }
    samples += s->rgb.size();
    ++q.compared;
    joined = pclxl::Picture();
    ++next;
  });
  // A mean squared error of 25 gives 10 * log10(65025 / 25), about 34.2 dB. Equal pixels would
  // divide by zero, so they score a fixed 99.
  if (samples > 0) q.psnr = squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(samples) / squares);
  return q;
}

}  // namespace printroad
