// Balloon help: decides when an item's balloon icon shows (the item, or a
// watched option, disabled or locked) and, when it is clicked, explains why:
// the conditions of the constraints that hold the item, worded, written as
// lines at ".balloon_message" of the temporary document, then the command
// that opens the dialog showing them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CdbRecords.h"
#include "Coordinator.h"

class BalloonIconComponent;
class CommandBinding;
class LocalStorage;
class MetaDataIF;

struct BalloonCondition {
  bool equal = false;
  std::u16string subject;
  std::u16string object;
};

struct BalloonEntry {
  std::u16string option;  // empty for the item itself
  std::vector<std::vector<BalloonCondition>> conditionLists;
  bool locked = false;
};

class BalloonCoordinator : public Coordinator {
 public:
  static std::shared_ptr<BalloonCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                    HWND screen, MetaDataIF* textSource,
                                                    std::shared_ptr<LocalStorage> storage,
                                                    std::shared_ptr<CommandBinding> command, bool watchOptions);
  // The balloon of one option: it watches that option only.
  static std::shared_ptr<BalloonCoordinator> createForBalloon(const std::u16string& name, const std::u16string& option,
                                                              std::shared_ptr<DataModel> model, HWND screen,
                                                              MetaDataIF* textSource,
                                                              std::shared_ptr<LocalStorage> storage,
                                                              std::shared_ptr<CommandBinding> command);
  BalloonCoordinator(std::u16string name, std::u16string option, std::shared_ptr<DataModel> model, HWND screen,
                     MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                     std::shared_ptr<CommandBinding> command, bool watchOptions);

  // The icon's caption: the item's label and the wording of "tip_balloon".
  void update() override;
  // The icon shows or hides with the item's state.
  void onValueChanged() override;
  // A click: the explanation, written and shown.
  void onNotify(int32_t event, void* data) override;
  std::u16string getClassName() override { return u"BalloonCoordinator"; }

  virtual void setIcon(const std::shared_ptr<BalloonIconComponent>& icon);
  // The item whose state is explained instead of the coordinator's own.
  virtual void setSubjectItem(const std::u16string& name);
  virtual void collectMessages(std::vector<BalloonEntry>& entries);
  virtual void collectItemMessages(std::vector<BalloonEntry>& entries, const CdbItemRecord& item);
  virtual void collectOptionMessages(std::vector<BalloonEntry>& entries, const CdbPickOneRecord* options);
  virtual void collectReasons(std::vector<std::vector<BalloonCondition>>& lists,
                              const CdbConstraintRecord* constraints);
  virtual void showBalloon(const std::vector<BalloonEntry>& entries);
  // The item's wording ("_detail" first), cut at its first colon; else the name.
  virtual std::u16string itemLabel(const std::u16string& item);
  virtual std::u16string optionLabel(const std::u16string& item, const std::u16string& option);

  // The lines showBalloon writes for the entries.
  std::vector<std::u16string> balloonLines(const std::vector<BalloonEntry>& entries);

 private:
  bool passesFilter(const std::u16string& option) const { return filter_.empty() || filter_ == option; }
  std::u16string wording(const std::u16string& key, uint32_t mode);

  bool itemLevel_ = true;
  std::u16string filter_;
  std::u16string subject_;
  std::shared_ptr<BalloonIconComponent> icon_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<CommandBinding> command_;
  bool watchOptions_;
  MetaDataIF* textSource_;
};
