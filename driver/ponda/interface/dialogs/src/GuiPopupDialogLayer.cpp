/*
 * Sets up all that one pop-up needs, makes its dialog by the kind name, runs it and hands back the
 * answer in proceed. The storage, repository and feature access are made anew in each call and
 * shared with the dialog through the context.
 */
#include "GuiPopupDialogLayer.h"

#include "FeatureAccess.h"
#include "GuiContext.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "PopupComponentTypes.h"
#include "PopupDialog.h"
#include "windows.h"

namespace {

const char16_t kLayoutSection[] = u"gui/layout";

}  // namespace

void GuiPopupDialogLayer::showPopupDialog(const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind,
                                          bool& proceed) {
  // Set before the early return below: a kind that makes no dialog counts as confirmed.
  proceed = true;
  // Whatever ends the dialog, the queue of the thread is looked at once,
  // removing nothing.
  struct QueuePeek {
    // Declared before the dialog and its context, the object is destroyed after them, on the early
    // return and while an exception unwinds too.
    ~QueuePeek() {
      MSG message{};
      PeekMessageW(&message, nullptr, 0, 0, PM_NOYIELD);
    }
  } peek;
  auto localStorage = std::shared_ptr<LocalStorage>(LocalStorage::create(u"", u"", nullptr));
  auto repository = makeShared(new LayoutRepository(localStorage, kLayoutSection));
  registerPopupComponentTypes(*repository);
  auto featureAccess = makeShared(new FeatureAccess(makeShared(new MetaDataAdapter(metaData))));
  GuiContext context;
  context.metaData = metaData;
  context.layoutRepository = repository;
  context.featureAccess = featureAccess;
  context.localStorage = localStorage;
  std::shared_ptr<PopupDialog> dialog = PopupDialog::create(kindName, context, kind);
  if (!dialog) return;
  dialog->doModal();
  proceed = dialog->getResult();
}

std::shared_ptr<PopupDialogLayer> createPopupDialogLayer() { return makeShared(new GuiPopupDialogLayer); }
