// A page of pick-one feature items for the radio-click benchmarks: one radio
// group of two options per feature, built by the radio factory as a screen
// builds it (each option with its balloon icon), over the given metadata.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "MetaDataAdapter.h"
#include "RadioButtonAgentFactory.h"
#include "RadioButtonContainer.h"
#include "ScreenContext.h"
#include "TwoStateButtonComponent.h"
#include "windows.h"

namespace radiobench {

// Builds a real window with one two-option radio group per feature and lets a benchmark click the
// buttons of the first group. RadioPage sets up the feature access, data model and screen context
// over the caller's metadata, has the factory make each group from a parameter set, and adds the
// groups to a root container. Clicks arrive as window messages: pageProc() passes them to the
// container found through pageRoot(). That pointer is shared by the process, so one page can be
// live at a time.
struct Feature {
  std::u16string name;
  std::u16string first;
  std::u16string second;
};

// Returns a reference to the pointer so that RadioPage can set and clear it. The window procedure
// is a plain function without an object of its own and finds the page here.
inline ScreenComponent*& pageRoot() {
  static ScreenComponent* root = nullptr;
  return root;
}

// While the root is null, as during CreateWindowExW and after the destructor has begun, messages
// go straight to the default procedure. The same happens to messages the root does not handle.
inline LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (pageRoot() && pageRoot()->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Position and width only; the constructor adds a height for the group and leaves the options
// without one.
inline std::shared_ptr<DI::Set::Hash> place(int32_t x, int32_t y, int32_t width) {
  auto set = std::make_shared<DI::Set::Hash>();
  set->add(std::make_shared<DI::Integer>(x), u"x");
  set->add(std::make_shared<DI::Integer>(y), u"y");
  set->add(std::make_shared<DI::Integer>(width), u"width");
  return set;
}

class RadioPage {
 public:
  RadioPage(MetaDataIF* meta, const std::vector<Feature>& features) {
    WNDCLASSW pageClass{};
    pageClass.lpfnWndProc = pageProc;
    pageClass.lpszClassName = u"BenchPage";
    // The result is not checked: for a second page in the same process the class name already
    // exists, and the window is created from the class registered first.
    RegisterClassW(&pageClass);
    window_ = CreateWindowExW(0, u"BenchPage", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 800, nullptr, nullptr,
                              nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(meta));
    model_ = DataModel::create(meta, nullptr, access_);
    // The context is filled before the loop because every group receives it as a parameter.
    context_->window = window_;
    context_->metaData = meta;
    context_->dataModel = model_;
    context_->controlIdPool = pool_;
    page_ = GuiContainer::create(u"page", window_);
    // Set before the groups are added, so that commands from their controls already find the page.
    pageRoot() = page_.get();
    int32_t y = 0;
    for (const Feature& feature : features) {
      // Rows are 18 high and follow each other without a gap. The third feature has y = 36, with
      // its group spanning x 20 to 220 and its options at x 40 and 140, both at y 38.
      auto params = place(20, y, 200);
      params->add(std::make_shared<DI::Integer>(18), u"height");
      auto members = std::make_shared<DI::Set::Hash>();
      // The option's name is the key under which its placement is stored, so the two names of a
      // feature should differ.
      members->add(place(40, y + 2, 80), feature.first);
      members->add(place(140, y + 2, 80), feature.second);
      params->add(members, u"members");
      params->add(std::make_shared<DI::Boolean>(false), u"label");
      params->add(std::make_shared<ObjectItem>(context_, u"ScreenContext"), u"context");
      auto item = RadioButtonAgentFactory::createComponent(feature.name, params);
      auto group = asGuiComponent(item->getComponent());
      page_->addChild(group);
      items_.push_back(item);
      // Only the first feature's group is kept for click(); the others are there to be brought up
      // to date.
      if (!first_)
        first_ = std::static_pointer_cast<RadioButtonContainer>(group->findComponent(u"RadioButtonContainer", u""));
      y += 18;
    }
    page_->updateText();
    // Runs once all groups exist, so that the page shows the model's state before the first click.
    model_->notifyUpdate();
  }
  ~RadioPage() {
    // Order matters: the root is cleared first so that messages sent during teardown no longer
    // reach the container, then the page and the agents are released while their parent window
    // still exists, and the window goes last.
    pageRoot() = nullptr;
    page_.reset();
    items_.clear();
    DestroyWindow(window_);
  }
  // The destructor destroys the window, so a copy would destroy the same handle a second time.
  RadioPage(const RadioPage&) = delete;
  RadioPage& operator=(const RadioPage&) = delete;

  // The button's own click (it checks itself and tells the page), without
  // the window system's painting afterwards: the time ends when the last
  // coordinator has brought its controls up to date.
  void click(size_t index) const { SendMessageW(first_->members().at(index).button->getHwnd(), BM_CLICK, 0, 0); }
  size_t buttons() const { return first_ ? first_->members().size() : 0; }

 private:
  HWND window_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<ScreenContext> context_ = std::make_shared<ScreenContext>();
  std::shared_ptr<GuiContainer> page_;
  std::vector<std::shared_ptr<ComponentAgent>> items_;
  std::shared_ptr<RadioButtonContainer> first_;
};

}  // namespace radiobench
