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
  pclxl::decodePictures(stream, [&](const pclxl::Picture& p) {
    const size_t i = size_t(q.images++);
    if (!p.problem.empty() && q.problem.empty()) q.problem = "image " + std::to_string(i + 1) + ": " + p.problem;
    if (i >= files.size()) return;
    auto found = sources.find(files[i]);
    if (found == sources.end()) {
      Source s;
      if (!readPhoto(folder + "/" + files[i], s.rgb, s.width, s.height)) return;
      found = sources.emplace(files[i], std::move(s)).first;
    }
    const Source& s = found->second;
    if (p.components != 3 || p.width != size_t(s.width) || p.height != size_t(s.height) || !p.problem.empty()) return;
    for (size_t k = 0; k < s.rgb.size(); ++k) {
      const double d = double(p.pixels[k]) - double(s.rgb[k]);
      squares += d * d;
    }
    samples += s.rgb.size();
    ++q.compared;
  });
  if (samples > 0) q.psnr = squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(samples) / squares);
  return q;
}

}  // namespace printroad
