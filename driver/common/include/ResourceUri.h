// Resource URIs: short texts that name stored values.
//   temp:<path>                          a value in the temporary document
//   local:[<section>/]<name>[?path=<p>]  a local-storage document or a value in it
//   layout:<definition>[/<module>]?path=<p>  a value in a screen definition
#pragma once
#include <memory>
#include <string>
#include <vector>

class LocalStorage;

enum ResourceUriKind : int {
  ResourceUriLocalDocument = 0,
  ResourceUriLocalValue = 1,
  ResourceUriTempValue = 2,
  ResourceUriLayoutValue = 3,
  ResourceUriLayoutModuleValue = 4,
  ResourceUriNone = 6,
};

struct LocalUriParts {
  std::u16string section;
  std::u16string name;
  std::u16string path;
};

class ResourceUriResolver {
 public:
  explicit ResourceUriResolver(std::shared_ptr<LocalStorage> storage = nullptr) : storage_(std::move(storage)) {}

  // The kind; parts and path filled as the kind's table says.
  static int parse(const std::u16string& text, std::vector<std::u16string>& parts, std::u16string& path);
  static bool isResourceUri(const std::u16string& text);
  static LocalUriParts splitLocalUri(const std::u16string& text);
  // Value kind (JsonGetTypeAt codes) of what a local value or temp URI names;
  // 0 for other kinds and without a local storage.
  int getValueType(const std::u16string& text) const;
  const std::shared_ptr<LocalStorage>& storage() const { return storage_; }

 private:
  std::shared_ptr<LocalStorage> storage_;
};
