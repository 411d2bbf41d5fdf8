// The quick reading of a page: its text goes once through a streaming JSON
// reader straight into the page's compact form, each value checked as it
// comes, with no tree built. It takes only what the checks pass and the
// library's reader reads alike (plain JSON, no member given twice, numbers
// in their strict form); any other text, faulty or merely beyond that, it
// declines, and the caller reads it the whole way (readPage), which tells
// the fault. So the quick reading never changes what a page draws or a
// message.
#pragma once

#include "PageItems.h"

// The page whose text is [begin, end), nothing but space after it; false
// when it is declined, `page` then holding anything.
bool readPageItems(const char* begin, const char* end, PageItems& page);
