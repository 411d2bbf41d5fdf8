// How close the images a PCL XL job sends come to the photographs of its
// description: the job's images decoded and compared pixel by pixel with
// the PNG files the description names, as one peak signal-to-noise ratio.
#pragma once

#include <json/json.h>

#include <string>

#include "PclxlReader.h"

namespace printroad {

struct PictureQuality {
  double psnr = -1;     // dB over every compared pixel; -1: none compared
  int compared = 0;     // photographs sent whole at their size (in one image or strips of rows)
  int images = 0;       // images the job sends
  int photographs = 0;  // image items of the description
  std::string problem;  // the first image that would not decode
};

// The images of the stream, in order, against the description's image
// items (files in folder), in page and item order; an image sent in strips
// of rows is joined first.
PictureQuality pictureQuality(const pclxl::Stream& stream, const Json::Value& document, const std::string& folder);

}  // namespace printroad
