// The base of every coordinator: the object that binds controls of a screen
// to the screen's data model, fills them from it, turns user actions into
// changes and follows changes made elsewhere.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "MakeShared.h"

#include "windows.h"

class DataModel;

class Coordinator : public std::enable_shared_from_this<Coordinator> {
 public:
  Coordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window, void* owner = nullptr)
      : name_(std::move(name)), model_(std::move(model)), window_(window), owner_(owner) {}
  virtual ~Coordinator() = default;

  // Re-reads everything from the model.
  virtual void update() = 0;
  // A user action on one of the coordinator's components.
  virtual void onNotify(int32_t event, void* data) = 0;
  // Values changed elsewhere.
  virtual void onValueChanged() = 0;
  virtual std::u16string getClassName() = 0;
  // Registers the coordinator as a listener of its model (once, by its creator).
  virtual void attach();

  const std::u16string& name() const { return name_; }
  const std::shared_ptr<DataModel>& model() const { return model_; }
  HWND window() const { return window_; }
  void* owner() const { return owner_; }

 private:
  std::u16string name_;
  std::shared_ptr<DataModel> model_;
  HWND window_;
  void* owner_;
};

// A coordinator in its shared holder, attached to its model when it has one;
// allocation failures are thrown on, other failures give an empty reference.
template <class C, class... Args>
std::shared_ptr<C> createCoordinator(Args&&... args) {
  try {
    std::shared_ptr<C> coordinator = makeShared(new C(std::forward<Args>(args)...));
    coordinator->attach();
    return coordinator;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}
