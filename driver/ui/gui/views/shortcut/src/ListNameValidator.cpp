/*
 * Passes the check on to the list; without one, validation succeeds.
 */
#include "ListNameValidator.h"

#include "ListViewComponent.h"

std::u16string ListNameValidator::getName() const { return list_ ? list_->getName() : u""; }

bool ListNameValidator::isValid() { return !list_ || list_->validateNames(); }
