/*
 * Reads a plug-in list from the module's ini file, loads each listed plug-in and passes the
 * driver's calls on to them. ReadPluginSection turns the section into name and path pairs, and
 * build makes a Plugin of each and stores it through add. The order of nodes_ follows the ini
 * lines, and it decides which plug-in a name finds, the order of calls that go to the whole list
 * and the order of unloading. Calls for one plug-in go through findPlugin, while job-wide calls
 * walk nodes_ and pass a null name on.
 */
#include "PluginFolder.h"

#include <algorithm>
#include <cstring>

#include "ModuleConfig.h"
#include "StringUtil.h"

namespace {

constexpr DWORD kSectionBuffer = 5200;

// A plug-in file must stay inside the driver folder.
bool isInsideFolder(const std::u16string& file) {
  // A leading separator or a colon anywhere would make the path absolute or name a drive, so
  // joining it to the folder would not keep it there.
  if (file.empty() || file[0] == u'\\' || file[0] == u'/' || file.find(u':') != std::u16string::npos) return false;
  std::u16string part;
  // Runs one step past the end so that the last part is checked too. Only a whole part equal to
  // ".." is refused: "sub\..\x.dll" fails, while "a..b.dll" passes.
  for (size_t i = 0; i <= file.size(); ++i) {
    if (i == file.size() || file[i] == u'\\' || file[i] == u'/') {
      if (TrimBlanks(part) == u"..") return false;
      part.clear();
    } else {
      part.push_back(file[i]);
    }
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> ReadPluginSection(HMODULE module) {
  std::vector<std::pair<std::u16string, std::u16string>> plugins;
  try {
    if (!module) return plugins;
    const std::u16string ini = GetModuleIniPath(module);
    if (ini.empty()) return plugins;
    const std::u16string folder = GetModuleFolder(module);
    std::vector<WCHAR> buffer(kSectionBuffer, 0);
    DWORD length = GetPrivateProfileSectionW(u"plugin_scope", buffer.data(), kSectionBuffer, ini.c_str());
    // The clamp keeps at least one zero of the pre-filled buffer behind the text, so building a
    // string from any start below length ends inside the buffer.
    length = std::min(length, kSectionBuffer - 1);
    size_t at = 0;
    // The section arrives as zero-terminated lines, one after another, with an empty line closing
    // it. With "a=b" at 0 the next line starts at 4.
    while (at < length && buffer[at]) {
      std::u16string line(buffer.data() + at);
      at += line.size() + 1;
      WideStringList parts = SplitString(line, u"=", true);
      // A line that does not give exactly two parts, or whose file is refused, is skipped alone;
      // the lines after it still count.
      if (parts.size() != 2 || !isInsideFolder(parts[1])) continue;
      plugins.emplace_back(parts[0], folder + parts[1]);
    }
  } catch (...) {
    // An exception gives no plug-ins at all rather than the part of the list read so far.
    plugins.clear();
  }
  return plugins;
}

std::unique_ptr<PluginFolder> PluginFolder::build(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                                  int32_t mode) {
  auto folder = std::make_unique<PluginFolder>();
  // A plug-in that cannot be created is left out, and the rest keep their order. The result is a
  // folder object even when nothing was loaded.
  for (const auto& entry : ReadPluginSection(module)) {
    std::unique_ptr<Plugin> plugin = Plugin::create(entry.first, module, lock, printer, entry.second, mode);
    if (plugin) folder->add(entry.first.c_str(), std::move(plugin));
  }
  return folder;
}

PluginFolder::~PluginFolder() {
  // First to last: plug-ins are unloaded in load order.
  for (Node& node : nodes_) node.plugin.reset();
}

void PluginFolder::add(const WCHAR* name, std::unique_ptr<Plugin> plugin) {
  // Keeps null plug-ins out of nodes_: the loops over the whole list call node.plugin without a
  // check.
  if (!name || !plugin) return;
  nodes_.push_back(Node{name, std::move(plugin)});
}

Plugin* PluginFolder::findPlugin(const WCHAR* name) const {
  if (!name) return nullptr;
  // Names are compared by content and the first match wins. With a name listed twice, the second
  // plug-in is reached only by the calls that walk the whole list.
  for (const Node& node : nodes_)
    if (node.name == name) return node.plugin.get();
  return nullptr;
}

// The caller frees the list with freeNameList. Its strings belong to nodes_, so they must not be
// used after this folder is gone, and a later add may move them.
PluginNameNode* PluginFolder::listPluginNames() {
  PluginNameNode* first = nullptr;
  PluginNameNode** tail = &first;
  for (const Node& node : nodes_) {
    *tail = new PluginNameNode{node.name.c_str(), nullptr};
    tail = &(*tail)->next;
  }
  return first;
}

void PluginFolder::freeNameList(PluginNameNode* list) {
  while (list) {
    PluginNameNode* next = list->next;
    delete list;
    list = next;
  }
}

// Null and unknown names both end as 0 here, and the other by-name calls follow the same pattern.
LONG_PTR PluginFolder::beginSettings(const WCHAR* name) {
  Plugin* p = findPlugin(name);
  return p ? p->beginSettings(name) : 0;
}

LONG_PTR PluginFolder::endSettings(const WCHAR* name) {
  Plugin* p = findPlugin(name);
  return p ? p->endSettings(name) : 0;
}

void PluginFolder::showSettingsDialog(const WCHAR* name, HWND parent, MetaDataIF* metaData) {
  if (Plugin* p = findPlugin(name)) p->showSettingsDialog(name, parent, metaData);
}

LONG_PTR PluginFolder::openPlugin(const WCHAR* name) {
  Plugin* p = findPlugin(name);
  return p ? p->openPlugin(name) : 0;
}

LONG_PTR PluginFolder::closePlugin(const WCHAR* name) {
  Plugin* p = findPlugin(name);
  return p ? p->closePlugin(name) : 0;
}

LONG_PTR PluginFolder::listItems(const WCHAR* name) {
  Plugin* p = findPlugin(name);
  return p ? p->listItems(name) : 0;
}

LONG_PTR PluginFolder::attachDatabase(const WCHAR* name, void* record) {
  Plugin* p = findPlugin(name);
  return p ? p->attachDatabase(name, record) : 0;
}

LONG_PTR PluginFolder::setItemValue(const WCHAR* name, void* item, void* value) {
  Plugin* p = findPlugin(name);
  return p ? p->setItemValue(name, item, value) : 0;
}

LONG_PTR PluginFolder::getItemInfo(const WCHAR* name, void* item) {
  Plugin* p = findPlugin(name);
  return p ? p->getItemInfo(name, item) : 0;
}

LONG_PTR PluginFolder::checkItem(const WCHAR* name, void* item, void* result) {
  Plugin* p = findPlugin(name);
  return p ? p->checkItem(name, item, result) : 0;
}

LONG_PTR PluginFolder::releaseRecord(const WCHAR* name, void* record) {
  Plugin* p = findPlugin(name);
  return p ? p->releaseRecord(name, record) : 0;
}

LONG_PTR PluginFolder::createJobObject(const WCHAR* name, uint32_t type, void* table, void* context) {
  if (name) {
    Plugin* p = findPlugin(name);
    return p ? p->createJobObject(name, type, table, context) : 0;
  }
  // Without a name each plug-in gets the call in load order, and the individual results are
  // dropped.
  for (Node& node : nodes_) node.plugin->createJobObject(nullptr, type, table, context);
  return 0;
}

LONG_PTR PluginFolder::releaseJobObject(const WCHAR* name, void* table, void* context) {
  if (name) {
    Plugin* p = findPlugin(name);
    return p ? p->releaseJobObject(name, table, context) : 0;
  }
  for (Node& node : nodes_) node.plugin->releaseJobObject(nullptr, table, context);
  return 0;
}

void PluginFolder::getJobDataSize(const WCHAR*, uint32_t event, void* table, void* context, uint32_t* size) {
  uint32_t total = 0;
  for (Node& node : nodes_) {
    // Starts at 0 for each plug-in, so one that writes no size adds nothing.
    uint32_t one = 0;
    node.plugin->getJobDataSize(nullptr, event, table, context, &one);
    total += one;
  }
  if (size) *size = total;
}

void PluginFolder::raiseJobEvent(const WCHAR*, uint32_t event, void* table, void* context, uint32_t length,
                                 BYTE* buffer) {
  // Zero length with no buffer is a plain notification that collects no data. Only one of the two
  // missing is ignored below.
  if (length == 0 && !buffer) {
    for (Node& node : nodes_) node.plugin->raiseJobEvent(nullptr, event, table, context, 0, nullptr);
    return;
  }
  if (length == 0 || !buffer) return;
  std::vector<BYTE> collected;
  uint64_t total = 0;
  for (Node& node : nodes_) {
    uint32_t size = 0;
    node.plugin->getJobDataSize(nullptr, event, table, context, &size);
    total += size;
    // Stops before the plug-in whose data would overrun the buffer; it and those after it do not
    // get the event. With length 10 and sizes 3, 4 and 5 the total runs 3, 7, 12, so the first two
    // deliver 7 bytes. The 64-bit total keeps the sum from wrapping before this test.
    if (total > length) break;
    // Never a null buffer here: a plug-in with nothing to give still gets
    // the event with size 0 and an (empty) buffer.
    std::vector<BYTE> scratch(std::max<uint32_t>(size, 1), 0);
    node.plugin->raiseJobEvent(nullptr, event, table, context, size, scratch.data());
    collected.insert(collected.end(), scratch.begin(), scratch.begin() + size);
  }
  // Delivered as text: up to the first zero byte, the rest of the buffer zero.
  size_t copied = 0;
  // Since the text ends at the first zero byte, data that follows a zero from an earlier plug-in
  // is not delivered.
  while (copied < length && copied < collected.size()) {
    buffer[copied] = collected[copied];
    if (collected[copied++] == 0) break;
  }
  std::memset(buffer + copied, 0, length - copied);
}

void PluginFolder::jobCall28(const WCHAR*, void* a, void* b) {
  for (Node& node : nodes_) node.plugin->jobCall28(nullptr, a, b);
}

bool PluginFolder::jobCall29(const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e) {
  Plugin* p = findPlugin(name);
  return p ? p->jobCall29(name, a, b, c, d, e) : false;
}
