// The job's settings during a print job: one layer per settings text (job,
// document, page), each a flat JSON object of setting names and string
// values. A lookup answers from the most specific layer that has the setting:
// the page layer over the document layer over the job layer. A later document
// replaces the earlier one (and its pages), a later page the earlier page.
//
// Replaced layers stay reachable by level and index (getScopedVariable) but
// never slow down the other lookups: the newest layer of every level is kept
// directly, replaced ones sit in an index, and equal settings texts share one
// parsed object, so a long job costs a few bytes per page and no walk over
// its earlier pages.
//
// PrintMode is also the PCL XL writer's view of the settings (XLPrintMode):
// the group records it asks for come from PrintModeRecords. Their answers,
// and getAll's text, are kept until the settings change: a page whose text
// equals the page before it changes nothing (revision() stays), so a long
// job works its records out once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "XLServices.h"

namespace PMS {

class PrintModeLayerData;

class PrintMode : public XLPrintMode {
 public:
  enum Level : int32_t { kJob = 0, kDocument = 1, kPage = 2 };

  PrintMode();
  ~PrintMode() override;
  PrintMode(const PrintMode&) = delete;
  PrintMode& operator=(const PrintMode&) = delete;

  // Adds the layer of a settings text (UTF-8 JSON object): level 0 with
  // index 1 at job start, level 1 with index 1 at each document start,
  // level 2 with the page's index at each page start. False, with nothing
  // changed, for a text that is not a JSON object or a level outside 0..2.
  bool set(int32_t level, int32_t index, const std::string& settingsText);

  // The value of the most specific layer that has the setting.
  virtual bool getVariable(const std::u16string& name, std::u16string& value) const;
  // The value from the one layer of exactly that level and index, replaced
  // layers included; false when there is no such layer or it lacks the name.
  bool getScopedVariable(const std::u16string& name, std::u16string& value, int32_t level, int32_t index) const;
  // All current settings as one compact JSON object text (UTF-8, one line);
  // deeper layers win. "{}" before the first set.
  bool getAll(std::string& text) const override;

  // XLPrintMode: the writer's questions.
  bool getSetting(const std::u16string& name, std::u16string& value) const override;
  // PrintModeRecords::getResolution.
  bool getResolution(uint32_t& x, uint32_t& y) const override;
  // Numeric records by group name, from PrintModeRecords (see there for the
  // entry order): "Device" {colour mode, resolution, gradation, protocol
  // level}, "TextQuality", "ColorMatching" (the six codes), "GrayMode",
  // "BlackOverPrint", "Dither", "ImageQuality", "Poster", "Nup".
  bool getGroup(const std::string& group, std::vector<int32_t>& entries) const override;
  // The Chapter record: its print mode text and chapter index.
  bool getChapter(std::u16string& mode, uint8_t& tray) const override;

  // Grows whenever a set may change what a lookup answers; equal numbers
  // mean equal answers to every question. Starts at 0.
  uint64_t revision() const { return revision_; }

  // How many layers have been set, replaced ones included.
  size_t layerCount() const { return layers_.size(); }
  // How many distinct parsed settings objects the layers share.
  size_t distinctTextCount() const { return texts_.size(); }

 private:
  struct Layer {
    int32_t level = 0;
    int32_t index = 0;
    Layer* newer = nullptr;   // the layer of the same level that replaced this one
    Layer* next = nullptr;    // the first layer of a deeper level
    Layer* newest = nullptr;  // on the first layer of a replacement chain: its last layer
    std::shared_ptr<const PrintModeLayerData> data;
  };

  // What the current settings answered, valid for one revision.
  struct Answers {
    uint64_t revision = 0;
    std::unordered_map<std::string, std::pair<bool, std::vector<int32_t>>> groups;
    bool allKept = false;
    std::string all;
  };

  // The newest layer of each position of the chain, shallowest first.
  void currentChain(std::vector<const Layer*>& chain) const;
  const Layer* findScoped(int32_t level, int32_t index) const;
  // Links a new layer; false when it replaces an equal layer, so that
  // every lookup answers as before.
  bool link(Layer* layer);
  // The kept answers, emptied first when they belong to another revision.
  // The caller holds answersLock_.
  Answers& currentAnswers() const;
  std::string buildAll() const;

  std::deque<Layer> layers_;  // every layer; addresses stay fixed
  Layer* root_ = nullptr;
  // (level, index) -> the layers with that key, in the order they were set.
  std::unordered_map<uint64_t, std::vector<const Layer*>> scoped_;
  // Settings text -> its parsed object, shared by equal texts.
  std::unordered_map<std::string, std::shared_ptr<const PrintModeLayerData>> texts_;
  using TextEntry = std::pair<const std::string, std::shared_ptr<const PrintModeLayerData>>;
  // The entry of the last text set: a page that repeats the page before is
  // known without hashing its text.
  const TextEntry* lastText_ = nullptr;
  uint64_t revision_ = 0;
  mutable std::mutex answersLock_;
  mutable Answers answers_;
};

}  // namespace PMS
