/*
 * Reads single settings through the host's callbacks. A missing access is stored as an empty one,
 * which QueryPluginValue() refuses like an incomplete one.
 */
#include "PluginValueAccess.h"

PluginValueAccessRef CopyPluginValueAccess(const PluginValueAccess* access) {
  auto copy = std::make_shared<PluginValueAccess>();
  *copy = access ? *access : PluginValueAccess{0, nullptr, nullptr};
  return copy;
}

bool QueryPluginValue(const PluginValueAccess* access, const std::u16string& name, std::u16string& out) {
  if (!access || access->context == 0 || !access->getValue || !access->release) return false;
  char16_t* text = access->getValue(reinterpret_cast<void*>(access->context), name.c_str());
  if (!text) return false;
  out = text;
  // The text is the host's, so it is copied before it goes back.
  access->release(text);
  return true;
}
