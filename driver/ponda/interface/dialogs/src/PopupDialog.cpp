#include "PopupDialog.h"

#include <new>

#include "AuthenticationDialog.h"
#include "BillingCodeDialog.h"
#include "JobTypeDialog.h"
#include "LayoutRepository.h"
#include "PopupKind.h"
#include "SingleSignOnDialog.h"
#include "UserCodeDialog.h"

namespace {

std::string number(int32_t value) { return std::to_string(value); }

std::string member(const char* name, const std::string& value) { return std::string("\"") + name + "\":" + value; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string placeMembers(const ModuleRect& rect, bool withHeight) {
  std::string text = member("x", number(rect.x)) + "," + member("y", number(rect.y)) + "," +
                     member("width", number(rect.width));
  if (withHeight) text += "," + member("height", number(rect.height));
  return text;
}

void appendModule(std::string& modules, const std::string& type, const std::string& name, const std::string& params) {
  if (!modules.empty()) modules += ",";
  modules += "{" + member("type", quoted(type)) + "," + member("name", quoted(name)) + "," +
             member("params", "{" + params + "}") + "}";
}

using Maker = std::shared_ptr<PopupDialog> (*)(const GuiContext&, PopupKind&);

template <class Dialog>
std::shared_ptr<PopupDialog> make(const GuiContext& context, PopupKind& kind) {
  return std::make_shared<Dialog>(context, kind);
}

std::shared_ptr<PopupDialog> makeJobTypeDialog(const GuiContext& context, PopupKind& kind) {
  std::u16string jobType;
  kind.getValue(u"jobtype", jobType);
  if (jobType.empty()) return nullptr;
  return std::make_shared<JobTypeDialog>(jobType, context, kind);
}

struct DialogRow {
  const char16_t* kindName;
  Maker maker;
};

const DialogRow kDialogs[] = {
    {u"popup_jobtype", &makeJobTypeDialog},
    {u"popup_usercode", &make<UserCodeDialog>},
    {u"popup_billingcode", &make<BillingCodeDialog>},
    {u"popup_authentications", &make<AuthenticationDialog>},
    {u"popup_singlesignon", &make<SingleSignOnDialog>},
};

}  // namespace

PopupDialog::PopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind)
    : SubDialog(std::move(name), context, nullptr, true), kind_(kind) {}

std::shared_ptr<PopupDialog> PopupDialog::create(const std::u16string& kindName, const GuiContext& context,
                                                 PopupKind& kind) {
  for (const DialogRow& row : kDialogs) {
    if (kindName != row.kindName) continue;
    try {
      return row.maker(context, kind);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      return nullptr;
    }
  }
  return nullptr;
}

void PopupDialog::writeModule(std::string& modules, const std::string& type, const std::string& name,
                              const ModuleRect& rect, bool mask, const std::string& extra) {
  if (type.empty() || name.empty()) return;
  std::string params = placeMembers(rect, rect.height != 0);
  if (mask) params += "," + member("mask", "true");
  if (!extra.empty()) params += "," + extra;
  appendModule(modules, type, name, params);
}

void PopupDialog::writeLabeledConfirmModule(std::string& modules, const std::string& type, const std::string& name,
                                            const ModuleRect& rect, int32_t labelWidth, const ModuleRect& confirm,
                                            int32_t confirmLabelWidth, bool mask) {
  if (type.empty() || name.empty()) return;
  std::string params = placeMembers(rect, true) + "," + labelMember(labelWidth) + "," +
                       member("confirm", "{" + placeMembers(confirm, true) + "," + labelMember(confirmLabelWidth) + "}");
  if (mask) params += "," + member("mask", "true");
  appendModule(modules, type, name, params);
}

void PopupDialog::writeLineModule(std::string& modules, const std::string& type, const std::string& name, int32_t x,
                                  int32_t y, int32_t length) {
  if (type.empty() || name.empty()) return;
  appendModule(modules, type, name,
               member("x", number(x)) + "," + member("y", number(y)) + "," + member("length", number(length)));
}

std::string PopupDialog::screenText(int32_t width, int32_t height, const std::string& modules) {
  return "{" + member("type", quoted("Screen::Dialog")) + "," +
         member("params", "{" + member("width", number(width)) + "," + member("height", number(height)) + "}") +
         "," + member("modules", "[" + modules + "]") + "}";
}

std::string PopupDialog::labelMember(int32_t width) { return member("label", "{" + member("width", number(width)) + "}"); }

void PopupDialog::buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) {
  std::string text;
  buildScreenText(text, {});
  buildFromText(text, parameters);
}

void PopupDialog::buildFromText(const std::string& text, const std::vector<DefinitionParameter>& parameters) {
  std::shared_ptr<LayoutRepository> repository = guiContext().getLayoutRepository();
  if (!repository) return;
  repository->forget(getName());
  buildDefinition(repository->getDefinition(getName(), text), parameters);
}
