// A choice that is no feature of the settings: its options come from the
// screen definition or from a list at a resource URI, and the chosen value
// is kept at a resource URI of the user's storage. With referred wordings an
// option text is an option name shown by its wording and stored as it is;
// without, each line of the option texts is shown and stored unchanged and
// keyed by its position ("0", "1", ...) inside the control.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"

class ControlAdapter;
class GuiComponent;
class LocalStorage;

class PickOneConfigCoordinator : public Coordinator {
 public:
  // Options given.
  static std::shared_ptr<PickOneConfigCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                          HWND screen, std::shared_ptr<LocalStorage> storage,
                                                          const std::vector<std::u16string>& options,
                                                          const std::u16string& storeUri, bool referWordings);
  // Options read from the items URI at the first update that finds some.
  static std::shared_ptr<PickOneConfigCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                          HWND screen, std::shared_ptr<LocalStorage> storage,
                                                          const std::u16string& itemsUri,
                                                          const std::u16string& storeUri, bool referWordings);
  PickOneConfigCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                           std::shared_ptr<LocalStorage> storage, std::vector<std::u16string> options,
                           std::u16string itemsUri, std::u16string storeUri, bool referWordings);

  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"PickOneConfigCoordinator"; }
  // Kept once.
  virtual void setControlAdapter(const std::shared_ptr<ControlAdapter>& adapter);
  virtual std::shared_ptr<ControlAdapter> getControlAdapter() { return adapter_; }
  // Kept once; a null component is refused ("whole_gui is NULL.").
  virtual void setWholeGui(const std::shared_ptr<GuiComponent>& component);

  // The strings of the list a resource URI names, in document order: a
  // "local:" value, a "temp:" value, a screen definition's value or one of a
  // named module in it; empty for anything else or when nothing is there.
  static std::vector<std::u16string> readOptionList(LocalStorage* storage, const std::u16string& uri);

  const std::u16string& currentValue() const { return currentValue_; }

 private:
  // The option lines, each text split at line feeds (without referred wordings).
  std::vector<std::u16string> expandedOptions() const;

  std::shared_ptr<ControlAdapter> adapter_;
  std::shared_ptr<GuiComponent> wholeGui_;
  std::u16string currentValue_;
  std::shared_ptr<LocalStorage> storage_;
  std::u16string itemsUri_;
  std::u16string storeUri_;
  std::vector<std::u16string> options_;
  bool referWordings_;
};
