/*
 * Turns the parameters into a PropertySheetLayout holding page names and a page size. It works
 * from the parameters alone, without a screen context, and ignores the name.
 */
#include "PropertySheetLayoutFactory.h"

#include "LayoutParams.h"

std::shared_ptr<ComponentAgent> PropertySheetLayoutFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<PropertySheetLayoutFactory>("Bad Allocation in PropertySheetLayoutFactory::createComponent", name,
                                                 params);
}

void PropertySheetLayoutFactory::build(const std::u16string&, const std::shared_ptr<DI::Set::Hash>& params) {
  component_ = makeShared(new PropertySheetLayout);
  // Elements that are not strings are left out, and a missing list gives no pages.
  component_->pageNames = LayoutParams::getTextList(params, u"page_names");
  component_->pageWidth = LayoutParams::getInt(params, u"page_width_du", 0);
  component_->pageHeight = LayoutParams::getInt(params, u"page_height_du", 0);
}
