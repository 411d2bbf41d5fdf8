// The quick reading of a page: its text goes once through a streaming JSON
// reader straight into the page's compact form, each value checked as it
// comes, with no tree built. It takes only what the checks pass and the
// library's reader reads alike (plain JSON, no member given twice, numbers
// in their strict form); any other text, faulty or merely beyond that, it
// declines, and the caller reads it the whole way (readPage), which tells
// the fault. So the quick reading never changes what a page draws or a
// message.
#pragma once

#include <functional>

#include "PageItems.h"

// Where a page's text comes from, a piece at a time: the next piece, false
// after the last.
using PageText = std::function<bool(const char*& begin, const char*& end)>;

// The page whose text the pieces are, nothing but space after it, read as
// they come, so that the text need not be held whole; false when it is
// declined, `page` then holding anything.
bool readPageItems(const PageText& text, PageItems& page);
// The same for a text held whole, [begin, end).
bool readPageItems(const char* begin, const char* end, PageItems& page);
