// A graphics core connector over a recording job core, with device
// settings of its own: what the drawing side sends reads back as records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingRecords.h"
#include "GraphicsCoreConnector.h"
#include "PublicDevmodeSetting.h"
#include "RecordingJobCore.h"
#include "Rendering.h"

class FakeSetting : public PublicDevmodeSetting {
 public:
  FakeSetting() : PublicDevmodeSetting(nullptr, {}, nullptr) {}
  bool eventText(int event, DWORD page, std::string& out) override {
    if (refuseEvent == event) return false;
    out = "{ \"event\":\"" + std::to_string(event) + "\", \"page\":\"" + std::to_string(page) + "\" }";
    return true;
  }
  // The connector hands the databases on unread: any address stands for one.
  PaperDB* paperDatabase() override { return haveDatabases ? reinterpret_cast<PaperDB*>(&paper) : nullptr; }
  MediaTypeDB* mediaTypeDatabase() override {
    return haveDatabases ? reinterpret_cast<MediaTypeDB*>(&mediaType) : nullptr;
  }
  PluginIF* pluginFolder() override { return nullptr; }
  std::shared_ptr<Printer> printer() override { return nullptr; }
  bool haveDatabases = true;
  char paper = 0, mediaType = 0;
  int refuseEvent = -1;
};

struct Job {
  using OuterRecord = records::OuterRecord;
  using InnerRecord = records::InnerRecord;
  FakeSetting setting;
  RecordingJobCore* core = nullptr;
  std::shared_ptr<GraphicsCoreConnector> connector;
  Job() {
    connector = createGraphicsCoreConnector(nullptr, nullptr, nullptr, &setting, [this](const JobCoreParams&) {
      auto c = std::make_unique<RecordingJobCore>();
      c->created = true;
      core = c.get();
      return std::unique_ptr<JobCoreIF>(std::move(c));
    });
  }
  std::vector<OuterRecord> outer() const {
    std::vector<OuterRecord> out;
    EXPECT_TRUE(records::readOuter(core->stream.data(), core->stream.size(), out));
    return out;
  }
  // The inner records of every DrawingRecords block, as text.
  std::vector<std::string> drawn() const {
    std::vector<std::string> out;
    for (const auto& o : outer()) {
      if (o.code != records::DrawingRecords) continue;
      std::vector<InnerRecord> in;
      EXPECT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
      for (const auto& r : in) out.push_back(records::describe(r));
    }
    return out;
  }
  std::vector<InnerRecord> inner() const {
    std::vector<InnerRecord> all;
    for (const auto& o : outer()) {
      if (o.code == records::DrawingRecords) {
        EXPECT_TRUE(records::readInner(o.payload.data(), o.payload.size(), all));
      }
    }
    return all;
  }
};

// A page open on a recording job, with a device surface to draw on and the
// rendering attribute of its connector.
struct DevicePage : Job {
  SURFOBJ device{};
  std::shared_ptr<RenderingAttribute> attribute;
  DevicePage() {
    device.dhpdev = reinterpret_cast<DHPDEV>(this);
    device.iType = STYPE_DEVICE;
    device.sizlBitmap = SIZEL{4960, 7016};
    EXPECT_TRUE(connector->beginJob());
    EXPECT_TRUE(connector->beginDocument());
    EXPECT_TRUE(connector->beginPage(1));
    attribute = std::make_shared<RenderingAttribute>(connector);
  }
};
