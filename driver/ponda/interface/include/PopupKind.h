// One kind of print-time pop-up and the rule that may skip its dialog. The
// kinds are tested and shown in the order of their table:
//   popup_jobtype          always
//   popup_usercode         always
//   popup_singlesignon     "userauthentication" is "on" and the Windows
//                          account check rejects "loginusername"/"loginpassword"
//   popup_authentications  "userauthentication" is "on"
//   popup_billingcode      "jobtype" is neither "documentserver" nor "documentserverrgb"
#pragma once

#include <memory>
#include <string>
#include <vector>

class MetaDataIF;
class PopupDialogLayer;
class PopupJobCodeItem;

class PopupKind {
 public:
  PopupKind(std::u16string name, std::shared_ptr<PopupJobCodeItem> item, PopupDialogLayer* dialogs)
      : name_(std::move(name)), item_(std::move(item)), dialogs_(dialogs) {}
  virtual ~PopupKind() = default;
  PopupKind(const PopupKind&) = delete;
  PopupKind& operator=(const PopupKind&) = delete;

  // Shows the kind's dialog unless its rule skips it; a skipped dialog leaves
  // proceed as it was. Always true.
  virtual bool run(MetaDataIF* metaData, bool& proceed);
  // A setting the dialog asks of its kind; only the job type kind answers
  // ("jobtype": its current value).
  virtual bool getValue(const std::u16string& name, std::u16string& value);

  const std::u16string& name() const { return name_; }

  // One object per name that is in the table, in the order of the names.
  static std::vector<std::unique_ptr<PopupKind>> createList(const std::vector<std::u16string>& neededKinds,
                                                            const std::shared_ptr<PopupJobCodeItem>& item,
                                                            PopupDialogLayer* dialogs);
  // The kind names in table order.
  static const std::vector<std::u16string>& kindNames();

 protected:
  // Whether the rule lets the dialog show.
  virtual bool shows() { return true; }
  PopupJobCodeItem& item() { return *item_; }

 private:
  std::u16string name_;
  std::shared_ptr<PopupJobCodeItem> item_;
  PopupDialogLayer* dialogs_;
};
