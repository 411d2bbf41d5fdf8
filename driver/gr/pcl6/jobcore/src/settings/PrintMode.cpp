#include "PrintMode.h"

#include <unordered_map>

#include <json/json.h>

#include "JsonHelper.h"
#include "PrintModeRecords.h"
#include "StringUtil.h"

namespace PMS {

// One parsed settings text: member name = setting name, member value = its
// text. The values are kept as lookups give them, by name, so that a lookup
// neither searches the parsed text nor converts the value again.
class PrintModeLayerData {
 public:
  explicit PrintModeLayerData(Json::Value object) : object_(std::move(object)) {
    values_.reserve(object_.size());
    for (auto it = object_.begin(); it != object_.end(); ++it) values_.emplace(it.name(), valueText(*it));
  }
  virtual ~PrintModeLayerData() = default;

  bool lookup(const std::u16string& name, std::u16string& value) const { return lookup(WideToUtf8(name), value); }
  bool lookup(const std::string& utf8Name, std::u16string& value) const {
    const auto found = values_.find(utf8Name);
    if (found == values_.end()) {
      return false;
    }
    value = found->second;
    return true;
  }

  void copyAll(Json::Value& target) const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      target[it.name()] = *it;
    }
  }

 private:
  // Strings as they are; null, arrays and objects as nothing; numbers and
  // booleans as their text.
  static std::u16string valueText(const Json::Value& member) {
    if (member.isNull() || member.isArray() || member.isObject()) {
      return std::u16string();
    }
    return Utf8ToWide(member.asString());
  }

  Json::Value object_;
  std::unordered_map<std::string, std::u16string> values_;
};

namespace {

uint64_t scopeKey(int32_t level, int32_t index) { return (uint64_t(uint32_t(level)) << 32) | uint32_t(index); }

}  // namespace

PrintMode::PrintMode() = default;
PrintMode::~PrintMode() = default;

bool PrintMode::set(int32_t level, int32_t index, const std::string& settingsText) {
  try {
    if (level < kJob || level > kPage) {
      return false;
    }
    const TextEntry* entry = lastText_ && lastText_->first == settingsText ? lastText_ : nullptr;
    std::shared_ptr<const PrintModeLayerData> parsed;
    if (!entry) {
      auto known = texts_.find(settingsText);
      if (known != texts_.end()) {
        entry = &*known;
      } else {
        Json::Value object;
        std::string errors;
        if (!JsonParseText(settingsText, object, errors) || !object.isObject()) {
          return false;
        }
        parsed = std::make_shared<const PrintModeLayerData>(std::move(object));
      }
    }
    // Reserve every slot before linking, so a failing allocation leaves
    // the chain as it was.
    std::vector<const Layer*>& scoped = scoped_[scopeKey(level, index)];
    scoped.reserve(scoped.size() + 1);
    if (!entry) {
      entry = &*texts_.emplace(settingsText, std::move(parsed)).first;
    }
    layers_.emplace_back();
    lastText_ = entry;
    Layer* layer = &layers_.back();
    layer->level = level;
    layer->index = index;
    layer->newest = layer;
    layer->data = entry->second;
    scoped.push_back(layer);
    if (link(layer)) {
      ++revision_;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool PrintMode::link(Layer* layer) {
  if (!root_) {
    root_ = layer;
    return true;
  }
  // Each position of the chain is entered at the first layer of its
  // replacement chain, which knows the newest one.
  Layer* head = root_;
  for (;;) {
    Layer* current = head->newest;
    if (current->level == layer->level) {
      current->newer = layer;
      head->newest = layer;
      // The deeper layers go with the one replaced.
      return current->data != layer->data || current->next != nullptr;
    }
    if (!current->next) {
      current->next = layer;
      return true;
    }
    head = current->next;
  }
}

PrintMode::Answers& PrintMode::currentAnswers() const {
  if (answers_.revision != revision_) {
    answers_.groups.clear();
    answers_.allKept = false;
    answers_.all.clear();
    answers_.revision = revision_;
  }
  return answers_;
}

void PrintMode::currentChain(std::vector<const Layer*>& chain) const {
  for (const Layer* head = root_; head; head = head->newest->next) {
    chain.push_back(head->newest);
  }
}

bool PrintMode::getVariable(const std::u16string& name, std::u16string& value) const {
  try {
    // The name in the layers' terms once, the chain walked newest level
    // first without a list of its own (a chain has a layer a level).
    const std::string key = WideToUtf8(name);
    const Layer* chain[kPage + 1];
    size_t n = 0;
    for (const Layer* head = root_; head && n < kPage + 1; head = head->newest->next) chain[n++] = head->newest;
    if (n == kPage + 1 && chain[kPage]->next) {
      std::vector<const Layer*> longer;
      currentChain(longer);
      for (auto it = longer.rbegin(); it != longer.rend(); ++it)
        if ((*it)->data->lookup(key, value)) return true;
      return false;
    }
    while (n > 0)
      if (chain[--n]->data->lookup(key, value)) return true;
  } catch (...) {
  }
  return false;
}

const PrintMode::Layer* PrintMode::findScoped(int32_t level, int32_t index) const {
  auto found = scoped_.find(scopeKey(level, index));
  if (found == scoped_.end() || found->second.empty()) {
    return nullptr;
  }
  if (found->second.size() == 1) {
    return found->second.front();
  }
  // Several layers share the key (an index given twice): the first one met
  // walking from the root, a newer layer before the next one.
  std::vector<const Layer*> stack{root_};
  while (!stack.empty()) {
    const Layer* layer = stack.back();
    stack.pop_back();
    if (layer->level == level && layer->index == index) {
      return layer;
    }
    if (layer->next) {
      stack.push_back(layer->next);
    }
    if (layer->newer) {
      stack.push_back(layer->newer);
    }
  }
  return nullptr;
}

bool PrintMode::getScopedVariable(const std::u16string& name, std::u16string& value, int32_t level,
                                  int32_t index) const {
  try {
    const Layer* layer = findScoped(level, index);
    return layer && layer->data->lookup(name, value);
  } catch (...) {
    return false;
  }
}

bool PrintMode::getAll(std::string& text) const {
  try {
    std::lock_guard<std::mutex> guard(answersLock_);
    Answers& answers = currentAnswers();
    if (!answers.allKept) {
      answers.all = buildAll();
      answers.allKept = true;
    }
    text = answers.all;
    return true;
  } catch (...) {
    return false;
  }
}

std::string PrintMode::buildAll() const {
  Json::Value all(Json::objectValue);
  std::vector<const Layer*> chain;
  currentChain(chain);
  for (const Layer* layer : chain) {
    layer->data->copyAll(all);
  }
  // One compact line; text is written as the layers hold it, so the
  // job commands receive the very bytes of the settings texts.
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, all);
}

bool PrintMode::getSetting(const std::u16string& name, std::u16string& value) const {
  if (getVariable(name, value)) {
    return true;
  }
  value.clear();
  return false;
}

bool PrintMode::getResolution(uint32_t& x, uint32_t& y) const {
  int32_t rx = 0, ry = 0;
  if (!PrintModeRecords().getResolution(this, rx, ry)) {
    return false;
  }
  x = uint32_t(rx);
  y = uint32_t(ry);
  return true;
}

bool PrintMode::getGroup(const std::string& group, std::vector<int32_t>& entries) const {
  try {
    std::lock_guard<std::mutex> guard(answersLock_);
    Answers& answers = currentAnswers();
    auto found = answers.groups.find(group);
    if (found == answers.groups.end()) {
      std::vector<int32_t> numbers;
      const bool known = PrintModeRecords().getNumbers(this, group, numbers);
      found = answers.groups.emplace(group, std::make_pair(known, std::move(numbers))).first;
    }
    if (!found->second.first) {
      return false;
    }
    entries = found->second.second;
    return true;
  } catch (...) {
    return false;
  }
}

bool PrintMode::getChapter(std::u16string& mode, uint8_t& tray) const {
  ChapterRecord record;
  if (!PrintModeRecords().getVariable(this, nullptr, "Chapter", record)) {
    return false;
  }
  mode = record.printMode;
  tray = record.index;
  return true;
}

}  // namespace PMS
