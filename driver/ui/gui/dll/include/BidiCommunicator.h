// Asks the printer for its installed options: shows a small dialog, raises
// event 0, has the data model update from the device, raises event 1, and
// closes the dialog. Each event runs the command chain registered for it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Coordinator.h"

class CommandBinding;
class SubDialog;

class BidiCommunicator : public Coordinator {
 public:
  static std::shared_ptr<BidiCommunicator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  HWND window, std::shared_ptr<SubDialog> dialog);
  BidiCommunicator(std::u16string name, std::shared_ptr<DataModel> model, HWND window,
                   std::shared_ptr<SubDialog> dialog)
      : Coordinator(std::move(name), std::move(model), window), dialog_(std::move(dialog)) {}
  ~BidiCommunicator() override;

  void update() override {}
  void onNotify(int32_t, void*) override { run(); }
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"BidiCommunicator"; }
  virtual void run();
  // Appends the binding to the event's chain.
  virtual void setCommand(int32_t event, std::shared_ptr<CommandBinding> binding);
  virtual void raiseEvent(int32_t event);
  // True when the latest run asked the printer and no printer answered (the
  // device update answered 4, no usable answer, 5, busy, or 6, failed).
  bool printerSilent() const { return lastStatus_ >= 4; }

 private:
  std::shared_ptr<SubDialog> dialog_;
  int32_t lastStatus_ = -1;  // the device update's answer; -1 before a run asks
  std::map<int32_t, std::shared_ptr<CommandBinding>> commands_;
};
