// Font registration, glyph marking and run metrics of the font download.
#include "TrueTypeFontSource.h"

TrueTypeFontSource::~TrueTypeFontSource() {
  current_.reset();
  cache_.clear();
}

bool TrueTypeFontSource::RegistFont(const std::u16string& fullName) {
  // The record of sent glyphs belongs to one font, so markNew must fetch it anew after each
  // registration.
  sent_ = nullptr;
  try {
    current_ = CTrueTypeGlyph::CreateFromName(fullName);
  } catch (const std::exception&) {
    current_.reset();
  }
  return current_ != nullptr;
}

// Fonts from data are kept in cache_ under downloadName, whereas RegistFont loads its font each
// time.
bool TrueTypeFontSource::RegistFontData(const uint8_t* data, size_t size, const char16_t* faceName,
                                        const char16_t* downloadName) {
  if (data == nullptr || size == 0 || faceName == nullptr || downloadName == nullptr) {
    return false;
  }
  sent_ = nullptr;
  try {
    const std::u16string name(downloadName);
    auto it = cache_.find(name);
    if (it != cache_.end()) {
      current_ = it->second;
      // A font seen before keeps its parsed tables and gets just the new bytes. faceName is not
      // looked at again.
      current_->SetFontData(data, size);
      return true;
    }
    current_.reset();
    current_ = CTrueTypeGlyph::CreateFromData(data, size, faceName, name);
    if (!current_) {
      return false;
    }
    cache_[name] = current_;
    return true;
  } catch (const std::exception&) {
    current_.reset();
    return false;
  }
}

int TrueTypeFontSource::buildFontHeader(std::vector<uint8_t>& header) {
  if (!current_) {
    // Clearing keeps bytes of an earlier font from being taken for this one's header.
    header.clear();
    return -1;
  }
  try {
    return current_->buildFontHeader(header);
  } catch (const std::exception&) {
    header.clear();
    return -1;
  }
}

int TrueTypeFontSource::markGlyph(uint16_t glyph, std::vector<GlyphData>& list) {
  if (!current_) {
    return -1;
  }
  return markOne(glyph, list);
}

// Returns 1 when the glyph was sent before, 0 when it was added to the list and -1 when it cannot
// be built. current_ must be set, as it is used without a test.
int TrueTypeFontSource::markNew(uint16_t glyph, std::vector<GlyphData>& list) {
  if (sent_ == nullptr) {
    sent_ = current_->downloaded().codes(current_->fontName());
  }
  if (sent_ != nullptr && sent_->contains(glyph)) {
    return 1;
  }
  // Only a glyph built whole goes, and only a glyph that goes is recorded: a
  // composite without one of its components would print wrong for the rest
  // of the job.
  if (!current_->DownloadWholeGlyph(glyph, list)) {
    return -1;
  }
  // Without a record the glyph still goes; it is just not remembered.
  if (sent_ != nullptr) {
    sent_->add(glyph);
  }
  return 0;
}

const char* TrueTypeFontSource::GetPostScriptName() {
  if (!current_ || !current_->name) {
    return nullptr;
  }
  // The text is held in a member so that the returned pointer outlives this call. The next call
  // replaces it.
  postScript_ = current_->GetPostScriptName();
  return postScript_.empty() ? nullptr : postScript_.c_str();
}

uint16_t TrueTypeFontSource::GetGlyphIndex(uint16_t code) { return current_ ? current_->GetGlyphIndex(code) : 0; }

int TrueTypeFontSource::GetStringMetrics(double size, const uint16_t* glyphs, uint32_t count, double* total,
                                         double* ascent, double* descent) {
  return current_ ? current_->GetStringMetrics(size, glyphs, count, total, ascent, descent) : -1;
}
