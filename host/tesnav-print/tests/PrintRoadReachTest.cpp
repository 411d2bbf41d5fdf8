// Drawings an application easily hands over that PCL XL cannot carry as
// they stand: lines and shapes far past the paper (beyond the coordinate
// range at 600 and at 1200 dpi) and a text item longer than one Text
// operator carries. The page prints: every item is drawn and the stream is
// whole, as the PCL XL reader checks it.
#include "PrintRoadFixture.h"

namespace {

using printroad::PrintedJob;

std::string reachDocument(const std::string& resolution) {
  Json::Value doc;
  doc["name"] = "Beyond the range";
  doc["settings"]["graphicsmode"] = "vector";
  doc["settings"]["resolution"] = resolution;
  auto points = [](std::initializer_list<std::pair<double, double>> list) {
    Json::Value out(Json::arrayValue);
    for (const auto& p : list) {
      Json::Value point(Json::arrayValue);
      point.append(p.first);
      point.append(p.second);
      out.append(point);
    }
    return out;
  };
  auto rect = [](double l, double t, double r, double b) {
    Json::Value out(Json::arrayValue);
    for (double v : {l, t, r, b}) out.append(v);
    return out;
  };
  Json::Value items(Json::arrayValue);
  Json::Value line;
  line["type"] = "line";
  line["points"] = points({{72, 72}, {5000, 72}});
  items.append(line);
  Json::Value polyline;
  polyline["type"] = "polyline";
  polyline["points"] = points({{-3000, 200}, {300, 200}, {300, 9000}});
  polyline["stroke"]["width"] = 2;
  items.append(polyline);
  Json::Value curve;
  curve["type"] = "bezier";
  curve["points"] = points({{72, 400}, {9000, -4000}, {-6000, 6000}, {400, 400}});
  items.append(curve);
  Json::Value filled;
  filled["type"] = "rectangle";
  filled["rect"] = rect(-5000, 500, 5000, 600);
  filled["fill"]["solid"] = "#FF0000";
  items.append(filled);
  Json::Value ellipse;
  ellipse["type"] = "ellipse";
  ellipse["rect"] = rect(-20000, -20000, 20000, 700);
  ellipse["fill"]["hatch"] = "cross";
  ellipse["stroke"]["width"] = 1;
  items.append(ellipse);
  Json::Value clipped;
  clipped["type"] = "rectangle";
  clipped["rect"] = rect(72, 650, 300, 700);
  clipped["fill"]["solid"] = "#0000FF";
  clipped["clip"]["ellipse"] = rect(-8000, 600, 8000, 720);
  items.append(clipped);
  Json::Value text;
  text["type"] = "text";
  text["x"] = 72;
  text["y"] = 760;
  text["size"] = 4;
  text["text"] = std::string(70000, 'x');
  items.append(text);
  Json::Value far;  // off the paper, beyond the range at 1200 dpi
  far["type"] = "text";
  far["x"] = 5000;
  far["y"] = 100;
  far["text"] = "far away";
  items.append(far);
  doc["pages"][0]["items"] = items;
  const std::string path = tesnav::testing::tempFolder("reach") + "/reach.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

TEST(PrintRoadReach, DrawingsBeyondTheRangeAndLongTextPrint) {
  for (const char* resolution : {"600", "1200"}) {
    SCOPED_TRACE(resolution);
    PrintedJob job = printroad::printDocument(reachDocument(resolution), {});
    ASSERT_EQ(job.status, 0) << job.log;
    EXPECT_EQ(job.log.find("not drawn:"), std::string::npos) << job.log;
    EXPECT_TRUE(job.stream.ok()) << job.stream.errors[0];
    EXPECT_EQ(job.stream.count("BeginSession"), 1u);
    EXPECT_EQ(job.stream.count("EndSession"), 1u);
    ASSERT_EQ(job.pages.size(), 1u);
    const auto& page = job.pages[0];
    EXPECT_GE(page.count("PaintPath"), 6u);
    EXPECT_GE(page.count("Text"), 2u) << "70,000 characters in pieces";
    EXPECT_GE(page.count("SetClipReplace"), 1u);
    size_t characters = 0;
    for (const auto* op : page.operators)
      if (op->name == "Text") characters += op->attr("TextData")->value.numbers.size();
    // The far text is carried at 600 dpi (x = 41,667 dots), left out at 1200.
    EXPECT_EQ(characters, std::string(resolution) == "600" ? 70008u : 70000u);
  }
}

}  // namespace
