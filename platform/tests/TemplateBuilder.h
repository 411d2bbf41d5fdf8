// Builds in-memory dialog templates (DLGTEMPLATE with DS_SETFONT) for tests.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

// Appends little-endian words to one byte vector: the header in the constructor, then a record per
// item() call. get() points into that vector, so fetch it after the last item() and keep the
// builder alive while it is used.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, int cx, int cy, const std::u16string& title) {
    dword(style | DS_SETFONT);
    dword(0);
    // Remembers where the item count sits, so that item() can raise it later.
    countAt_ = bytes_.size();
    word(0);
    word(0), word(0), word(static_cast<WORD>(cx)), word(static_cast<WORD>(cy));
    // These two zero words mean no menu and the default dialog class.
    word(0);
    word(0);
    text(title);
    word(8);
    text(u"MS Shell Dlg");
  }
  TemplateBuilder& item(const std::u16string& cls, const std::u16string& title, int id, DWORD style, int x, int y,
                        int cx, int cy) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    // Each item record has to start on a four-byte boundary, hence the padding above.
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    word(static_cast<WORD>(x)), word(static_cast<WORD>(y)), word(static_cast<WORD>(cx)), word(static_cast<WORD>(cy));
    word(static_cast<WORD>(id));
    text(cls);
    text(title);
    word(0);
    // Raises only the low byte of the count, which serves up to 255 items.
    ++bytes_[countAt_];
    return *this;
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void word(WORD v) {
    bytes_.push_back(static_cast<BYTE>(v));
    bytes_.push_back(static_cast<BYTE>(v >> 8));
  }
  void dword(DWORD v) {
    word(static_cast<WORD>(v));
    word(static_cast<WORD>(v >> 16));
  }
  void text(const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  }
  std::vector<BYTE> bytes_;
  size_t countAt_ = 0;
};
