// The translator context: device, writer and the PCL XL level image
// interface of one job, made together and destroyed together.
#include "XlTranslator.h"

#include <new>

#include "XLStateWriters.h"
#include "XLSteps.h"
#include "XLText.h"
#include "XlImageSteps.h"

namespace {

// Undoes the page's pushed graphics states one by one, then flushes and sets the default CTM. The
// first failing step ends it with 0, and a count of 0 goes straight to the flush.
int restoreClass20(XLGraphicsContext& g, const XlPageRestore& record) {
  for (uint8_t i = 0; i < record.pushed; ++i) {
    if (!XL_PopGS(g.stream)) {
      return 0;
    }
  }
  return XL_FlushPending(g) && XL_SetPageDefaultCTM(g.stream);
}

// Takes the record only to share a signature with restoreClass20, so that either function fits the
// writer's restore pointer.
int restorePlain(XLGraphicsContext& g, const XlPageRestore&) { return XL_FlushPending(g); }

}  // namespace

// Reads the fourth field of the group: 289 gives 85 and 290 gives 90. No settings, a missing
// group, fewer than four fields or another value all give 70.
uint8_t XL_JpegQuality(const XLPrintMode* settings) {
  std::vector<int32_t> fields;
  if (!settings || !settings->getGroup("ImageQuality", fields) || fields.size() < 4) {
    return 70;
  }
  switch (fields[3]) {
    case 289:
      return 85;
    case 290:
      return 90;
    default:
      return 70;
  }
}

int XL_CreateWriter(XLStreamRef stream, ResourceSpool* spool, PrintQuality* quality, const XLPrintMode* settings,
                    XlWriter** out) {
  if (!out) {
    return 0;
  }
  *out = nullptr;
  XlWriter* writer = new (std::nothrow) XlWriter;
  if (!writer) {
    return 0;
  }
  // Has to come before the move below, which empties the local stream reference. On failure the
  // writer holds nothing else yet, so a plain delete is enough.
  if (!XL_ResourceEntry::create(stream, 0, settings ? 32 : 0, 0, &writer->g.resources)) {
    delete writer;
    return 0;
  }
  writer->g.stream = std::move(stream);
  writer->g.quality = quality;
  writer->g.spool = spool;
  // Shared by all writers and not freed by XL_DestroyWriter.
  writer->g.jpeg = &PixelJpegEncoder::instance();
  *out = writer;
  return 1;
}

// The resource list is cleared through the writer's own stream, so that must happen before the
// delete. A null writer counts as success.
int XL_DestroyWriter(XlWriter* writer) {
  if (writer) {
    XL_ResourceList::clear(writer->g.stream, writer->g.resources);
  }
  delete writer;
  return 1;
}

// The page stack is kept as a pointer, so it must outlive the drawing of the page.
int XL_BeginPageWriter(XlWriter* writer, const XLElementStack* pageStack, uint32_t xResolution, uint32_t yResolution) {
  if (!writer || !writer->g.quality) {
    return 0;
  }
  writer->g.elements = pageStack;
  // State writers, init-graphics routine and the image compression record
  // (JPEG 7; run-length for class 2.0, delta row otherwise).
  if (!XL_BeginPageGraphics(writer->g, writer->g.page.offsetX, writer->g.page.offsetY)) {
    return 0;
  }
  writer->restore.xResolution = xResolution;
  writer->restore.yResolution = yResolution;
  writer->restore.pushed = 0;
  writer->restore.flag = 0;
  // Picked once per page, after the protocol class is known: class 2.0 pops states and resets the
  // CTM, the others only flush.
  writer->restore.restore = writer->g.quality->protocolClass == kClass20 ? restoreClass20 : restorePlain;
  return 1;
}

// Writes the downloads per page only if the resource entry's flag is 1. Having nothing to write is
// a success.
int XL_EndPageFonts(XlWriter* writer) {
  if (writer && writer->g.resources && writer->g.resources->first == 1) {
    XL_FontDownloadList::write(writer->g.stream, writer->g.resources->downloads);
  }
  return 1;
}

// Same list as at page end, but written without looking at the flag.
int XL_EndJobFonts(XlWriter* writer) {
  if (writer && writer->g.resources) {
    XL_FontDownloadList::write(writer->g.stream, writer->g.resources->downloads);
  }
  return 1;
}

// Writer and device hold separate references, and both are switched so that their output does not
// split over two streams. A null stream is refused before either is touched.
int XL_SetOutputStream(XlTranslator* translator, XLStreamRef stream) {
  if (!translator || !stream) {
    return 0;
  }
  if (translator->writer) {
    translator->writer->g.stream = stream;
  }
  if (translator->device) {
    translator->device->stream = stream;
  }
  return 1;
}

void XL_DestroyTranslator(XlTranslator* translator) {
  if (!translator) {
    return;
  }
  // The image interface goes first: its output stage calls into the writer.
  if (translator->image && !ISM_Ent_Destroy(translator->image)) {
    delete translator->image;  // an emptied handle
  }
  // The writer goes before the device because its quality pointer refers to the record the device
  // owns.
  if (translator->writer) {
    XL_DestroyWriter(translator->writer);
  }
  if (translator->device) {
    XL_DestroyDevice(translator->device);
  }
  delete translator;
}

int XL_CreateTranslator(const PrintJobRecord* job, XLStreamRef stream, const XLPrintMode* settings,
                        ResourceSpool* spool, XlTranslator** out) {
  if (!out) {
    return 0;
  }
  *out = nullptr;
  XlTranslator* t = new (std::nothrow) XlTranslator;
  if (!t) {
    return 0;
  }
  t->job = job;
  // Each stage runs only if the one before succeeded. After a failure the half-built translator
  // goes to XL_DestroyTranslator, which skips the members not yet made, and the caller's pointer
  // stays null.
  bool ok = XL_CreateDevice(&t->device, stream, settings) && XL_InitJobParams(t->device);
  if (ok) {
    t->jpegQuality = XL_JpegQuality(settings);
    ok = XL_CreateWriter(stream, spool, t->device->quality.get(), settings, &t->writer);
  }
  if (ok) {
    IsmParam param;
    param.mode = 3;
    // The step functions and the hook cast this pointer back to XlWriter, so it must be the writer
    // and not the translator.
    param.user = t->writer;
    param.beginImage = XL_BeginImageStep;
    param.transferImage = XL_ReadImageStep;
    param.endImage = XL_EndImageStep;
    param.hook = XL_ImageHook;
    param.resourceSpool = spool;
    t->image = ISM_Ent_Create(&param);
    // A handle without an object is a failure as well; the destroy routine deletes such a handle
    // itself.
    ok = t->image && t->image->object;
  }
  if (!ok) {
    XL_DestroyTranslator(t);
    return 0;
  }
  *out = t;
  return 1;
}
