// Test doubles of the playback and layout tests: settings from a table, a
// drawing-command target that writes down every call, and record builders.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DrawCommand.h"
#include "DrawingRecords.h"
#include "LayoutSettings.h"
#include "LogicalPage.h"

namespace playtest {

class TableSettings : public LayoutSettings {
 public:
  std::map<std::u16string, std::u16string> values;
  bool nupOk = true;
  // As the record reads with a "layout" setting: fit the cells.
  NupRecord nupRecord = [] {
    NupRecord r;
    r.pagesPerSheet = 4;
    r.layoutKind = 113;
    r.zoomX = r.zoomY = 0;
    return r;
  }();
  bool bindingOk = true;
  BookBindingRecord binding;

  bool value(const std::u16string& name, std::u16string& out) const override {
    auto it = values.find(name);
    if (it == values.end()) return false;
    out = it->second;
    return true;
  }
  bool nup(NupRecord& out) const override {
    out = nupRecord;
    return nupOk;
  }
  bool bookBinding(BookBindingRecord& out) const override {
    out = binding;
    return bindingOk;
  }
};

inline std::string num(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Writes every call down as one line; DrawFunction lines name the records
// ("ROP 7" for SetROP, which the tests use as page marks; others by code).
class RecordingTarget : public DrawCommand {
 public:
  std::vector<std::string> calls;
  std::vector<CLogicalPage> sheets;  // of every StartPage
  bool failStartPage = false;
  bool failNextReset = false;  // the next ResetPage fails, later ones succeed

  bool EndJob() override { return log("EndJob"); }
  bool StartPage(const CLogicalPage& sheet) override {
    sheets.push_back(sheet);
    return log("StartPage " + std::to_string(sheet.pageNumber)) && !failStartPage;
  }
  bool EndPage() override { return log("EndPage"); }
  bool ResetPage() override {
    const bool fail = failNextReset;
    failNextReset = false;
    return log("Reset") && !fail;
  }
  bool SetDefaultClipPath() override { return log("Clip"); }
  bool SetPageOffset(float x, float y) override { return log("Offset " + num(x) + "," + num(y)); }
  bool SetPageScale(float x, float y) override { return log("Scale " + num(x) + "," + num(y)); }
  bool SetPageRotate(int32_t d) override { return log("Rotate " + std::to_string(d)); }
  bool SetCoordinateSystem(int32_t u, int32_t x, int32_t y) override {
    return log("Coord " + std::to_string(u) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  bool DrawFunction(const uint8_t* records, uint32_t size) override {
    std::vector<records::InnerRecord> list;
    bool ok = records::readInner(records, size, list);
    for (auto& r : list) {
      if (r.code == records::SetROP) {
        records::FieldReader f(r.fields);
        log("ROP " + std::to_string(f.u32()));
      } else {
        log("Record " + std::to_string(r.code));
      }
    }
    return ok;
  }
  bool notifyEndPage(int32_t kind, const CLogicalPage& page) override {
    return log("Notify " + std::to_string(kind) + (page.blank ? " blank" : ""));
  }
  bool SetOutputStream(const XLStreamRef&, PluginIF*) override { return true; }
  bool IsRasterMode() override { return false; }

  // Calls starting with the prefix, in order.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
  size_t count(const std::string& prefix) const { return only(prefix).size(); }

 private:
  bool log(std::string line) {
    calls.push_back(std::move(line));
    return true;
  }
};

// A4 at 600 dpi with 100-dot margins, portrait or landscape.
inline CLogicalPage a4(bool portrait = true, int32_t number = 0) {
  CLogicalPage p;
  p.paperName = u"a4";
  p.leftOffset = 100;
  p.topOffset = 100;
  p.printableWidth = 4760;
  p.printableHeight = 6816;
  p.fullWidth = 4960;
  p.fullHeight = 7016;
  p.paperWidth = 2100;
  p.paperHeight = 2970;
  p.xResolution = 600;
  p.yResolution = 600;
  p.pageNumber = number;
  if (!portrait) p.turn();
  return p;
}

inline std::vector<uint8_t> rop(uint32_t mark) {
  records::InnerWriter w(records::SetROP);
  w.u32(mark);
  return w.bytes();
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace playtest
