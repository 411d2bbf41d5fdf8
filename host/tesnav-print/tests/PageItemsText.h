// A page in its compact form as a text that names every value of each item
// with the defaults the drawing takes, so that two pages read apart can be
// compared by what they draw, wherever their values lie in the page's arrays.
#pragma once

#include <sstream>
#include <string>

#include "PageItems.h"

inline std::string pageItemsText(const PageItems& page) {
  std::ostringstream out;
  out.precision(17);
  const auto numbers = [&](uint32_t first, size_t count) {
    out << "[";
    const double* n = page.numbers(first);
    for (size_t i = 0; n && i < count; ++i) out << (i ? " " : "") << n[i];
    out << "]";
  };
  const auto text = [&](uint32_t index) {
    out << (index == kNone ? "-" : "\"" + std::string(page.text(index)) + "\"");
  };
  for (const PageItem& item : page.items()) {
    out << kItemTypes[size_t(item.type)] << " b" << item.bold << " i" << item.italic << " c" << item.closed << " w"
        << item.winding << " colour " << item.color << " at " << item.x << "," << item.y << " size " << item.size
        << " rect ";
    numbers(item.rect, 4);
    out << " points ";
    numbers(item.points, 2 * size_t(item.pointCount));
    out << " text ";
    text(item.text);
    out << " face ";
    text(item.face);
    out << " file ";
    text(item.file);
    if (const PageFill* f = page.fill(item)) {
      out << " fill " << f->solid << " " << int(f->hatch) << " " << f->color << " " << f->background << " "
          << f->transparent << " ";
      text(f->pattern);
    }
    if (const PageStroke* s = page.stroke(item)) out << " stroke " << s->color << " " << s->width;
    if (const PageClip* c = page.clip(item)) {
      out << " clip " << int(c->kind) << " ";
      numbers(c->first, c->kind == PageClip::Ellipse ? 4 : 4 * size_t(c->count));
    }
    out << "\n";
  }
  return out.str();
}
