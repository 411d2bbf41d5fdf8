// A playback target over a real drawing job into a memory stream, with a
// plug-in host that writes its events down.
#pragma once

#include <string>
#include <vector>

#include "CgmCommandTarget.h"
#include "CgmJobFixture.h"
#include "PaperSortOutput.h"
#include "PlaybackTestSupport.h"
#include "PrintMode.h"
#include "XLMemoryStream.h"

namespace playtest {

// Gives the tests a complete drawing job in memory and keeps what comes out of it. PlaybackJob
// holds the settings, job record and stream, and make() builds a target over them whose plug-in
// host is a RecordingHost. Events and trace lines gather in the job's vectors, and read() parses
// the stream. The target and its host factory keep pointers into the job, so the job must stay in
// place and outlive them.
class RecordingHost : public PluginHostBase {
 public:
  explicit RecordingHost(std::vector<std::string>* events) : events_(events) {}
  bool beginJob(const CgmHandle& handle, PMS::PrintMode*, const XLStreamRef&, PluginIF*) override {
    // A missing handle gets a text of its own, so that it fails the tests' comparison of events
    // instead of passing unseen.
    events_->push_back(handle ? "begin" : "begin without handle");
    return true;
  }
  bool endJob(PluginIF*) override {
    events_->push_back("end");
    return true;
  }
  bool sendPageEvent5(int32_t page, int32_t height, int32_t width, int32_t x, int32_t y, PluginIF*) override {
    return event("event5", page, height, width, x, y);
  }
  bool sendPageEvent3(int32_t page, int32_t height, int32_t width, int32_t x, int32_t y, PluginIF*) override {
    return event("event3", page, height, width, x, y);
  }
  void setOutputStream(const XLStreamRef&) override { events_->push_back("stream"); }

 private:
  bool event(const char* name, int32_t page, int32_t height, int32_t width, int32_t x, int32_t y) {
    // For example "event3 page 1 6816x4760 @600/600": height by width, then the two resolutions.
    events_->push_back(std::string(name) + " page " + std::to_string(page) + " " + std::to_string(height) + "x" +
                       std::to_string(width) + " @" + std::to_string(x) + "/" + std::to_string(y));
    return true;
  }
  // Not owned: it points to the events of the PlaybackJob, so they can still be read after the
  // host is gone.
  std::vector<std::string>* events_;
};

// The settings, job record and stream of a drawing job; make() gives a
// target of the wanted kind over them.
struct PlaybackJob {
  explicit PlaybackJob(const std::string& extraSettings = "") {
    // The extra settings are pasted in behind the last pair, so they must begin with a comma, or
    // be empty.
    std::string text = R"({ "resolution":"600", "drivername":"Tesnav Driver", "printericonlocaldirpath":"C:\\icons",)"
                       R"( "colorbw":"color", "standardpages_mediatype":"plain")" +
                       extraSettings + " }";
    EXPECT_TRUE(mode.set(0, 1, text)) << text;
    // The addresses of two plain ints stand in for the handles: they are distinct and not null.
    job.handleA = &handles[0];
    job.handleB = &handles[1];
    job.paperDB = &papers;
    job.mediaTypeDB = &media;
    job.jobTickets = &tickets;
  }
  template <typename Target>
  std::unique_ptr<Target> make() {
    auto target = std::make_unique<Target>(&job, &mode, nullptr, stream);
    target->setHostFactory([this] { return std::make_unique<RecordingHost>(&events); });
    target->setTrace(&trace);
    return target;
  }
  pclxl::Stream read() const { return pclxl::read(memory->bytes()); }
  // The trace without the "record" lines of codes other than those given.
  std::vector<std::string> pages() const {
    std::vector<std::string> out;
    // Code 48 is the SetROP that tests use as a page mark, and 20 comes from a font download. The
    // colon belongs to the compared prefix, so longer codes with the same digits do not match.
    for (auto& t : trace)
      if (t == "StartPage" || t == "EndPage" || t.compare(0, 10, "record 48:") == 0 ||
          t.compare(0, 10, "record 20:") == 0)
        out.push_back(t);
    return out;
  }

  PMS::PrintMode mode;
  int handles[2] = {};
  cgmtest::Papers papers;
  cgmtest::MediaTypes media;
  cgmtest::Tickets tickets;
  PrintJobRecord job;
  std::shared_ptr<XLMemoryStream> memory = std::make_shared<XLMemoryStream>();
  // Shares the memory stream with the member above, which must be declared first because it is
  // initialised first.
  XLStreamRef stream = memory;
  std::vector<std::string> events;
  std::vector<std::string> trace;
};

inline std::vector<uint8_t> record(records::InnerWriter w) { return w.bytes(); }

// A filled rectangle: NewPath, RectanglePath, PaintPath.
inline std::vector<uint8_t> box(float left, float top, float right, float bottom) {
  records::InnerWriter r(records::RectanglePath);
  r.f32(left).f32(top).f32(right).f32(bottom).u32(1);
  return concat(
      {record(records::InnerWriter(records::NewPath)), r.bytes(), record(records::InnerWriter(records::PaintPath))});
}

}  // namespace playtest
