#include "SettingStringPool.h"

#include <mutex>
#include <set>

namespace outputimage {
namespace {

struct Pool {
  std::mutex lock;
  std::set<std::u16string> texts;  // ordered by UTF-16 unit, shorter first on a common beginning
};

Pool& thePool() {
  static Pool pool;
  return pool;
}

}  // namespace

Word pool(const std::u16string& text) {
  Pool& p = thePool();
  std::lock_guard<std::mutex> guard(p.lock);
  return &*p.texts.insert(text).first;
}

Word pool(const char16_t* text) { return pool(std::u16string(text ? text : u"")); }

size_t poolSize() {
  Pool& p = thePool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.texts.size();
}

}  // namespace outputimage
