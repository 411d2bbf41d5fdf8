/*
 * Picks the dialog class for a kind name from a table and turns the text a dialog writes into its
 * definition. When the screen is to be built, the derived class appends its text and buildFromText
 * passes it to the repository under the dialog's name. The kind is held by reference, so it must
 * outlive the dialog.
 */
#include "PopupDialog.h"

#include <new>

#include "GatedPopupDialog.h"
#include "JobTypeDialog.h"
#include "LayoutRepository.h"
#include "PopupKind.h"
#include "SingleSignOnDialog.h"

namespace {

using Maker = std::shared_ptr<PopupDialog> (*)(const std::u16string&, const GuiContext&, PopupKind&);

// Gives each class the one signature the table needs; the class must be constructible from kind
// name, context and kind.
template <class Dialog>
std::shared_ptr<PopupDialog> make(const std::u16string& kindName, const GuiContext& context, PopupKind& kind) {
  return std::make_shared<Dialog>(kindName, context, kind);
}

// The job type, not the kind name, goes into the dialog, as one kind name stands for all job
// types.
std::shared_ptr<PopupDialog> makeJobTypeDialog(const std::u16string&, const GuiContext& context, PopupKind& kind) {
  std::u16string jobType;
  kind.getValue(u"jobtype", jobType);
  if (jobType.empty()) return nullptr;
  return std::make_shared<JobTypeDialog>(jobType, context, kind);
}

struct DialogRow {
  const char16_t* kindName;
  Maker maker;
};

// The gated kinds on GatedPopupDialog differ only in the name handed on; single sign-on has a
// class of its own for its check on OK.
const DialogRow kDialogs[] = {
    {u"popup_jobtype", &makeJobTypeDialog},
    {u"popup_usercode", &make<GatedPopupDialog>},
    {u"popup_billingcode", &make<GatedPopupDialog>},
    {u"popup_authentications", &make<GatedPopupDialog>},
    {u"popup_singlesignon", &make<SingleSignOnDialog>},
};

}  // namespace

PopupDialog::PopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind)
    : SubDialog(std::move(name), context, nullptr, true), kind_(kind) {}

std::shared_ptr<PopupDialog> PopupDialog::create(const std::u16string& kindName, const GuiContext& context,
                                                 PopupKind& kind) {
  for (const DialogRow& row : kDialogs) {
    // Compared exactly, case included: "POPUP_USERCODE" finds no row.
    if (kindName != row.kindName) continue;
    try {
      return row.maker(kindName, context, kind);
    } catch (const std::bad_alloc&) {
      // This handler must stand before the catch-all, which would otherwise turn the exception
      // into a null dialog.
      throw;
    } catch (...) {
      return nullptr;
    }
  }
  return nullptr;
}

void PopupDialog::buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) {
  std::string text;
  // The details key is empty here; a dialog that chooses among layouts overrides this method, as
  // JobTypeDialog does.
  buildScreenText(text, {});
  buildFromText(text, parameters);
}

void PopupDialog::buildFromText(const std::string& text, const std::vector<DefinitionParameter>& parameters) {
  std::shared_ptr<LayoutRepository> repository = guiContext().getLayoutRepository();
  if (!repository) return;
  repository->forget(getName());
  buildDefinition(repository->getDefinition(getName(), text), parameters);
}
