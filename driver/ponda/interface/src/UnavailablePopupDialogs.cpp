// This build carries no print-time dialogs yet: a pop-up that must ask the
// user stops its job.
#include "PopupDialogLayer.h"

std::shared_ptr<PopupDialogLayer> createPopupDialogLayer() { return nullptr; }
