/*
 * Defines the kinds of popup, the condition under which each shows its dialog, and the table that
 * turns a setting name into an object. PopupJobCodeItem tests the settings listed by kindNames(),
 * createList() builds the kinds found to be on, and run() shows a dialog if shows() agrees. Both
 * lists come from kKinds, so a new kind needs a row there, and one in kDialogs of PopupScreenText
 * for its screen.
 */
#include "PopupKind.h"

#include "AuthenticationCheck.h"
#include "PopupDialogLayer.h"
#include "PopupJobCodeItem.h"

namespace {

const char16_t kOn[] = u"on";

class JobTypePopup final : public PopupKind {
 public:
  using PopupKind::PopupKind;
  bool getValue(const std::u16string& name, std::u16string& value) override {
    // value is emptied even for a name that isn't answered, so the caller is not left with old
    // text.
    value.clear();
    if (name != u"jobtype") return false;
    value = item().currentValue(u"jobtype");
    return true;
  }
};

class UserCodePopup final : public PopupKind {
 public:
  using PopupKind::PopupKind;
};

class SingleSignOnPopup final : public PopupKind {
 public:
  using PopupKind::PopupKind;

 protected:
  bool shows() override {
    if (item().currentValue(u"userauthentication") != kOn) return false;
    // No dialog is needed if the login already in the settings passes as that of the interactive
    // Windows user. checkWindowsLogin also returns false on errors, so a check that can't be made
    // leads to the dialog.
    return !checkWindowsLogin(item().currentValue(u"loginusername"), item().currentValue(u"loginpassword"));
  }
};

class AuthenticationsPopup final : public PopupKind {
 public:
  using PopupKind::PopupKind;

 protected:
  bool shows() override { return item().currentValue(u"userauthentication") == kOn; }
};

class BillingCodePopup final : public PopupKind {
 public:
  using PopupKind::PopupKind;

 protected:
  // The two document server job types are not asked for a billing code.
  bool shows() override {
    const std::u16string jobType = item().currentValue(u"jobtype");
    return jobType != u"documentserver" && jobType != u"documentserverrgb";
  }
};

using Maker = std::unique_ptr<PopupKind> (*)(const std::u16string&, const std::shared_ptr<PopupJobCodeItem>&,
                                             PopupDialogLayer*);

// Each instantiation has the same function type, Maker, which lets one table create objects of
// different classes.
template <class Kind>
std::unique_ptr<PopupKind> make(const std::u16string& name, const std::shared_ptr<PopupJobCodeItem>& item,
                                PopupDialogLayer* dialogs) {
  return std::make_unique<Kind>(name, item, dialogs);
}

struct KindRow {
  const char16_t* name;
  Maker maker;
};

// The row order sets the order of the dialogs, since kindNames(), neededKinds() and createList()
// all preserve it.
const KindRow kKinds[] = {
    {u"popup_jobtype", &make<JobTypePopup>},           {u"popup_usercode", &make<UserCodePopup>},
    {u"popup_singlesignon", &make<SingleSignOnPopup>}, {u"popup_authentications", &make<AuthenticationsPopup>},
    {u"popup_billingcode", &make<BillingCodePopup>},
};

}  // namespace

bool PopupKind::run(MetaDataIF* metaData, bool& proceed) {
  // When no dialog is shown, proceed keeps the value it came with, so a kind that doesn't apply
  // can't refuse the job. A refusal shows only in proceed, not in the return value.
  if (shows()) showPopupDialog(dialogs_, name_, metaData, *this, proceed);
  return true;
}

bool PopupKind::getValue(const std::u16string&, std::u16string&) { return false; }

std::vector<std::unique_ptr<PopupKind>> PopupKind::createList(const std::vector<std::u16string>& neededKinds,
                                                              const std::shared_ptr<PopupJobCodeItem>& item,
                                                              PopupDialogLayer* dialogs) {
  std::vector<std::unique_ptr<PopupKind>> kinds;
  // A name without a row in kKinds is dropped silently.
  for (const std::u16string& name : neededKinds)
    for (const KindRow& row : kKinds)
      if (name == row.name) kinds.push_back(row.maker(name, item, dialogs));
  return kinds;
}

const std::vector<std::u16string>& PopupKind::kindNames() {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> list;
    for (const KindRow& row : kKinds) list.push_back(row.name);
    return list;
  }();
  return names;
}
