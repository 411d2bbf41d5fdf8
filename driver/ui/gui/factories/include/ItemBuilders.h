// What the factories of items share: the caption rectangle above an item,
// the item's group container, and the components of its nested items.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "AgentFactory.h"
#include "GuiComponent.h"

class CommandBinding;
class ControlAdapter;
class GuiContainer;
class ScreenContext;

namespace ItemBuilders {

using Params = std::shared_ptr<DI::Set::Hash>;

// The screen context a factory was given; null when the parameter is missing.
std::shared_ptr<ScreenContext> screenContext(const Params& params);
// The item rectangle from "x", "y", "width", "height" (0 each).
ItemRect itemRect(const Params& params);
// Caption above the item: "label" members "x", "y", "width" (-1: the item's),
// the caption's height from its wording.
ItemRect getLabelLayout(const Params& params, const std::u16string& name, const ItemRect& item);
// The item's group: captioned (kind 1 label, 2 frame) when the rectangle is
// not empty and "label" is not false, a plain container otherwise; it adopts
// the components of "@children" whose type matches "Gui::.*".
std::shared_ptr<GuiContainer> createGroup(AgentFactory& factory, const Params& params, const std::u16string& name,
                                          const ItemRect& rect, int32_t kind);
// The balloon icon left of the item (17 x 17, shifted down by the offset),
// with its coordinator; empty when "balloon" is false. Items of pick-one
// features watch their options; a radio option's icon watches that option.
std::shared_ptr<GuiComponent> createBalloonIcon(AgentFactory& factory, const Params& params, const ItemRect& item,
                                                int32_t offset, bool watchOptions, const std::u16string& name,
                                                const std::u16string& option);
// The feature picture of "icon" (absolute place), drawn by an image
// coordinator of the feature; with a control adapter a click on it steps the
// control. Empty without "icon" or with an empty rectangle.
std::shared_ptr<GuiComponent> createFeatureIcon(AgentFactory& factory, const Params& params, const std::u16string& name,
                                                const std::shared_ptr<ControlAdapter>& adapter);
// Steps 7 and 8 of a feature item: its balloon icon (offset, watching the
// options or not) and its feature picture, adopted by the group.
void addItemIcons(AgentFactory& factory, const Params& params, GuiContainer& group, const ItemRect& item,
                  int32_t offset, bool watchOptions, const std::u16string& name,
                  const std::shared_ptr<ControlAdapter>& adapter);
// The commands a read-only text gives Enter and Escape: OK and Cancel of the
// screen of "screen", kept by the factory; both empty without a screen.
struct ScreenKeyCommands {
  std::shared_ptr<CommandBinding> ok;
  std::shared_ptr<CommandBinding> cancel;
};
ScreenKeyCommands screenKeyCommands(AgentFactory& factory, const Params& params);
// The components of the array's elements whose type matches the pattern (all for an empty one).
std::vector<std::shared_ptr<GuiComponent>> collectComponentItems(const DataItemRef& array,
                                                                 const std::u16string& pattern);

}  // namespace ItemBuilders
