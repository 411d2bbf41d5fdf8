// The one interface through which the user interface, the devmode code and
// the print path reach the driver's databases, and the factory behind it.
// Other modules (plug-ins, the pop-up library) call these objects by slot
// position: the order is fixed.
#pragma once
#include <cstdint>

class CapsDBIF;
class DeviceDBIF;
class HelpDB;
class LangDB;
class MediaTypeDB;
class PaperDB;
class PluginIF;

class MetaDataIF {
 public:
  virtual ~MetaDataIF() = default;                      // 0
  virtual CapsDBIF* getCapsDB(int32_t flag) = 0;        // 1
  virtual LangDB* getLangDB(int32_t flag) = 0;          // 2
  virtual PaperDB* getPaperDB() = 0;                    // 3
  virtual DeviceDBIF* getDeviceDB() = 0;                // 4
  virtual HelpDB* getHelpDB() = 0;                      // 5
  virtual MediaTypeDB* getMediaTypeDB() = 0;            // 6
  virtual PluginIF* getPluginFolder(int32_t flag) = 0;  // 7
};

class DatabaseFactoryIF {
 public:
  virtual ~DatabaseFactoryIF() = default;                  // 0
  virtual CapsDBIF* createCapsDB(int32_t flag) = 0;        // 1
  virtual LangDB* createLangDB(int32_t flag) = 0;          // 2
  virtual PaperDB* createPaperDB() = 0;                    // 3
  virtual DeviceDBIF* createDeviceDB() = 0;                // 4
  virtual HelpDB* createHelpDB() = 0;                      // 5
  virtual MediaTypeDB* createMediaTypeDB() = 0;            // 6
  virtual PluginIF* createPluginFolder(int32_t flag) = 0;  // 7
};
