/*
 * Shares one output-image DLL among the bindings of the process and has it paint settings into a
 * device context. A binding counts itself as a user in load, takes entry points and a painter
 * handle from the DLL there, and gives them back in release; the first user loads the DLL and the
 * last one drops it. For each paint the settings become a linked list that lives just for that
 * call. makeOutputImageBinding calls load and ties release to the end of the shared pointer.
 */
#include "OutputImageBinding.h"

#include <cstring>
#include <new>

#include "CriticalSection.h"
#include "DllFile.h"

namespace {

// The process-wide part, guarded by the module lock.
struct OutputImageLibrary {
  // Counts bindings that went through load, including those whose library could not be loaded.
  int32_t users = 0;
  std::unique_ptr<DllFile> library;
};

OutputImageLibrary& sharedLibrary() {
  static OutputImageLibrary state;
  return state;
}

std::unique_ptr<DllFile> loadLibraryOf(HMODULE module) {
  std::u16string name = GetModuleConfigString(module, u"OutputImage_DllName", u"ui_scope");
  if (name.empty()) return nullptr;
  return DllFile::create(GetModuleFolder(module) + name);
}

// A zero-filled buffer of length + 1 units holding a copy of text; null when
// memory runs out.
char16_t* duplicateWideString(const std::u16string& text) {
  char16_t* copy = new (std::nothrow) char16_t[text.size() + 1]();
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

OutputImageSetting* makeOutputImageSetting(const std::u16string& key, const std::u16string& value) {
  OutputImageSetting* node = new (std::nothrow) OutputImageSetting{nullptr, nullptr, nullptr};
  if (!node) return nullptr;
  node->key = duplicateWideString(key);
  node->value = duplicateWideString(value);
  // Either allocation may have failed alone; the free function copes with a half-filled node
  // because delete[] accepts null.
  if (!node->key || !node->value) {
    freeOutputImageSettings(node);
    return nullptr;
  }
  return node;
}

}  // namespace

OutputImageBinding::OutputImageBinding(CriticalSection* lock, HMODULE module) : lock_(lock), module_(module) {}

void OutputImageBinding::load() {
  if (counted_) return;
  DllFile* library = nullptr;
  {
    CriticalSectionGuard guard(lock_);
    OutputImageLibrary& state = sharedLibrary();
    // Only the first user tries to load, so a DLL that was absent stays absent until the count is
    // back at zero.
    if (state.users == 0 && !state.library) state.library = loadLibraryOf(module_);
    ++state.users;
    counted_ = true;
    library = state.library.get();
  }
  if (!library || !library->handle()) return;
  createObject_ = library->function<TOI_CreateObjectFn>("TOI_CreateObject");
  releaseObject_ = library->function<TOI_ReleaseObjectFn>("TOI_ReleaseObject");
  paintOutputImage_ = library->function<TOI_PaintOutputImageFn>("TOI_PaintOutputImage");
  if (createObject_) handle_ = createObject_();
}

void OutputImageBinding::release() {
  if (!counted_) return;
  CriticalSectionGuard guard(lock_);
  // The handle goes back before the reset below, which may unload the DLL that releaseObject_
  // points into.
  if (releaseObject_) releaseObject_(handle_);
  handle_ = nullptr;
  createObject_ = nullptr;
  releaseObject_ = nullptr;
  paintOutputImage_ = nullptr;
  counted_ = false;
  OutputImageLibrary& state = sharedLibrary();
  if (--state.users == 0) state.library.reset();
}

bool OutputImageBinding::paint(const Settings& settings, const int32_t* documentSize, const int32_t* printSize,
                               HDC dc) const {
  if (!handle_ || settings.empty() || !dc || !paintOutputImage_) return false;
  OutputImageSetting* first = makeOutputImageSettings(settings);
  // Also null when every setting had an empty key or value; the library is not called then.
  if (!first) return false;
  bool painted = paintOutputImage_(handle_, first, documentSize, printSize, dc) != 0;
  freeOutputImageSettings(first);
  return painted;
}

int32_t OutputImageBinding::userCount() { return sharedLibrary().users; }

bool OutputImageBinding::libraryLoaded() { return sharedLibrary().library != nullptr; }

std::shared_ptr<OutputImageBinding> makeOutputImageBinding(CriticalSection* lock, HMODULE module) {
  OutputImageBinding* binding = new (std::nothrow) OutputImageBinding(lock, module);
  if (!binding) return nullptr;
  std::shared_ptr<OutputImageBinding> shared;
  try {
    // Should the counter fail, the deleter runs on the binding at once; it
    // has not counted itself then, so its release changes nothing.
    shared.reset(binding, [](OutputImageBinding* b) {
      b->release();
      delete b;
    });
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Runs once the deleter is in place, so an exception in load still ends in release and delete.
  shared->load();
  return shared;
}

OutputImageSetting* makeOutputImageSettings(const OutputImageBinding::Settings& settings) {
  OutputImageSetting* first = nullptr;
  // tail holds the address of the pointer to fill next, first the head and then the newest node's
  // next, which keeps the order of settings.
  OutputImageSetting** tail = &first;
  for (const auto& [key, value] : settings) {
    if (key.empty() || value.empty()) continue;
    OutputImageSetting* node = makeOutputImageSetting(key, value);
    if (!node) {
      freeOutputImageSettings(first);
      return nullptr;
    }
    *tail = node;
    tail = &node->next;
  }
  return first;
}

void freeOutputImageSettings(OutputImageSetting* first) {
  while (first) {
    OutputImageSetting* next = first->next;
    delete[] first->key;
    delete[] first->value;
    delete first;
    first = next;
  }
}
