/*
 * Holds one devmode, gets it validated, and turns its settings into text for a job or a single
 * page. setDevmode stores a new devmode, calling for validation only when its size or checksums do
 * not hold; loadIntoDatabase later makes sure the validator has run, and both collecting methods
 * call it first. Validation results go through the thread's cache, while the stream reader,
 * unpacked texts and last page text are kept in the object. Code that replaces devmode_ must call
 * dropReaders, or getValue goes on answering from the old streams.
 */
#include "DevmodeInfo.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ChapterPageList.h"
#include "DevmodeAccess.h"
#include "JobInfoFormatter.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "StreamAccess.h"
#include "StringUtil.h"
#include "ThreadCache.h"

namespace {

bool hasFullSize(const DrvDevmode_S* dm) {
  return dm && uint32_t(dm->dmPublic.dmSize) + dm->dmPublic.dmDriverExtra == kDrvDevmodeSize;
}

// The job's own values (its document name, id, user, machine and time) are
// known at the start of the job; an empty value of the same name in the
// settings would hide them in the later layers, so it is left out.
std::string withoutEmptyJobValues(const std::string& text) {
  static const char* const kJobValues[] = {"jobname",         "jobid", "windowslogonusername",
                                           "hostmachinename", "date",  "timeinstant"};
  Json::Value root;
  std::string errors;
  if (!JsonParseText(text, root, errors) || !root.isObject()) return text;
  bool removed = false;
  for (const char* name : kJobValues) {
    const Json::Value* value = root.find(name, name + std::strlen(name));
    if (value && value->isString() && value->asString().empty()) {
      root.removeMember(name);
      removed = true;
    }
  }
  // With nothing removed the original text is returned, so it does not pass through the JSON
  // writer and keeps its exact form.
  if (!removed) return text;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, root);
}

}  // namespace

void DevmodeInfo::appendStream(JobInfoFormatter* collector, StreamText& kept, const uint8_t* area, size_t size) {
  // The unpacked text is kept together with the packed bytes it came from; while those bytes are
  // the same, decompression and JSON parsing are skipped. A failed unpacking is remembered as well
  // and adds nothing.
  if (kept.packed.empty() || kept.packed.size() != size || std::memcmp(kept.packed.data(), area, size) != 0) {
    std::vector<uint8_t> text;
    kept.unpacked = DecompressWithLengthPrefix(area, size, &text);
    kept.text = kept.unpacked ? withoutEmptyJobValues(std::string(text.begin(), text.end())) : std::string();
    kept.packed.assign(area, area + size);
  }
  if (kept.unpacked) collector->appendMembers(kept.text);
}

DevmodeInfo::DevmodeInfo(std::shared_ptr<TlsAccess> tls, std::shared_ptr<DevmodeValidator> validator,
                         std::u16string printer)
    : tls_(std::move(tls)), validator_(std::move(validator)), printer_(std::move(printer)) {
  std::memset(&devmode_, 0, sizeof devmode_);
}

DevmodeInfo::~DevmodeInfo() = default;

void DevmodeInfo::dropReaders() { reader_.reset(); }

bool DevmodeInfo::setDevmode(const DrvDevmode_S* dm) {
  try {
    // A devmode accepted on its checksums alone does not set validated_, so loadIntoDatabase still
    // puts it through validate later.
    if (hasFullSize(dm) && IsPublicDevmodeChecksumValid(&dm->dmPublic) &&
        IsPrivateDevmodeChecksumValid(&dm->dmPublic)) {
      devmode_ = *dm;
      dropReaders();
      return true;
    }
    std::unique_ptr<DrvDevmode_S> scratch(new DrvDevmode_S);
    std::memset(scratch.get(), 0, sizeof(DrvDevmode_S));
    // A devmode that cannot be validated is reported: the devmode held stays as it was.
    if (!validate(dm, scratch.get())) return false;
    validated_ = true;
    devmode_ = *scratch;
    dropReaders();
    return true;
  } catch (...) {
    return false;
  }
}

// Only a real run of the validator sets loaded_. A cache hit fills out without that run, so
// loaded_ stays as it was and loadIntoDatabase has to make up for it.
bool DevmodeInfo::validate(const DrvDevmode_S* in, DrvDevmode_S* out) {
  try {
    if (findValidatedDevmode(in, out)) return true;
    if (!validator_ || !validator_->validateDevmode(in, out)) return false;
    loaded_ = true;
    storeValidatedDevmode(in, out);
    return true;
  } catch (...) {
    return false;
  }
}

bool DevmodeInfo::findValidatedDevmode(const DrvDevmode_S* in, DrvDevmode_S* out) {
  // privateChecksum lies beyond the public part, so the driver extra size is checked before it is
  // read.
  if (!in || !out || !tls_ || printer_.empty() || in->dmPublic.dmDriverExtra < kDriverExtraSize) return false;
  ThreadCacheRecord* record = tls_->record();
  ValidatedDevmodeInfo_S* list = record ? record->validatedDevmodes() : nullptr;
  if (!list || !list->pValidatedDevmodeList) return false;
  const uint32_t publicKey = ComputePublicDevmodeChecksum(&in->dmPublic);
  for (uint32_t i = 0; i < list->count && i < kThreadCacheEntries; ++i) {
    const ValidatedDevmode& e = list->pValidatedDevmodeList[i];
    // An entry matches on three things together: the computed public checksum, the private
    // checksum as stored in the input, and the printer name. The same devmode validated for
    // another printer is therefore no hit.
    if (e.publicChecksum == publicKey && e.storedChecksum == in->privateChecksum && e.printer == printer_ &&
        e.devmode) {
      std::memcpy(out, e.devmode, kDrvDevmodeSize);
      return true;
    }
  }
  return false;
}

void DevmodeInfo::storeValidatedDevmode(const DrvDevmode_S* in, const DrvDevmode_S* out) {
  if (!in || !out || !tls_ || printer_.empty() || in->dmPublic.dmDriverExtra < kDriverExtraSize) return;
  ThreadCacheRecord* record = tls_->record();
  ValidatedDevmodeInfo_S* list = record ? record->validatedDevmodes() : nullptr;
  // A full list takes no more entries and none is replaced; later devmodes are simply validated
  // each time.
  if (!list || !list->pValidatedDevmodeList || list->count >= kThreadCacheEntries) return;
  ValidatedDevmode& e = list->pValidatedDevmodeList[list->count];
  // A slot may already own a buffer, which is then reused. When allocation fails the result just
  // goes uncached.
  if (!e.devmode) e.devmode = static_cast<uint8_t*>(std::malloc(kDrvDevmodeSize));
  if (!e.devmode) return;
  e.publicChecksum = ComputePublicDevmodeChecksum(&in->dmPublic);
  e.storedChecksum = in->privateChecksum;
  e.printer = printer_;
  std::memcpy(e.devmode, out, kDrvDevmodeSize);
  // Counted last, so a lookup never sees a half-filled entry.
  ++list->count;
}

void DevmodeInfo::loadIntoDatabase() {
  try {
    if (loaded_) return;
    // First the held devmode is replaced by its validated form. If that came from the cache, or
    // failed, loaded_ is still false and the validator runs once more without an output. loaded_
    // is set whatever that run returns, so it is not repeated for each page.
    if (!validated_) {
      std::unique_ptr<DrvDevmode_S> scratch(new DrvDevmode_S);
      std::memset(scratch.get(), 0, sizeof(DrvDevmode_S));
      if (validate(&devmode_, scratch.get())) {
        devmode_ = *scratch;
        dropReaders();
        validated_ = true;
      }
    }
    if (!loaded_ && validator_) {
      validator_->validateDevmode(&devmode_, nullptr);
      loaded_ = true;
    }
  } catch (...) {
  }
}

bool DevmodeInfo::getValue(const std::u16string& name, std::u16string& value) {
  try {
    // The reader is built at the first lookup and reused until dropReaders.
    if (!reader_) reader_ = std::shared_ptr<DevmodeAccess>(CreateDevmodeAccess(&devmode_));
    if (!reader_ || name.empty()) return false;
    value = reader_->getValue(name);
    return !value.empty();
  } catch (...) {
    value.clear();
    return false;
  }
}

DevmodeInfo::PageValues DevmodeInfo::chapterPage(uint32_t page) {
  PageValues values;
  if (!chapters_) {
    std::u16string text;
    getValue(u"chapterpages_setting", text);
    chapters_ = ParseChapterPages(text);  // tried again at the next page when it does not parse
    if (!chapters_) return values;
  }
  const int32_t number = static_cast<int32_t>(page);
  std::u16string tray, mode;
  if (chapters_->getTrayName(number, tray) && !tray.empty())
    values.emplace_back(u"chapterpages_inputtray_bypage", tray);
  if (chapters_->getPrintMode(number, mode) && !mode.empty())
    values.emplace_back(u"chapterpages_printmode_bypage", mode);
  return values;
}

uint32_t DevmodeInfo::getTickStamp() const { return devmode_.stamp; }

void DevmodeInfo::setTickStamp(uint32_t stamp) {
  // Zero is ignored, so an existing stamp cannot be cleared this way.
  if (stamp != 0) devmode_.stamp = stamp;
}

// Takes over the other object's devmode but keeps this one's copies, orientation, paper,
// resolution and pixel fields and its graphicsmode setting. Those are read first, because
// setDevmode at the end overwrites devmode_.
void DevmodeInfo::adoptDevmode(std::shared_ptr<DevmodeInfo> other) {
  try {
    if (!other) return;
    const PublicDevmode_S mine = devmode_.dmPublic;
    std::u16string graphicsMode;
    getValue(u"graphicsmode", graphicsMode);

    std::unique_ptr<DrvDevmode_S> buffer(new DrvDevmode_S(*other->devmode()));
    other.reset();
    PublicDevmode_S& p = buffer->dmPublic;
    p.dmCopies = mine.dmCopies;
    p.dmOrientation = mine.dmOrientation;
    p.dmPaperSize = mine.dmPaperSize;
    p.dmPaperLength = mine.dmPaperLength;
    p.dmPaperWidth = mine.dmPaperWidth;
    p.dmPrintQuality = mine.dmPrintQuality;
    p.dmYResolution = mine.dmYResolution;
    p.dmBitsPerPel = mine.dmBitsPerPel;
    p.dmPelsWidth = mine.dmPelsWidth;
    p.dmPelsHeight = mine.dmPelsHeight;

    std::vector<uint8_t> area(buffer->devmodeStream, buffer->devmodeStream + kDevmodeStreamSize);
    if (std::unique_ptr<StreamAccess> stream = CreateStreamAccess(&area)) {
      stream->setValue(u"graphicsmode", graphicsMode);
      stream->save();
      if (area.size() < kDevmodeStreamSize) {
        // The area has a fixed size, so it is cleared first; otherwise the tail of the old stream
        // would remain behind a shorter new one.
        std::memset(buffer->devmodeStream, 0, kDevmodeStreamSize);
        std::memcpy(buffer->devmodeStream, area.data(), area.size());
      }
    }
    dropReaders();
    // Both flags described the old devmode. They are cleared before setDevmode, which can accept
    // the new one without touching them.
    validated_ = false;
    loaded_ = false;
    // Computed after the last change to the buffer, since the edited stream no longer fits the
    // checksum copied from the other devmode.
    buffer->privateChecksum = ComputePrivateDevmodeChecksum(&buffer->dmPublic);
    setDevmode(buffer.get());
  } catch (...) {
  }
}

bool DevmodeInfo::collectJobSettings(JobInfoFormatter* collector, uint32_t page) {
  try {
    if (!collector) return false;
    loadIntoDatabase();
    // Page 0 stands for the job as a whole and gets no chapter values.
    collectWith(*collector, page != 0 ? chapterPage(page) : PageValues());
    return true;
  } catch (...) {
    return false;
  }
}

void DevmodeInfo::collectWith(JobInfoFormatter& collector, const PageValues& chapter) {
  JobInfoFormatter::collectFromDevmode(&devmode_.dmPublic, collector);
  // The page's values are written into a copy, so devmode_ keeps the job's own and the next page
  // starts from them again.
  std::vector<uint8_t> area(devmode_.devmodeStream, devmode_.devmodeStream + kDevmodeStreamSize);
  // The stream holds the job's values of the page settings too: the page's
  // own replace them there, so that the text names each setting once.
  if (!chapter.empty())
    if (std::unique_ptr<StreamAccess> stream = CreateStreamAccess(&area)) {
      for (const auto& value : chapter) stream->setValue(value.first, value.second);
      stream->save();
    }
  appendStream(&collector, devmodeText_, area.data(), area.size());
  if (devmode_.pluginStreamFlag != 0) appendStream(&collector, pluginText_, devmode_.pluginStream, kPluginStreamSize);
  for (const auto& value : chapter) collector.add(value.first, value.second);
}

bool DevmodeInfo::pageSettingsText(uint32_t page, std::string& text) {
  try {
    loadIntoDatabase();
    PageText& kept = pageText_;
    // The kept text is reused only if the whole devmode is byte for byte the same and the page has
    // the same chapter values. Pages with equal tray and print mode thus share one text.
    const bool sameDevmode = kept.kept && std::memcmp(&kept.devmode, &devmode_, sizeof devmode_) == 0;
    // Without a chapter list that parsed, the same devmode gives none again.
    PageValues chapter = sameDevmode && !chapters_ ? PageValues() : chapterPage(page);
    if (sameDevmode && kept.chapter == chapter) {
      text = kept.text;
      return true;
    }
    // Marked invalid before rebuilding, so a failure halfway cannot leave an old text that looks
    // current.
    kept.kept = false;
    JobInfoFormatter formatter;
    bool collected = true;
    try {
      collectWith(formatter, page != 0 ? chapter : PageValues());
    } catch (...) {
      // What was gathered before the failure is still formatted and returned, but it is not kept,
      // so the next call collects again.
      collected = false;
    }
    if (!formatter.format(text)) return false;
    if (collected) {
      kept.devmode = devmode_;
      kept.chapter = std::move(chapter);
      kept.text = text;
      kept.kept = true;
    }
    return true;
  } catch (...) {
    pageText_.kept = false;
    return false;
  }
}
