/*
 * Runs one screen from its window's creation to its destruction. WM_INITDIALOG leads to build,
 * which creates the data model and input checker, fills a definition from the layout repository
 * with parameters and takes the root component from it; later messages go to that root, and
 * WM_DESTROY leads to teardown. Child screens are kept in children_, and validation, commit and
 * disabling pass through them. The free functions at the end find a screen from its window handle,
 * which relies on the user data holding a ScreenWindow pointer.
 */
#include "ScreenWindow.h"

#include <algorithm>
#include <new>

#include "Application.h"
#include "ControlIdPool.h"
#include "DataModel.h"
#include "FeatureAccess.h"
#include "ScreenComponent.h"
#include "HelpDB.h"
#include "InputChecker.h"
#include "LayoutRepository.h"
#include "MakeShared.h"
#include "MetaDataIF.h"
#include "PluginIF.h"
#include "ScreenContext.h"
#include "StringUtil.h"
#include "SubDialog.h"
#include "VisualTheme.h"
#include "commctrl.h"

// Most weak references of the context are locked here, but the layout repository is copied as it
// is, so build and openDialog check that it still exists.
ScreenWindow::ScreenWindow(std::u16string name, const GuiContext& context, std::u16string typeName, bool buildsItself)
    : printer_(context.printer),
      metaData_(context.metaData),
      lock_(context.lock),
      driverInfo_(context.driverInfo.lock()),
      name_(std::move(name)),
      featureAccess_(context.featureAccess.lock()),
      localStorage_(context.localStorage.lock()),
      shortcutModel_(context.shortcutModel.lock()),
      layoutRepository_(context.layoutRepository),
      typeName_(std::move(typeName)),
      buildsItself_(buildsItself) {}

ScreenWindow::~ScreenWindow() = default;

ScreenWindow* ScreenWindow::fromWindow(HWND window) {
  // The cast is unchecked: a window passed here must hold a ScreenWindow pointer or zero in its
  // user data.
  return window ? reinterpret_cast<ScreenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

GuiContext ScreenWindow::guiContext() const {
  GuiContext context;
  context.printer = printer_;
  context.metaData = metaData_;
  context.lock = lock_;
  context.driverInfo = driverInfo_;
  context.layoutRepository = layoutRepository_;
  context.featureAccess = featureAccess_;
  context.localStorage = localStorage_;
  context.shortcutModel = shortcutModel_;
  return context;
}

void ScreenWindow::openDialog(const std::u16string& dialogName) {
  try {
    // Pending strings are committed first, so the dialog starts from what the user has typed here.
    commit(true);
    if (layoutRepository_.expired()) return;
    runNamedDialog(dialogName, guiContext(), window_, dataModel_);
  } catch (...) {
  }
}

void ScreenWindow::setChildScreen(std::shared_ptr<ScreenWindow> child) {
  if (!child || std::find(children_.begin(), children_.end(), child) != children_.end()) return;
  // The first child also becomes child_, the one used for help topics and restoreDefaults; a child
  // added twice is kept once.
  if (!child_) child_ = child;
  children_.push_back(std::move(child));
}

void ScreenWindow::setPageFeatureAccess(std::shared_ptr<FeatureAccess> featureAccess) {
  // The first access set stays; later calls have no effect.
  if (!pageFeatureAccess_) pageFeatureAccess_ = std::move(featureAccess);
}

void ScreenWindow::disableAll() {
  try {
    if (root_) {
      root_->setDisabled();
      // The model is suspended together with the controls; this is skipped for a screen that has
      // no root yet.
      if (dataModel_) dataModel_->setSuspended(1);
    }
    for (const auto& child : children_) child->disableAll();
  } catch (...) {
  }
}

void ScreenWindow::enableTheme() {
  themed_ = true;
  // Before the window exists the flag alone is set, and WM_INITDIALOG applies the theme later.
  if (window_) EnableDialogTheme(window_);
}

std::u16string ScreenWindow::getControlName(HWND control) {
  try {
    return root_ ? root_->nameOfWindow(control) : std::u16string();
  } catch (...) {
    return {};
  }
}

std::shared_ptr<ScreenContext> ScreenWindow::createScreenContext() {
  // The context copies the members as they are now, so build must set the window, data model and
  // checker before it asks for parameters.
  auto context = makeShared(new ScreenContext);
  context->window = window_;
  context->printer = printer_;
  context->metaData = metaData_;
  context->lock = lock_;
  context->layoutRepository = layoutRepository_;
  context->dataModel = dataModel_;
  context->inputChecker = checker_;
  context->localStorage = localStorage_;
  context->controlIdPool = controlIds_;
  context->driverInfo = driverInfo_;
  context->featureAccess = featureAccess_;
  context->shortcutModel = shortcutModel_;
  return context;
}

// "screen", "context", then "application" holding a context and the two before it.
std::vector<DefinitionParameter> ScreenWindow::makeParameters() {
  std::vector<DefinitionParameter> parameters;
  // shared_from_this needs the screen to be owned by a shared_ptr already, so parameters cannot be
  // made in a constructor.
  parameters.push_back(makeParameter(u"screen", typeName_, shared_from_this()));
  parameters.push_back(makeParameter(u"context", u"ScreenContext", createScreenContext()));
  auto application = makeShared(new Application(createScreenContext(), parameters));
  parameters.push_back(makeParameter(u"application", u"Application", application));
  parameters.insert(parameters.end(), extraParameters_.begin(), extraParameters_.end());
  return parameters;
}

void ScreenWindow::addDefinitionParameter(DefinitionParameter parameter) {
  extraParameters_.push_back(std::move(parameter));
}

void ScreenWindow::buildWithoutDefinition(const std::vector<DefinitionParameter>&) {}

void ScreenWindow::buildDefinition(std::shared_ptr<DefinitionLoader> definition,
                                   const std::vector<DefinitionParameter>& parameters) {
  definition_ = std::move(definition);
  if (!definition_) return;
  // Parameters have to be set before the builder runs, since the objects are created in build.
  for (const DefinitionParameter& parameter : parameters) definition_->builder()->setParameter(parameter);
  definition_->builder()->build();
  // The root is the built object that bears the screen's own name; if there is none, or it is of
  // another type, root_ stays empty and messages find no component.
  root_ = valueAs<ScreenComponent>(getBuiltObject(definition_, name_));
}

bool ScreenWindow::build(HWND window) {
  try {
    std::shared_ptr<LayoutRepository> repository = layoutRepository_.lock();
    // A screen that is already built, or lacks its repository or control ids, is left as it is,
    // and this still counts as success.
    if (!repository || dataModel_ || root_ || checker_ || !controlIds_) return true;
    dataModel_ = DataModel::create(metaData_, driverInfo_, featureAccess_);
    checker_ = InputChecker::create(window, metaData_);
    window_ = window;
    const std::vector<DefinitionParameter> parameters = makeParameters();
    if (buildsItself_)
      buildWithoutDefinition(parameters);
    else
      buildDefinition(repository->getDefinition(name_), parameters);
    // This comes after the definition is built, when child screens created by it can already be in
    // children_.
    if (pageFeatureAccess_) {
      dataModel_->attachFeatureAccess(pageFeatureAccess_);
      for (const auto& child : children_) child->setPageFeatureAccess(pageFeatureAccess_);
    }
    if (HDC dc = GetDC(window)) {
      SetBkMode(dc, TRANSPARENT);
      ReleaseDC(window, dc);
    }
    return true;
  } catch (...) {
    // A half-built screen is cleared, so that a later call passes the check at the top and can
    // start again.
    teardown();
    return false;
  }
}

void ScreenWindow::teardown() {
  try {
    // The builder is finished while the model, root and checker still exist; they are released
    // after it.
    if (definition_ && definition_->builder()) definition_->builder()->finish();
    definition_.reset();
    dataModel_.reset();
    root_.reset();
    checker_.reset();
    // The list is moved to a local first, so a child's teardown cannot change the list being
    // walked.
    const auto children = std::move(children_);
    children_.clear();
    child_.reset();
    for (const auto& child : children) child->teardown();
  } catch (...) {
  }
}

bool ScreenWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Creating or destroying controls sends messages back to this window; while busy_ is set they
  // are left to the default handling and do not reach half-built components.
  if (busy_) return false;
  try {
    switch (message) {
      case WM_DESTROY:
        setBusy(true);
        teardown();
        setBusy(false);
        result = 0;
        return true;
      case WM_PAINT: {
        if (root_) {
          PAINTSTRUCT paint{};
          HDC dc = BeginPaint(window, &paint);
          root_->paint(dc);
          EndPaint(window, &paint);
        }
        result = 0;
        return true;
      }
      case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        HWND item = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
        std::u16string topic = name_;
        std::u16string control = getControlName(item);
        // If the control is not one of this screen's own, the first child is asked, and its name
        // then becomes the topic.
        if (control.empty() && child_) {
          topic = child_->getName();
          control = child_->getControlName(item);
        }
        showHelpTopic(metaData_, topic, control);
        result = 1;
        return true;
      }
      case WM_INITDIALOG:
        if (isThemed()) EnableDialogTheme(window);
        setBusy(true);
        build(window);
        // The result of build is not looked at, so this test covers a build that failed or made no
        // root.
        if (root_ && dataModel_) {
          root_->updateText();
          dataModel_->notifyUpdate();
        }
        setBusy(false);
        result = 1;
        return true;
      default:
        // Derived classes see the message first; the root component gets what they leave.
        if (onOtherMessage(window, message, wParam, lParam, result)) return true;
        return root_ && root_->onCommand(window, message, wParam, lParam, result);
    }
  } catch (...) {
    // An exception may have skipped setBusy(false); without this reset the window would ignore all
    // later messages.
    busy_ = false;
    return false;
  }
}

void ScreenWindow::toggleUpdateLock() {
  // Calls alternate: the first locks drawing and sets the count to 1, the second brings it back to
  // 0 and unlocks. Windows allows one locked window at a time.
  if (updateLock_ == 0) {
    LockWindowUpdate(window_);
    updateLock_ = 1;
  } else if (--updateLock_ == 0) {
    LockWindowUpdate(nullptr);
  }
}

void ScreenWindow::help() {
  try {
    HelpDB* helpDb = metaData_ ? metaData_->getHelpDB() : nullptr;
    if (!helpDb) return;
    const std::u16string topic = child_ ? child_->getName() : std::u16string();
    // The chain stops at the first topic that is shown; the child's name goes before the screen's
    // own, and both are tried with false before true.
    helpDb->showHelp(topic.c_str(), false) || helpDb->showHelp(name_.c_str(), false) ||
        helpDb->showHelp(topic.c_str(), true) || helpDb->showHelp(name_.c_str(), true);
  } catch (...) {
  }
}

void ScreenWindow::restoreDefaults() {
  try {
    if (child_) child_->restoreDefaults();
    if (dataModel_) dataModel_->restoreDefaults();
    if (root_) root_->refreshChildren();
    // Restored values count as an edit, so the sheet is told that it has changed.
    notifySheetChanged(window_);
  } catch (...) {
  }
}

void ScreenWindow::applyNow() {
  try {
    HWND page = findPageWindow(window_);
    if (!page) return;
    HWND sheet = GetParent(page);
    SendMessageW(sheet, PSM_APPLY, 0, 0);
    // The page is marked unchanged after the apply, which lets the sheet disable its Apply button
    // again.
    SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  } catch (...) {
  }
}

void ScreenWindow::refresh() {
  try {
    if (dataModel_) dataModel_->refresh(true, true);
  } catch (...) {
  }
}

void ScreenWindow::commit(bool notify) {
  try {
    // Children commit without notifying, so one notification at most follows, from this screen's
    // model after their strings are in place.
    for (const auto& child : children_) child->commit(false);
    if (dataModel_) dataModel_->commitStrings(notify);
  } catch (...) {
  }
}

bool ScreenWindow::validate(bool showMessages) {
  try {
    for (const auto& child : children_)
      if (!child->validate(showMessages)) return false;
    // The screen's own inputs are checked only when its children are valid, so the user gets the
    // warning of one screen at a time.
    return checker_ ? checker_->check(showMessages) : true;
  } catch (...) {
    return false;
  }
}

bool showHelpTopic(MetaDataIF* metaData, const std::u16string& screenTopic, const std::u16string& controlName) {
  try {
    HelpDB* helpDb = metaData ? metaData->getHelpDB() : nullptr;
    if (!helpDb) return false;
    // For screen "A" and control "B" the topics tried are "A_B" and then "B", first with false and
    // then with true.
    const std::u16string combined = screenTopic + u"_" + controlName;
    return helpDb->showHelp(combined.c_str(), false) || helpDb->showHelp(controlName.c_str(), false) ||
           helpDb->showHelp(combined.c_str(), true) || helpDb->showHelp(controlName.c_str(), true);
  } catch (...) {
    return false;
  }
}

void runNamedDialog(const std::u16string& dialogName, const GuiContext& context, HWND owner,
                    const std::shared_ptr<DataModel>& model) {
  try {
    WideStringList groups;
    // A name such as "plugin::abc" opens the settings of plugin "abc"; other names open a
    // SubDialog.
    if (RegexMatchGroups(dialogName, u"plugin::(.+)", groups) && groups.size() > 1) {
      PluginIF* plugins = context.metaData ? context.metaData->getPluginFolder(0) : nullptr;
      if (!plugins) return;
      const std::u16string& plugin = groups[1];
      plugins->beginSettings(plugin.c_str());
      plugins->showSettingsDialog(plugin.c_str(), owner, context.metaData);
      plugins->endSettings(plugin.c_str());
      // The plugin's dialog may have changed values, so the model is refreshed once it has closed.
      if (model) model->refresh(false, true);
      return;
    }
    auto dialog = makeShared(new SubDialog(dialogName, context, owner));
    dialog->doModal();
  } catch (...) {
  }
}

HWND findPageWindow(HWND window) {
  // The search climbs from sub-screen to parent until it meets a property page. A window without a
  // screen or of another kind ends it with null, and the limit of 64 steps bounds the loop.
  for (int depth = 0; window && depth < 64; ++depth) {
    ScreenWindow* screen = ScreenWindow::fromWindow(window);
    if (!screen) return nullptr;
    const std::u16string kind = screen->getClassName();
    if (kind == u"PropertyPage") return window;
    if (kind != u"SubScreen") return nullptr;
    window = GetParent(window);
  }
  return nullptr;
}

void notifySheetChanged(HWND window) {
  // PSM_CHANGED goes to the sheet, the parent of the page, and enables its Apply button; outside a
  // property page nothing is sent.
  if (HWND page = findPageWindow(window)) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void enableScreenWindow(HWND window, bool lock) {
  ScreenWindow* screen = ScreenWindow::fromWindow(window);
  if (!screen) return;
  if (!lock && screen->typeName() != ScreenType::kSubScreen && screen->root()) screen->root()->repaint();
  screen->toggleUpdateLock();
}
