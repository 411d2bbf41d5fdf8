// A small model package for the fuzz targets of the capabilities database:
// one model "F" with a pick-one item and its constraint, an installable
// option, a custom media type, a range, a string limit and an attribute,
// packed at first use beside a module path of its own; and printer data in
// memory.
#pragma once

#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "ItemTable.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace capsdb_fuzz {

using namespace capsdb;

inline const char kModel[] =
    "<psd version=\"1.0\"><model id=\"F\">"
    "<item name=\"duplex\" type=\"pickone\" default=\"off\"><pickone name=\"off\"/><pickone name=\"on\">"
    "<constraint><condition expression=\"unit == none\"/></constraint></pickone></item>"
    "<item name=\"unit\" category=\"option\" type=\"pickone\" default=\"none\"><pickone name=\"none\"/>"
    "<pickone name=\"yes\"><option id=\"3\"/><optionattribute name=\"cap\" value=\"9\"/></pickone></item>"
    "<item name=\"tray1_mediatype\" type=\"pickone\" default=\"plain\"><pickone name=\"plain\"/>"
    "<pickone name=\"+custom1\"/></item>"
    "<item name=\"copies\" type=\"range\" default=\"1\"><range min=\"1\" max=\"999\" step=\"1\" "
    "magnification=\"1\"/></item>"
    "<item name=\"code\" type=\"stringlimit\" default=\"\"><string min=\"0\" max=\"8\" chartype=\"numeric\">"
    "<constraint><condition expression=\"duplex == on\"/></constraint></string></item>"
    "<item name=\"ppm\" category=\"attribute\" default=\"30\"/>"
    "</model></psd>";

struct Store {
  std::map<std::u16string, Bytes> values;
  static int32_t read(void* c, const char16_t* n, void* b, uint32_t s, uint32_t* need) {
    auto& v = static_cast<Store*>(c)->values;
    auto it = v.find(n);
    if (it == v.end()) return *need = 0, 0;
    *need = uint32_t(it->second.size());
    if (!b || s < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(b));
    return 1;
  }
  static int32_t write(void* c, const char16_t* n, const void* d, uint32_t s) {
    auto* p = static_cast<const uint8_t*>(d);
    static_cast<Store*>(c)->values[n] = Bytes(p, p + s);
    return 1;
  }
};

inline const std::u16string& modulePath() {
  static std::u16string path = [] {
    setMeasureQuery([] { return std::string("0"); });
    // In the stand-in root, so that no run leaves a folder behind elsewhere.
    const std::string dir = tesnav::rootSubfolder("capsdb-fuzz");
    std::string zip = std::string(dir) + "/tesnavcd.psz";
    zipFile zf = zipOpen(zip.c_str(), APPEND_STATUS_CREATE);
    for (auto& e :
         {std::make_pair("F.xml", std::string(kModel)), std::make_pair("InnerData.psd", std::string("<innerpsd/>"))}) {
      zip_fileinfo info{};
      zipOpenNewFileInZip(zf, e.first, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
      zipWriteInFileInZip(zf, e.second.data(), unsigned(e.second.size()));
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return tesnav::windowsPath(dir + "/tesnavcd.dll");
  }();
  return path;
}

// The model "F" loaded from the package with the given printer data.
inline bool loadSmallModel(Store& store, ItemTable& items) {
  bool customized = false;
  PsdLoader loader(PrinterDataAccessor(CDB_DataAccess_S{&store, &Store::read, &Store::write}));
  loader.setModulePath(modulePath());
  return loader.load(u"F", items, customized, {});
}

}  // namespace capsdb_fuzz
