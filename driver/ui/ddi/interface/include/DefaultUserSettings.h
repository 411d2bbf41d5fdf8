#pragma once
// The per-machine default user settings file "tpcl.ini": one section per
// printer name, whose values become the printer's first authentication and
// user settings, and whose "defaultUCF" names the customization file copied
// into the printer data "UI_Customize".
//
// The file and the customization file are read only from the driver's
// installation folder (where the modules are); "defaultUCF" must be a plain
// file name in that folder. A section is consumed by the printer it names:
// it is removed after being read, and the file is deleted once no section
// is left.
#include <map>
#include <string>

class CapsDBIF;
class CriticalSection;
class PrinterHandle;

class DefaultUserSettings {
 public:
  // installFolder ends with a backslash; moduleBaseName is the module's
  // file name without extension (the default customization file is
  // installFolder + moduleBaseName + ".ucf").
  DefaultUserSettings(const std::u16string& installFolder, const std::u16string& moduleBaseName, CriticalSection* lock,
                      PrinterHandle* printer);
  virtual ~DefaultUserSettings();

  // Reads the printer's section of the settings file (if any) and removes
  // it. True unless memory ran out.
  bool load();
  // Copies the customization file into UI_Customize when the printer has
  // none yet.
  bool storeCustomization();
  // Hands the values read to the database (flag 1) and switches the
  // print-time pop-up on when a pop-up item is on. Nothing for a null db.
  void applyToCapsDB(CapsDBIF* capsDB);

  const std::u16string& customizationPath() const { return m_customizationPath; }
  const std::map<std::u16string, std::u16string>& values() const { return m_values; }
  std::u16string settingsPath() const { return m_installFolder + u"tpcl.ini"; }

 private:
  std::u16string m_installFolder;
  std::u16string m_moduleBaseName;
  CriticalSection* m_lock;
  PrinterHandle* m_printer;
  std::u16string m_customizationPath;
  std::map<std::u16string, std::u16string> m_keys;    // ini key -> item
  std::map<std::u16string, std::u16string> m_values;  // item -> value
};

// True for a plain file name: not empty, no separators, no drive colon, not
// "." or "..".
bool IsPlainFileName(const std::u16string& name);
