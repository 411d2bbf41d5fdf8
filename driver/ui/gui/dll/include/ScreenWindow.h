// The common base of every window whose content comes from a screen
// definition (property pages, sub-screens, sub-dialogs): it builds the
// content when its window is initialised, routes messages to the built
// components, and offers what definitions, buttons and coordinators call on
// a screen (help, restore defaults, apply, dialogs, validation, drawing lock).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DefinitionBuilder.h"
#include "GuiContext.h"
#include "windows.h"

class ControlIdPool;
class DataModel;
class DefinitionLoader;
class FeatureAccess;
class ScreenComponent;
class InputChecker;
class ScreenContext;

namespace ScreenType {
inline const std::u16string kPropertyPage = u"Screen::PropertyPage";
inline const std::u16string kSubScreen = u"Screen::SubScreen";
inline const std::u16string kDialog = u"Screen::Dialog";
inline const std::u16string kPropertySheet = u"Screen::PropertySheet";
inline const std::u16string kAnyScreen = u"Screen::.*";
}  // namespace ScreenType

class ScreenWindow : public std::enable_shared_from_this<ScreenWindow> {
 public:
  // buildsItself: the content comes from buildWithoutDefinition, not from
  // the definition the layout repository holds under the screen's name.
  ScreenWindow(std::u16string name, const GuiContext& context, std::u16string typeName, bool buildsItself);
  virtual ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  virtual bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual void openDialog(const std::u16string& dialogName);
  virtual void setChildScreen(std::shared_ptr<ScreenWindow> child);
  virtual void setPageFeatureAccess(std::shared_ptr<FeatureAccess> featureAccess);
  virtual void disableAll();
  virtual void enableTheme();
  virtual bool isThemed() { return themed_; }
  virtual std::u16string getControlName(HWND control);
  virtual std::u16string getName() { return name_; }
  virtual HWND getWindow() { return window_; }
  // False when the build failed (the screen is then torn down).
  virtual bool build(HWND window);
  virtual void teardown();
  virtual void setBusy(bool busy) { busy_ = busy; }
  virtual void toggleUpdateLock();
  virtual std::u16string getClassName() = 0;
  // Builds the content of a screen that builds itself (for instance from a
  // definition it writes, with buildDefinition). This one builds nothing.
  virtual void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters);
  virtual bool onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  virtual std::shared_ptr<ScreenContext> createScreenContext();
  virtual bool pressOk() = 0;
  virtual void pressCancel() = 0;
  virtual void help();
  virtual void restoreDefaults();
  virtual void applyNow();
  virtual void refresh();
  virtual void commit(bool notify);
  virtual bool validate(bool showMessages);
  // A parameter that every build of the screen's definition gets besides the
  // screen's own ("screen", "context", "application").
  virtual void addDefinitionParameter(DefinitionParameter parameter);

  const std::u16string& typeName() const { return typeName_; }
  const std::shared_ptr<DataModel>& dataModel() const { return dataModel_; }
  const std::shared_ptr<InputChecker>& inputChecker() const { return checker_; }
  const std::shared_ptr<ScreenComponent>& root() const { return root_; }
  // The first child screen: the one help and restoring defaults turn to.
  const std::shared_ptr<ScreenWindow>& childScreen() const { return child_; }
  // Every child screen given, in order; each is committed, validated and torn down.
  const std::vector<std::shared_ptr<ScreenWindow>>& childScreens() const { return children_; }
  const std::shared_ptr<FeatureAccess>& pageFeatureAccess() const { return pageFeatureAccess_; }
  const std::shared_ptr<LocalStorage>& localStorage() const { return localStorage_; }
  MetaDataIF* metaData() const { return metaData_; }
  // The context the screen was made from, for the dialogs it opens.
  GuiContext guiContext() const;

  // The screen object a window carries in its user data; null when none.
  static ScreenWindow* fromWindow(HWND window);

 protected:
  void forgetWindow() { window_ = nullptr; }
  void setName(std::u16string name) { name_ = std::move(name); }
  // What a screen that writes its own definition built: torn down with the screen.
  void adoptContent(std::shared_ptr<DefinitionLoader> definition, std::shared_ptr<ScreenComponent> root) {
    definition_ = std::move(definition);
    root_ = std::move(root);
  }
  std::shared_ptr<LayoutRepository> layoutRepository() const { return layoutRepository_.lock(); }
  bool isBusy() const { return busy_; }
  void setControlIdPool(std::shared_ptr<ControlIdPool> pool) { controlIds_ = std::move(pool); }
  const std::shared_ptr<ControlIdPool>& controlIdPool() const { return controlIds_; }
  const std::shared_ptr<DriverInfo>& driverInfo() const { return driverInfo_; }
  const std::shared_ptr<FeatureAccess>& sessionFeatureAccess() const { return featureAccess_; }
  // Hands the definition the parameters, builds it and keeps it with its
  // object of the screen's name as the content's root.
  void buildDefinition(std::shared_ptr<DefinitionLoader> definition,
                       const std::vector<DefinitionParameter>& parameters);

 private:
  std::vector<DefinitionParameter> makeParameters();

  PrinterHandle* printer_;
  MetaDataIF* metaData_;
  CriticalSection* lock_;
  std::shared_ptr<DriverInfo> driverInfo_;
  HWND window_ = nullptr;
  std::u16string name_;
  std::shared_ptr<InputChecker> checker_;
  std::shared_ptr<DataModel> dataModel_;
  std::shared_ptr<FeatureAccess> featureAccess_;
  std::shared_ptr<FeatureAccess> pageFeatureAccess_;
  std::shared_ptr<LocalStorage> localStorage_;
  std::shared_ptr<ShortcutModel> shortcutModel_;
  std::shared_ptr<ScreenComponent> root_;
  std::shared_ptr<ControlIdPool> controlIds_;
  std::shared_ptr<ScreenWindow> child_;
  std::vector<std::shared_ptr<ScreenWindow>> children_;
  std::weak_ptr<LayoutRepository> layoutRepository_;
  // The definition of the current content: this screen's own, built from the
  // repository's cached document.
  std::shared_ptr<DefinitionLoader> definition_;
  std::u16string typeName_;
  bool busy_ = false;
  bool themed_ = false;
  bool buildsItself_;
  std::vector<DefinitionParameter> extraParameters_;
  uint16_t updateLock_ = 0;
};

// The help topic shown through the metadata interface's help database.
bool showHelpTopic(MetaDataIF* metaData, const std::u16string& screenTopic, const std::u16string& controlName);
// "plugin::<name>" runs the plug-in's settings dialog; any other name a modal sub-dialog.
void runNamedDialog(const std::u16string& dialogName, const GuiContext& context, HWND owner,
                    const std::shared_ptr<DataModel>& model);
// The property-page window the screen of that window belongs to; null when none.
HWND findPageWindow(HWND window);
void notifySheetChanged(HWND window);
void enableScreenWindow(HWND window, bool lock);
