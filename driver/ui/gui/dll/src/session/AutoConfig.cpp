/*
 * Runs the "dialog_bidi" dialog for an existing session and reports through the host's callback.
 * Once the session, the Disable_Auto_Config setting and write access have been checked, it copies
 * the session's objects into a dialog context and hands the dialog and a new data model to a
 * BidiCommunicator. Errors end the call silently.
 */
#include <new>
#include <stdexcept>

#include "BidiCommunicator.h"
#include "Command.h"
#include "DataModel.h"
#include "DriverInfo.h"
#include "GuiContext.h"
#include "GuiSession.h"
#include "MakeShared.h"
#include "SettingsDocument.h"
#include "SubDialog.h"

namespace {

struct CallbackHolder {
  GuiResultCallback callback;
  void* context;
};

std::shared_ptr<CommandBinding> makeBidiBinding(const std::shared_ptr<CallbackHolder>& holder) {
  // The command's target must be the CallbackHolder bound with it, as the cast is unchecked.
  auto command = makeShared(new CallbackCommand([](const AnyRef& target) {
    auto* record = static_cast<CallbackHolder*>(target.get());
    if (record->callback) record->callback(record->context, 1, 0, 0);
  }));
  return bindCommand(command, holder);
}

// A hidden window over the front window, so that the dialog is centred there.
HWND makeOwnerWindow() {
  RECT rect{};
  if (HWND front = GetForegroundWindow()) GetWindowRect(front, &rect);
  return CreateWindowExW(0, u"Static", u"", 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

namespace GuiSession {

void autoConfig(MetaDataIF* metaData, GuiObjects_S* session, GuiResultCallback callback, void* context) {
  HWND owner = nullptr;
  try {
    // All bits set is INVALID_HANDLE_VALUE, so a failed handle is refused like null; the throw
    // ends in the catch below.
    if (!session || reinterpret_cast<uintptr_t>(session) == ~uintptr_t(0))
      throw std::invalid_argument("lpvHandle is invalid.");
    if (!session->driverInfo) return;
    int32_t disabled = 0;
    if (readDriverInt(*session->driverInfo, u"Disable_Auto_Config", disabled, u"ui_scope") && disabled != 0) return;
    if (!session->driverInfo->checkUiWritable()) return;
    // Created after the last early return, so no path skips the DestroyWindow() at the end.
    owner = makeOwnerWindow();
    GuiContext dialogContext;
    dialogContext.metaData = metaData;
    dialogContext.lock = session->lock;
    dialogContext.driverInfo = session->driverInfo;
    dialogContext.layoutRepository = session->layoutRepository;
    dialogContext.featureAccess = session->featureAccess;
    dialogContext.localStorage = session->localStorage;
    dialogContext.shortcutModel = session->shortcutModel;
    auto dialog = makeShared(new SubDialog(u"dialog_bidi", dialogContext, owner));
    auto model = DataModel::create(metaData, session->driverInfo, session->featureAccess);
    auto communicator = BidiCommunicator::create(u"bidi", model, owner, dialog);
    auto holder = makeShared(new CallbackHolder{callback, context});
    if (communicator) {
      communicator->setCommand(1, makeBidiBinding(holder));
      communicator->run();
    }
  } catch (...) {
  }
  // By now the try block's own references to the dialog and communicator are gone, so the owner
  // window goes last.
  if (owner) DestroyWindow(owner);
}

}  // namespace GuiSession
