/*
 * Assembles the tree of elements that draws the machine from what the description read. The tray
 * pictures are loaded first, because every tray built afterwards is handed them. The left, right
 * and common options are then each linked into a chain, and the base machine takes the three
 * chains and becomes the root. Units and trays are looked up in the description by name, and all
 * display conditions share one token table.
 */
#include "MachineImageModel.h"

#include <algorithm>
#include <exception>
#include <new>

#include "MakeShared.h"

namespace {

const std::u16string kFixedPosition = u"fixed_position";

// The special input-tray kinds in the order their pictures take the arrow specs.
const std::u16string* const kInputTrayKinds[] = {&TrayKind::FrontCover, &TrayKind::BackCover, &TrayKind::SlipSheet,
                                                 &TrayKind::ChapterPages};

}  // namespace

MachineImageModel::MachineImageModel(std::shared_ptr<MachineImageDescription> description,
                                     std::shared_ptr<ConditionTokenTable> conditions)
    : description_(std::move(description)), conditions_(std::move(conditions)) {}

// There are three outcomes: null if no base machine could be built, a model without a root if
// assembly threw a standard exception, and otherwise a complete model. Running out of memory is
// passed on to the caller, and its handler must stay ahead of the general one, which would catch
// it too.
std::shared_ptr<MachineImageModel> MachineImageModel::create(const std::u16string& machineImageFile,
                                                             const std::u16string& archiveFile,
                                                             const std::u16string& modelName) {
  auto description = MachineImageDescription::create(machineImageFile, archiveFile, modelName);
  auto conditions = makeShared(new ConditionTokenTable());
  conditions->initialize();
  if (!description) return nullptr;
  auto model = makeShared(new MachineImageModel(description, conditions));
  try {
    if (!model->assemble()) return nullptr;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    model->root_.reset();
  }
  return model;
}

// The base machine comes last because it takes over the finished chains. They may be null, but
// without a base machine there is no picture at all.
bool MachineImageModel::assemble() {
  loadTrayPictures();
  std::shared_ptr<OptionElement> left = buildSideChain(u"left_option");
  std::shared_ptr<OptionElement> right = buildSideChain(u"right_option");
  std::shared_ptr<CommonOptionElement> common = buildCommonOptions();
  root_ = buildBaseMachine(common, left, right);
  return root_ != nullptr;
}

void MachineImageModel::loadTrayPictures() {
  PictureBytes bytes;
  if (description_->trayPicture(TrayKind::Output, bytes))
    outputTrayPicture_ = TrayPictureElement::create(bytes, TrayKind::Output);
  // A kind without a picture leaves no gap, so the following kinds move up. The order matters
  // because InputArrowElement gives out its specs in this order, and the first picture sets the
  // size for the default arrows.
  for (const std::u16string* kind : kInputTrayKinds) {
    PictureBytes picture;
    if (description_->trayPicture(*kind, picture))
      inputTrayPictures_.push_back(TrayPictureElement::create(picture, *kind));
  }
}

// An unknown unit gives empty bytes, as the result of the query is not looked at.
PictureBytes MachineImageModel::pictureOf(const std::u16string& unitName) const {
  PictureBytes bytes;
  description_->unitPicture(unitName, bytes);
  return bytes;
}

// Any type other than the two side types gives null. The chain is null as well if no option of
// that side could be used.
std::shared_ptr<OptionElement> MachineImageModel::buildSideChain(const std::u16string& machineType) {
  std::vector<std::u16string> names;
  std::u16string side;
  if (machineType == u"left_option") {
    names = description_->leftOptionNames();
    side = u"left";
  } else if (machineType == u"right_option") {
    names = description_->rightOptionNames();
    side = u"right";
  } else {
    return nullptr;
  }
  std::shared_ptr<OptionElement> head;
  for (const std::u16string& name : names) {
    TrayList trays = buildTrays(name);
    PictureBytes picture = pictureOf(name);
    int32_t leftJoint = 0, rightJoint = 0;
    // An option without a valid offset is left out of the picture.
    if (!description_->unitOffset(leftJoint, rightJoint, name)) continue;
    auto element = OptionElement::create(std::move(picture), name, std::move(trays), leftJoint, rightJoint, side);
    if (element) insertIntoChain(head, element);
  }
  return head;
}

// Places the option before the first chain member that lists it among its inside options, or at
// the end if none does. With the chain A, B and a new option C that B lists, the result is A, C,
// B; if A lists it, the result is C, A, B.
void MachineImageModel::insertIntoChain(std::shared_ptr<OptionElement>& head,
                                        const std::shared_ptr<OptionElement>& element) const {
  if (!head) {
    head = element;
    return;
  }
  const std::u16string name = element->getName();
  std::shared_ptr<ChainedUnitElement> before;
  std::shared_ptr<ChainedUnitElement> last;
  for (std::shared_ptr<ChainedUnitElement> e = head; e; before = e, e = e->getNext()) {
    last = e;
    std::vector<std::u16string> inside = description_->insideOptions(e->getName());
    if (std::find(inside.begin(), inside.end(), name) == inside.end()) continue;
    // The new option sits between E and the machine: directly before E.
    if (!before) {
      // The old chain has to be attached before the head is replaced, otherwise the only reference
      // to it at hand would be overwritten.
      element->insertNext(head);
      head = element;
    } else {
      before->insertNext(element);
    }
    return;
  }
  // The head was not null, so the loop ran at least once and the last element is set.
  last->insertNext(element);
}

// The chain does not keep the order of the names: A, B, C become A, C, B, since each new option is
// put right behind the first.
std::shared_ptr<CommonOptionElement> MachineImageModel::buildCommonOptions() {
  std::shared_ptr<CommonOptionElement> head;
  for (const std::u16string& name : description_->commonOptionNames()) {
    TrayList trays = buildTrays(name);
    auto element = CommonOptionElement::create(pictureOf(name), name, std::move(trays), readPositionRules(name));
    if (!element) continue;
    // Every later option goes directly after the head.
    if (!head)
      head = element;
    else
      head->insertNext(element);
  }
  return head;
}

PositionRuleList MachineImageModel::readPositionRules(const std::u16string& unitName) const {
  PositionRuleList rules;
  for (const PositionEntry& entry : description_->positionList(unitName)) {
    std::shared_ptr<DisplayCondition> condition;
    // A fixed position gets no condition at all, so the keyword is not handed to DisplayCondition
    // as if it were an expression.
    if (entry.condition != kFixedPosition) condition = DisplayCondition::create(entry.condition, conditions_);
    if (auto rule = PositionRule::create(POINT{entry.x, entry.y}, condition)) rules.push_back(rule);
  }
  return rules;
}

std::shared_ptr<BaseMachineElement> MachineImageModel::buildBaseMachine(
    std::shared_ptr<CommonOptionElement> commonChain, std::shared_ptr<OptionElement> leftChain,
    std::shared_ptr<OptionElement> rightChain) const {
  const std::u16string name = description_->baseMachineName();
  if (name.empty()) return nullptr;
  POINT fixed{0, 0};
  for (const PositionEntry& entry : description_->positionList(name))
    if (entry.condition == kFixedPosition) fixed = POINT{entry.x, entry.y};
  int32_t leftJoint = 0, rightJoint = 0;
  // Unlike a side option, the base machine is kept when its offset is missing; both joints then
  // stay 0.
  description_->unitOffset(leftJoint, rightJoint, name);
  TrayList trays = buildTrays(name);
  return BaseMachineElement::create(pictureOf(name), name, std::move(trays), fixed, leftJoint, rightJoint,
                                    std::move(commonChain), std::move(leftChain), std::move(rightChain));
}

// Makes one element for each named tray, even if it has neither a square nor arrows. The output
// arrow needs only its own position, while input arrows depend on the square because their
// pointers aim into it.
TrayList MachineImageModel::buildTrays(const std::u16string& unitName) const {
  TrayList trays;
  for (const std::u16string& trayName : description_->trayNames(unitName)) {
    std::shared_ptr<TraySquareElement> square;
    POINT leftTop{0, 0}, rightBottom{0, 0};
    if (description_->traySquare(leftTop, rightBottom, unitName, trayName))
      square = TraySquareElement::create(leftTop, rightBottom);

    std::shared_ptr<OutputArrowElement> outputArrow;
    POINT position{0, 0};
    std::u16string direction, conditionText;
    if (description_->outputArrow(position, direction, conditionText, unitName, trayName)) {
      std::shared_ptr<DisplayCondition> condition;
      // The condition stays null when the description gives no text for it.
      if (!conditionText.empty()) condition = DisplayCondition::create(conditionText, conditions_);
      outputArrow = OutputArrowElement::create(position, outputTrayPicture_, direction, condition);
    }

    std::shared_ptr<InputArrowElement> inputArrows;
    if (square) {
      std::vector<InputArrowSpec> specs;
      // The defaults come in only if the description has no valid arrow for the tray; the two are
      // never mixed.
      if (!description_->inputArrows(specs, unitName, trayName)) addDefaultInputArrows(specs, leftTop, rightBottom);
      inputArrows = InputArrowElement::create(std::move(specs), inputTrayPictures_, leftTop, rightBottom);
    }
    trays.push_back(TrayElement::create(trayName, square, inputArrows, outputArrow));
  }
  return trays;
}

// Lays out five places in a row around the square's left edge: two go outwards from it and three
// inwards. Only the nearest on each side has a pointer. With the edge at 200 and a picture 30
// wide, the x values are 168, 138, 202, 232 and 262.
void MachineImageModel::addDefaultInputArrows(std::vector<InputArrowSpec>& specs, POINT leftTop,
                                              POINT rightBottom) const {
  SIZE picture{0, 0};
  // All places are spaced by the first picture's size. Without a picture the size is 0 by 0, and
  // the specs are still made.
  if (!inputTrayPictures_.empty() && inputTrayPictures_.front()) picture = inputTrayPictures_.front()->getSize();
  const int32_t w = picture.cx, h = picture.cy;
  // Half the spare height, negated, so that subtracting it below moves the row down to the middle.
  // For a square from 100 to 160 and a picture 20 high, this is -20.25, cut to -20, and y becomes
  // 120, with 20 left above and below.
  const int32_t t = static_cast<int32_t>(((rightBottom.y - leftTop.y) - h + 0.5) * -0.5);
  const int32_t y = leftTop.y - t;
  const int32_t x1 = leftTop.x;
  struct DefaultArrow {
    int32_t x;
    uint8_t pointer;
    const char16_t* tip;
  };
  const DefaultArrow arrows[] = {
      {x1 - w - 2, 1, u"left"}, {x1 - 2 * w - 2, 0, u""}, {x1 + 2, 1, u"right"},
      {x1 + w + 2, 0, u""},     {x1 + 2 * w + 2, 0, u""},
  };
  for (const DefaultArrow& arrow : arrows) specs.push_back(InputArrowSpec{arrow.x, y, arrow.pointer, arrow.tip});
}
