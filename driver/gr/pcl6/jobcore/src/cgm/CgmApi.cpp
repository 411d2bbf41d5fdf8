// The drawing-command interface over the PCL XL translator: job and page
// frame, device geometry and the CTM, attribute recording, painting, text,
// images through the image-processing stage and pattern resources.
#include "CgmApi.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "GenericResourceCreater.h"
#include "ResourceSpool.h"
#include "XLJob.h"
#include "XLStateWriters.h"
#include "XLSteps.h"
#include "XlTranslator.h"

namespace {

// Gives null both for an empty handle and for one whose shared cell was emptied by a failure or an
// end made through another copy of the handle. Callers test the result and not the handle.
CgmContext* live(const CgmHandle& handle) { return handle ? handle->context : nullptr; }

bool finite(float v) { return std::isfinite(v); }

// The context lies inside the translator's writer, so the pointer is good only as long as the
// translator. A flush can release the translator from an image output, so callers fetch this again
// after each flush.
XLGraphicsContext* writer(CgmContext& c) {
  return c.translator && c.translator->writer ? &c.translator->writer->g : nullptr;
}

// The translator goes with everything the writer was given by this context.
void releaseTranslator(CgmContext& c) {
  if (c.translator) {
    if (XlWriter* w = c.translator->writer) {
      w->g.elements = nullptr;
    }
    XL_DestroyTranslator(c.translator);
    c.translator = nullptr;
  }
}

// The spool is made without size limits, so it is always within them; at a
// page end (mode 1) the resources that live for the page are dropped.
bool spoolWithinLimits(ResourceSpool* spool, int32_t mode) {
  // The result is false only for a missing spool. Mode 2, used at the job's end, drops nothing
  // here, because ResourceSpool::destroy follows in destroyContext.
  if (!spool) {
    return false;
  }
  if (mode == 1) {
    ResourceSpool::purge(spool, 1);
  }
  return true;
}

void destroyImageHandle(IsmHandle& image) {
  // The handle is deleted here only when ISM_Ent_Destroy answers zero. Clearing the pointer
  // afterwards lets CGM_EndJob call this first and destroyContext call it again with no effect.
  if (image && !ISM_Ent_Destroy(image)) {
    delete image;  // an emptied handle
  }
  image = nullptr;
}

// Tears down in order of dependence: the image stage, which calls back into this context, then the
// translator, the page whose view the writer was given, the creator, and last the spool that the
// others were handed at creation. Null is accepted, which the destructor of an emptied cell relies
// on.
void destroyContext(CgmContext* c) {
  if (!c) {
    return;
  }
  // Held images must not reach a translator that is going away.
  c->closing = true;
  destroyImageHandle(c->image);
  releaseTranslator(*c);
  c->page.reset();
  c->creator.reset();
  if (c->spool) {
    spoolWithinLimits(c->spool, 2);
    ResourceSpool::destroy(c->spool);
    c->spool = nullptr;
  }
  delete c;
}

// The failure rule: the context is destroyed, the shared cell emptied and
// the caller's handle released.
int32_t failed(CgmHandle& handle) {
  if (handle) {
    CgmContext* c = handle->context;
    // The cell is emptied before the teardown, so other copies of the handle already see no
    // context and the cell's destructor cannot destroy it a second time.
    handle->context = nullptr;
    destroyContext(c);
  }
  handle.reset();
  return 0;
}

void touch(CgmContext& c, uint8_t parts) {
  if (c.page) {
    c.page->view.invalidate(parts);
  }
}

// Runs one call: the handle (and the page when needed) must be there; a
// body answering false, or throwing, fails the call. The parts of the
// page's view the call may change are marked stale before and after it.
template <typename Body>
int32_t runChanging(uint8_t parts, CgmHandle& handle, bool needPage, Body&& body) {
  CgmContext* c = live(handle);
  // A missing page counts as a failed call like any other: it ends the whole job for every holder
  // of the handle, not just this call.
  if (!c || (needPage && (!c->page || !c->page->current()))) {
    return failed(handle);
  }
  // Marked before the body, so that whatever the body writes, held images included, is built from
  // the state as it is now. Marked again after it, so that nothing cached while the body ran
  // outlives the change.
  touch(*c, parts);
  bool ok = false;
  try {
    ok = body(*c);
  } catch (...) {
    // An exception, such as a failed allocation in a vector or string, becomes an ordinary failure
    // and does not cross the interface.
    ok = false;
  }
  if (!ok) {
    return failed(handle);
  }
  // CGM_EndPage comes back without a page and CGM_SetOutputStream may never have had one; touch
  // does nothing in that case.
  touch(*c, parts);
  return 1;
}

// A call that may change any part of the page's state.
template <typename Body>
int32_t run(CgmHandle& handle, bool needPage, Body&& body) {
  return runChanging(kCgmViewAll, handle, needPage, std::forward<Body>(body));
}

// Held images are drawn with the page's state as it stands. The view
// needs no marking here: each call marks what it changes, and the image
// outputs mark the clip they draw with.
bool flush(CgmContext& c) { return c.image && ISM_Ent_Flush(c.image) == 1 && c.translator; }

// Dereferences without a test, so it may be used only in bodies started with needPage set, or
// after CGM_BeginPage has pushed the first state.
CgmGraphicsState& state(CgmContext& c) { return *c.page->current(); }

// --- geometry ----------------------------------------------------------------

bool scaled(float factor, int32_t pageResolution, int32_t deviceResolution, int32_t value, int32_t& out) {
  if (pageResolution == 0) {
    return false;
  }
  // Worked out in double and cut towards zero: with factor 1, page resolution 600 and device
  // resolution 300, a value of 101 gives 50.5 and so 50, and -101 gives -50.
  const double v = std::trunc(double(factor) * deviceResolution * value / pageResolution);
  // The negated range test also turns away NaN, which fails both comparisons. Without it the cast
  // to int32_t would be undefined for such values.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) {
    return false;
  }
  out = int32_t(v);
  return true;
}

// Page size and offsets in device units.
bool deviceGeometry(CgmContext& c) {
  const CgmPageDefinition& p = c.page->definition;
  CgmDeviceGeometry& d = c.device;
  const float f = CgmUnitFactor(p.unit, d.unit);
  return f != 0 && scaled(f, p.xResolution, d.xResolution, p.width, d.width) &&
         scaled(f, p.yResolution, d.yResolution, p.height, d.height) &&
         scaled(f, p.xResolution, d.xResolution, p.xOffset, d.xOffset) &&
         scaled(f, p.yResolution, d.yResolution, p.yOffset, d.yOffset);
}

// The CTM that takes page coordinates to device coordinates.
bool ctmFromPage(CgmContext& c, CgmGraphicsState& s) {
  const CgmPageDefinition& p = c.page->definition;
  const CgmDeviceGeometry& d = c.device;
  const float f = CgmUnitFactor(p.unit, d.unit);
  if (f == 0 || p.xResolution == 0 || p.yResolution == 0) {
    return false;
  }
  // The exclusive or leaves only the origin bits in which page and device differ; equal origins
  // give 0. The offsets of this matrix come from the device size and are already in device units,
  // so the scaling below leaves tx and ty alone.
  CgmMatrix m = CgmOriginTransform(p.origin ^ d.origin, float(d.width), float(d.height));
  // Device units per page unit: with factor 1, a 600 page on a 300 device gives 0.5, so page x
  // 1000 lands 500 device units along.
  const float sx = float(d.xResolution) * f / float(p.xResolution);
  const float sy = float(d.yResolution) * f / float(p.yResolution);
  m.a *= sx;
  m.b *= sx;
  m.c *= sy;
  m.d *= sy;
  s.ctm.matrix = m;
  s.ctm.definition = CgmCoordDefinition{p.unit, p.origin, p.xResolution, p.yResolution};
  return true;
}

// --- image-processing outputs ------------------------------------------------

int beginImageOutput(void* user, int32_t colourMapping, int32_t colourDepth, int32_t compression, uint8_t rowAlignment,
                     int32_t sourceWidth, int32_t sourceHeight, float x, float y, float width, float height,
                     uint8_t flag, IsmExtParam* ext) {
  auto c = static_cast<CgmContext*>(user);
  if (!c || c->closing) {
    return 0;
  }
  if (!c->translator || !c->page || !c->page->current() || !ext) {
    releaseTranslator(*c);
    return 0;
  }
  CgmPageState& page = *c->page;
  CgmGraphicsState& s = *page.current();
  // Bit 0 is set by CGM_BeginImage when the page's own clip applies. When it is clear, the image
  // brings its clip in ext, and that clip stands in for the page's clip while this image is begun.
  const bool ownClip = (flag & 1) == 0;
  if (ownClip) {
    // The image's clip: its rectangle, or none when it is all zero.
    page.imageClip.clear();
    if (ext->clipLeft || ext->clipTop || ext->clipRight || ext->clipBottom) {
      page.imageClip.append(CgmPathElement::shape(
          kCgmRectangle, 1,
          CgmRect{float(ext->clipLeft), float(ext->clipTop), float(ext->clipRight), float(ext->clipBottom)}));
    }
    page.imageClipActive = true;
    // The new serial, the raised counter and the stale view all mark the clip as changed, so that
    // the image's clip is not taken for the one last used. The same is done after the image has
    // begun, when the page's clip is back in force.
    page.imageClipSerial = CgmNextClipSerial();
    ++s.clip.counter;
    page.view.invalidate();
  }
  // The image's place was recorded in page coordinates and goes through the CTM only now. That is
  // why a call that alters the CTM must flush held images first.
  const CgmRect box = CgmImageBox(s.ctm.matrix, x, y, width, height);
  ext->jpegQuality = c->translator->jpegQuality;
  const int ok = ISM_Ent_BeginImage(c->translator->image, colourMapping, colourDepth, compression, rowAlignment,
                                    sourceWidth, sourceHeight, ISM_FloatBits(box.x0), ISM_FloatBits(box.y0),
                                    ISM_FloatBits(box.x1 - box.x0), ISM_FloatBits(box.y1 - box.y0), flag, ext);
  // Runs whether or not the image began, so a failure does not leave the image's clip active on
  // the page.
  if (ownClip) {
    page.imageClipActive = false;
    page.imageClip.clear();
    ++s.clip.counter;
    page.view.invalidate();
  }
  if (!ok) {
    releaseTranslator(*c);
    return 0;
  }
  return 1;
}

// Passes a band of rows on to the translator's own image stage. On failure it drops the
// translator, so the API call that caused the output fails through its own translator test.
int transferImageOutput(void* user, uint32_t startLine, uint32_t lineCount, uint32_t byteLength, uint8_t* rows) {
  auto c = static_cast<CgmContext*>(user);
  if (!c || c->closing) {
    return 0;
  }
  if (!c->translator || !ISM_Ent_TransferImage(c->translator->image, startLine, lineCount, byteLength, rows)) {
    releaseTranslator(*c);
    return 0;
  }
  return 1;
}

// During teardown the closing flag makes this answer 0 without touching the translator, as the
// other two outputs do.
int endImageOutput(void* user) {
  auto c = static_cast<CgmContext*>(user);
  if (!c || c->closing) {
    return 0;
  }
  if (!c->translator || !ISM_Ent_EndImage(c->translator->image)) {
    releaseTranslator(*c);
    return 0;
  }
  return 1;
}

// --- colours -----------------------------------------------------------------

bool setPaintColour(CgmContext& c, bool brush, int32_t space, const uint8_t* bytes) {
  CgmGraphicsState& s = state(c);
  const int32_t length = CgmColourBytes(space);
  // A length of zero or less stands for an unknown space. The test also keeps the casts to size_t
  // below from turning a negative length into a huge one.
  if (!bytes || s.colourSpace.code != space || length <= 0) {
    return false;
  }
  if (brush) {
    const CgmBrushInfo info = s.brushInfo();
    // Setting the same solid brush again keeps images held, so they can still be grouped. Only
    // kind 1 can match; a null brush (0) or a pattern brush (2) always leads to a flush.
    const bool same =
        info.kind == 1 && info.colourSpace == space && std::memcmp(info.colour, bytes, size_t(length)) == 0;
    if (!same && !flush(c)) {
      return false;
    }
  }
  CgmPaint& p = brush ? s.brush : s.pen;
  p.patternName.clear();
  p.colourSpace = space;
  p.kind = 1;
  // Cleared over the full array first, so a one-byte gray set after a twelve-byte colour leaves no
  // old bytes behind it.
  std::memset(p.colour, 0, sizeof p.colour);
  std::memcpy(p.colour, bytes, size_t(length));
  return true;
}

bool setNullPaint(CgmContext& c, bool brush) {
  CgmGraphicsState& s = state(c);
  CgmPaint& p = brush ? s.brush : s.pen;
  // A brush that is already null changes nothing a held image could see, so the flush is skipped.
  if (brush && p.kind != 0 && !flush(c)) {
    return false;
  }
  p.patternName.clear();
  p.kind = 0;
  p.colourSpace = s.colourSpace.code;
  return true;
}

// Unlike a solid colour, a pattern brush is not compared with the present one: it flushes each
// time, even when the same name and size are given again. The CTM is applied now, so a later
// change of the CTM does not alter the recorded size.
bool setPaintPattern(CgmContext& c, bool brush, const char* name, int32_t v0, int32_t v1, float width, float height) {
  if (!name || !*name || !finite(width) || !finite(height) || !(width > 0) || !(height > 0)) {
    return false;
  }
  if (brush && !flush(c)) {
    return false;
  }
  CgmGraphicsState& s = state(c);
  CgmPaint& p = brush ? s.brush : s.pen;
  const CgmMatrix& m = s.ctm.matrix;
  // The pattern's size on the page: the lengths of the CTM's axes, so that
  // a flipped or turned page keeps a positive size.
  const float w = width * float(std::hypot(double(m.a), double(m.b)));
  const float h = height * float(std::hypot(double(m.c), double(m.d)));
  if (!finite(w) || !finite(h)) {
    return false;
  }
  p.kind = 2;
  p.colourSpace = s.colourSpace.code;
  p.patternName = name;
  p.patternValues[0] = v0;
  p.patternValues[1] = v1;
  p.width = w;
  p.height = h;
  return true;
}

// --- page transforms ---------------------------------------------------------

template <typename Step>
bool pageTransform(CgmContext& c, Step step) {
  XLGraphicsContext* g = writer(c);
  // The order matters: held images go out under the old transform, the writer is fetched anew
  // because that flush may have released it, pending page state is written, and only then does the
  // transform reach the stream.
  if (!flush(c) || !(g = writer(c)) || !XL_FlushPageState(*g) || !step(*g)) {
    return false;
  }
  // Points gathered before the step belong to the old transform and would land elsewhere under the
  // new one, so the path is dropped.
  state(c).path.clear();
  return true;
}

bool addPoints(CgmContext& c, int32_t kind, int32_t flags, uint32_t count, const CgmPointF* points) {
  CgmGraphicsState& s = state(c);
  return s.path.addPoints(kind, flags, count, points, s.ctm.matrix);
}

// Needs a non-null text and stops after 0x8000 units. Callers look at the unit at the returned
// index: if it is not zero, the name is longer than 32768 units and is refused.
size_t wideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0 && n < 0x8000) {
    ++n;
  }
  return n;
}

// The font steps answer like the creator: 0, or -1 (the context then goes).
template <typename Body>
int32_t creatorStep(CgmHandle& handle, Body&& body) {
  CgmContext* c = live(handle);
  if (!c || !c->creator) {
    failed(handle);
    return -1;
  }
  int32_t result = -1;
  try {
    result = body(*c->creator);
  } catch (...) {
    result = -1;
  }
  if (result != 0) {
    failed(handle);
    return -1;
  }
  return 0;
}

}  // namespace

// After CGM_EndJob or a failed call the cell is already empty, and this does nothing.
CgmHandleCell::~CgmHandleCell() {
  // The last holder let go without ending the job.
  destroyContext(context);
}

CgmContext* CGM_Context(const CgmHandle& handle) { return live(handle); }

CgmGraphicsState* CGM_CurrentState(const CgmHandle& handle) {
  CgmContext* c = live(handle);
  return c && c->page ? c->page->current() : nullptr;
}

// --- job ---------------------------------------------------------------------

int32_t CGM_BeginJob(CgmHandle& out, const PrintJobRecord* job, const XLStreamRef& stream,
                     const XLPrintMode* printMode) {
  out.reset();
  if (!job || !stream || !printMode) {
    return 0;
  }
  CgmHandle cell;
  CgmContext* c = nullptr;
  try {
    cell = std::make_shared<CgmHandleCell>();
    c = new CgmContext;
  } catch (const std::bad_alloc&) {
    delete c;
    return 0;
  }
  c->imageMode = 1;
  // The two creators report success differently: 1 from the spool, 0 from the resource creater.
  // The spool comes first because the creater and the translator are both given it.
  bool ok = ResourceSpool::create(&c->spool) == 1 && GenericResourceCreater::create(c->creator, c->spool) == 0;
  if (ok) {
    c->printMode = printMode;
    ok = XL_CreateTranslator(job, stream, printMode, c->spool, &c->translator) == 1 && writer(*c);
  }
  if (ok) {
    IsmParam param;
    param.mode = c->imageMode;
    // The image stage keeps calling back with this raw pointer, so the context must stay at this
    // address until the image handle is destroyed.
    param.user = c;
    param.beginImage = beginImageOutput;
    param.transferImage = transferImageOutput;
    param.endImage = endImageOutput;
    param.hook = nullptr;
    param.resourceSpool = c->spool;
    c->image = ISM_Ent_Create(&param);
    // A handle without an object is also a failure; destroyContext then takes care of the emptied
    // handle.
    ok = c->image && c->image->object;
  }
  if (!ok) {
    // The cell does not own the context yet, so the context is destroyed directly.
    destroyContext(c);
    return 0;
  }
  cell->context = c;
  out = std::move(cell);
  return 1;
}

// The handle is given up whatever the result, so a second call finds no context and answers 0.
// Images still held at this point are dropped and not drawn; CGM_EndPage is where they are
// flushed.
int32_t CGM_EndJob(CgmHandle& handle) {
  CgmContext* c = live(handle);
  if (!c) {
    handle.reset();
    return 0;
  }
  handle->context = nullptr;
  handle.reset();
  c->closing = true;
  destroyImageHandle(c->image);
  bool ok = c->translator != nullptr;
  if (c->translator) {
    // The fonts are ended while the job is still open. If that fails, the job's end is not sent at
    // all, and the call answers 0.
    if (!XL_EndJobFonts(c->translator->writer)) {
      ok = false;
    } else if (XL_TransEndJob(c->translator->device, c->translator->job) != 1) {
      ok = false;  // the job's end did not reach the printer: the job failed
    }
    // A repeat inside destroyContext is harmless, because the pointer is null by then.
    releaseTranslator(*c);
  }
  // The spool test stands first so that it runs even when ok is already false.
  ok = spoolWithinLimits(c->spool, 2) && ok;
  destroyContext(c);
  return ok ? 1 : 0;
}

// A null stream is not an error: the call succeeds and the present stream stays. No page is
// needed.
int32_t CGM_SetOutputStream(CgmHandle& handle, const XLStreamRef& stream) {
  return run(handle, false, [&](CgmContext& c) {
    if (stream && c.translator) {
      XL_SetOutputStream(c.translator, stream);
    }
    return true;
  });
}

// --- page --------------------------------------------------------------------

int32_t CGM_BeginPage(CgmHandle& handle, const CgmPageDefinition* page, const PagePaperRecord* paper) {
  return run(handle, false, [&](CgmContext& c) {
    // Pages do not nest: a page still open fails the call. The unsigned casts turn negative codes
    // into large numbers, so one comparison checks both ends of the range, and the positive
    // resolutions protect the divisions that follow.
    if (!page || c.page || !c.translator || page->width <= 0 || page->height <= 0 || page->xResolution <= 0 ||
        page->yResolution <= 0 || uint32_t(page->unit) > 2 || uint32_t(page->origin) > 3) {
      return false;
    }
    c.page = std::make_unique<CgmPageState>();
    // The first state is the bottom of the stack. CGM_PopGS never removes it, so current() has a
    // state for as long as the page lasts.
    if (!c.page->states.push() || !c.page->current()->create() || !c.page->current()->reset()) {
      return false;
    }
    c.page->definition = *page;
    const XLJobParams& params = c.translator->device->jobParams;
    c.device.unit = int32_t(params.unitIndex);
    c.device.origin = int32_t(params.second);
    c.device.xResolution = int32_t(params.xResolution);
    c.device.yResolution = int32_t(params.yResolution);
    // deviceGeometry fills in the size that ctmFromPage uses for the origin change, so the two
    // cannot be swapped.
    if (!deviceGeometry(c) || c.device.width <= 0 || c.device.height <= 0 || !ctmFromPage(c, *c.page->current())) {
      return false;
    }
    XlTranslator* t = c.translator;
    if (!XL_StartJob(t->job, t->device, uint32_t(c.device.width), uint32_t(c.device.height), c.device.xOffset,
                     c.device.yOffset, paper)) {
      return false;
    }
    t->writer->g.page.offsetX = c.device.xOffset;
    t->writer->g.page.offsetY = c.device.yOffset;
    // The writer receives the address of the page's view, so the page must not be freed while the
    // writer can still read it. CGM_EndPage and destroyContext both clear g.elements before the
    // page goes.
    return XL_BeginPageWriter(t->writer, &c.page->view, uint32_t(c.device.xResolution),
                              uint32_t(c.device.yResolution)) == 1;
  });
}

int32_t CGM_EndPage(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    // Held images belong to this page and have to be written before the page is closed.
    if (!flush(c) || !c.translator) {
      return false;
    }
    if (!XL_TransEndPage(c.translator->device) || !XL_EndPageFonts(c.translator->writer)) {
      return false;
    }
    if (!spoolWithinLimits(c.spool, 1)) {
      return false;
    }
    // Detached before the page is reset, because the view is part of the page. The open resource
    // is forgotten too, since the purge just above may have dropped it.
    c.translator->writer->g.elements = nullptr;
    c.page.reset();
    c.currentResource = nullptr;
    return true;
  });
}

int32_t CGM_InitGraphics(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    // Images are flushed while the old states still exist. The stack is reset next, and only then
    // is the CTM set, because it has to go into the state that remains.
    if (!flush(c) || !deviceGeometry(c) || !CgmResetStack(c.page->states) || !ctmFromPage(c, *c.page->current())) {
      return false;
    }
    // The state has changed within this body, and the writer is about to use the view. The marks
    // made around the call would be too early or too late for that.
    touch(c, kCgmViewAll);
    XLGraphicsContext* g = writer(c);
    return g && XL_InitGraphics(*g) == 1;
  });
}

int32_t CGM_SetDefaultCTM(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    XLGraphicsContext* g = nullptr;
    // The writer returns to its default first; the recorded CTM is rebuilt only after that has
    // succeeded, so the two stay in step.
    if (!flush(c) || !(g = writer(c)) || !XL_SetDefaultCTM(*g)) {
      return false;
    }
    if (!deviceGeometry(c) || c.device.xResolution == 0 || c.device.yResolution == 0 || uint32_t(c.device.unit) > 3) {
      return false;
    }
    return ctmFromPage(c, state(c));
  });
}

int32_t CGM_DefineCoordinateSystem(CgmHandle& handle, const CgmCoordinateSystem& system) {
  // Makes the matrix from the new system to the current one and joins it to the CTM, so each
  // definition builds on the one before it and does not start again from the page.
  return run(handle, true, [&](CgmContext& c) {
    if (uint32_t(system.unit) > 2 || uint32_t(system.origin) > 3 || system.xUnits == 0 || system.yUnits == 0) {
      return false;
    }
    if (!flush(c)) {
      return false;
    }
    CgmCtm& ctm = state(c).ctm;
    const CgmCoordDefinition current = ctm.definition;
    const CgmPageDefinition& p = c.page->definition;
    CgmMatrix m = CgmOriginTransform(system.origin ^ current.origin, float(p.width), float(p.height));
    const float f = CgmUnitFactor(system.unit, current.unit);
    if (f == 0) {
      return false;
    }
    // Old units per new unit: going from 600 to 300 units in the same measure gives 2, so x = 100
    // in the new system is x = 200 in the old one.
    const float sx = float(current.xUnits) * f / float(system.xUnits);
    const float sy = float(current.yUnits) * f / float(system.yUnits);
    m.a *= sx;
    m.b *= sx;
    m.c *= sy;
    m.d *= sy;
    // The product is built in a copy and stored only when all six numbers are finite.
    CgmMatrix result = ctm.matrix;
    CgmConcat(result, m);
    if (!finite(result.a) || !finite(result.b) || !finite(result.c) || !finite(result.d) || !finite(result.tx) ||
        !finite(result.ty)) {
      return false;
    }
    ctm.matrix = result;
    ctm.definition = CgmCoordDefinition{system.unit, system.origin, system.xUnits, system.yUnits};
    return true;
  });
}

int32_t CGM_SetPageOrigin(CgmHandle& handle, float x, float y) {
  return run(handle, true, [&](CgmContext& c) {
    // The origin is given in page coordinates and sent in device coordinates. It is taken through
    // the CTM before pageTransform runs.
    const CgmPointF p = CgmTransform(state(c).ctm.matrix, x, y);
    return pageTransform(c, [&](XLGraphicsContext& g) { return XL_SetPageOrigin(g.stream, p.x, p.y) == 1; });
  });
}

int32_t CGM_SetPageScale(CgmHandle& handle, float sx, float sy) {
  return run(handle, true, [&](CgmContext& c) {
    if (!finite(sx) || !finite(sy) || !(sx > 0) || !(sy > 0)) {
      return false;
    }
    return pageTransform(c, [&](XLGraphicsContext& g) { return XL_SetPageScale(g.stream, sx, sy) == 1; });
  });
}

int32_t CGM_SetPageRotate(CgmHandle& handle, int32_t degrees) {
  return run(handle, true, [&](CgmContext& c) {
    // Whole quarter turns only, in either direction: -90 and 270 are accepted, 45 is not. Text
    // rotation has no such limit.
    if (degrees < -360 || degrees > 360 || degrees % 90 != 0) {
      return false;
    }
    return pageTransform(c, [&](XLGraphicsContext& g) { return XL_SetPageRotation(g.stream, degrees) == 1; });
  });
}

// --- colour space, brushes and pens -------------------------------------------

int32_t CGM_SetColorSpace(CgmHandle& handle, int32_t code, int32_t depthCode, const uint8_t* palette,
                          uint32_t paletteBytes) {
  return run(handle, true, [&](CgmContext& c) {
    // Depth code 0 means no palette, and then the palette arguments are ignored. Any other code
    // needs palette bytes, and code 5 is refused for gray.
    if (uint32_t(code) > 3 || uint32_t(depthCode) > 5 || (depthCode != 0 && (!palette || paletteBytes == 0)) ||
        (code == 0 && depthCode == 5)) {
      return false;
    }
    // The palette as it will be recorded: a short one is zero-filled, the
    // 256 entries of gray stay zero.
    std::vector<uint8_t> recorded;
    if (depthCode != 0) {
      // An RGB palette of 256 entries takes 3 x 256 = 768 bytes: given 300, the last 468 stay
      // zero; given 1000, the last 232 are ignored.
      recorded.assign(size_t(CgmColourBytes(code)) * CgmPaletteEntries(depthCode), 0);
      if (!(code == 0 && depthCode == 4)) {
        std::memcpy(recorded.data(), palette, std::min<size_t>(paletteBytes, recorded.size()));
      }
    }
    CgmColourSpace& cs = state(c).colourSpace;
    // The comparison is made with the palette in its recorded form, so a short palette given twice
    // counts as unchanged and held images stay held. The flush comes before the state is
    // overwritten.
    if ((code != cs.code || depthCode != cs.depth || recorded != cs.palette) && !flush(c)) {
      return false;
    }
    CgmColourSpace& now = state(c).colourSpace;
    now.code = code;
    now.depth = depthCode;
    now.palette.swap(recorded);
    return true;
  });
}

int32_t CGM_SetBrushGray(CgmHandle& handle, uint8_t gray) {
  return runChanging(kCgmViewBrush, handle, true, [&](CgmContext& c) { return setPaintColour(c, true, 0, &gray); });
}

int32_t CGM_SetBrushRGB(CgmHandle& handle, const uint8_t colour[3]) {
  return runChanging(kCgmViewBrush, handle, true, [&](CgmContext& c) { return setPaintColour(c, true, 1, colour); });
}

// The three words are laid end to end in the machine's own byte order, as the twelve colour bytes
// of space 2.
int32_t CGM_SetBrushColor12(CgmHandle& handle, uint32_t v0, uint32_t v1, uint32_t v2) {
  uint8_t bytes[12];
  std::memcpy(bytes, &v0, 4);
  std::memcpy(bytes + 4, &v1, 4);
  std::memcpy(bytes + 8, &v2, 4);
  return runChanging(kCgmViewBrush, handle, true, [&](CgmContext& c) { return setPaintColour(c, true, 2, bytes); });
}

int32_t CGM_SetBrushColor4(CgmHandle& handle, const uint8_t colour[4]) {
  return runChanging(kCgmViewBrush, handle, true, [&](CgmContext& c) { return setPaintColour(c, true, 3, colour); });
}

int32_t CGM_SetNullBrush(CgmHandle& handle) {
  return runChanging(kCgmViewBrush, handle, true, [&](CgmContext& c) { return setNullPaint(c, true); });
}

int32_t CGM_SetBrushPattern(CgmHandle& handle, const char* name, int32_t value0, int32_t value1, float width,
                            float height) {
  return runChanging(kCgmViewBrush, handle, true,
             [&](CgmContext& c) { return setPaintPattern(c, true, name, value0, value1, width, height); });
}

int32_t CGM_SetPenGray(CgmHandle& handle, uint8_t gray) {
  return runChanging(kCgmViewPen, handle, true, [&](CgmContext& c) { return setPaintColour(c, false, 0, &gray); });
}

int32_t CGM_SetPenRGB(CgmHandle& handle, const uint8_t colour[3]) {
  return runChanging(kCgmViewPen, handle, true, [&](CgmContext& c) { return setPaintColour(c, false, 1, colour); });
}

int32_t CGM_SetNullPen(CgmHandle& handle) {
  return runChanging(kCgmViewPen, handle, true, [&](CgmContext& c) { return setNullPaint(c, false); });
}

int32_t CGM_SetPenPattern(CgmHandle& handle, const char* name, int32_t value0, int32_t value1, float width,
                          float height) {
  return runChanging(kCgmViewPen, handle, true,
             [&](CgmContext& c) { return setPaintPattern(c, false, name, value0, value1, width, height); });
}

// --- line attributes ---------------------------------------------------------

int32_t CGM_SetPenWidth(CgmHandle& handle, float width) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    // A width of zero is accepted; negative and non-finite ones fail the call.
    if (!finite(width) || width < 0) {
      return false;
    }
    state(c).line.width = width;
    return true;
  });
}

// With solid set, the dash array and count are not looked at, so null and 0 are fine, but the
// offset is still checked and stored.
int32_t CGM_SetLineDash(CgmHandle& handle, const float* dashes, uint32_t count, float offset, int32_t solid) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    CgmLineAttributes& line = state(c).line;
    if (!finite(offset)) {
      return false;
    }
    if (solid != 0) {
      line.dashes.clear();
      line.dashCount = 0;
      line.dashOffset = offset;
      line.solid = 1;
      return true;
    }
    if (!dashes || count == 0 || count > kCgmMaxDashes) {
      return false;
    }
    // All lengths are checked before any is stored. A length of zero is allowed.
    for (uint32_t i = 0; i < count; ++i) {
      if (!finite(dashes[i]) || dashes[i] < 0) {
        return false;
      }
    }
    line.dashes.assign(dashes, dashes + count);
    line.dashCount = uint8_t(count);
    line.dashOffset = offset;
    line.solid = 0;
    return true;
  });
}

int32_t CGM_SetRop(CgmHandle& handle, int32_t rop) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    if (rop < 0 || rop > 255) {
      return false;
    }
    // Held images are drawn with the rop in force, so they go out before it changes. Setting the
    // same value again costs no flush.
    if (state(c).line.rop != rop && !flush(c)) {
      return false;
    }
    state(c).line.rop = rop;
    return true;
  });
}

int32_t CGM_SetFillMode(CgmHandle& handle, int32_t mode) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    state(c).line.modes[0] = mode;
    return true;
  });
}

int32_t CGM_SetLineCap(CgmHandle& handle, int32_t cap) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    state(c).line.cap = cap;
    return true;
  });
}

int32_t CGM_SetLineJoin(CgmHandle& handle, int32_t join) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    state(c).line.join = join;
    return true;
  });
}

int32_t CGM_SetMiterLimit(CgmHandle& handle, float limit) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    if (!finite(limit) || !(limit > 0)) {
      return false;
    }
    state(c).line.miterLimit = limit;
    return true;
  });
}

int32_t CGM_SetClipMode(CgmHandle& handle, int32_t mode) {
  return runChanging(kCgmViewLine, handle, true, [&](CgmContext& c) {
    // The clip mode bears on how held images are drawn, so a change flushes them. The fill mode,
    // cap and join are simply recorded.
    if (state(c).line.modes[1] != mode && !flush(c)) {
      return false;
    }
    state(c).line.modes[1] = mode;
    return true;
  });
}

// --- paths and clip ----------------------------------------------------------

int32_t CGM_NewPath(CgmHandle& handle) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    state(c).path.clear();
    // Remembers that a path was explicitly begun; CGM_PaintPath takes the mark away again.
    state(c).path.newPathMark = 1;
    return true;
  });
}

int32_t CGM_SetLinePath(CgmHandle& handle, int32_t flags, uint32_t count, const CgmPointF* points) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) { return addPoints(c, kCgmLines, flags, count, points); });
}

int32_t CGM_SetBezierPath(CgmHandle& handle, int32_t flags, uint32_t count, const CgmPointF* points) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) { return addPoints(c, kCgmBezier, flags, count, points); });
}

int32_t CGM_SetRectanglePath(CgmHandle& handle, const CgmRect& rectangle, int32_t winding) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    CgmGraphicsState& s = state(c);
    return s.path.addRectangle(rectangle, winding, s.ctm.matrix);
  });
}

int32_t CGM_SetEllipsePath(CgmHandle& handle, const CgmRect& bounds) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    CgmGraphicsState& s = state(c);
    return s.path.addEllipse(bounds, s.ctm.matrix);
  });
}

int32_t CGM_CloseSubpath(CgmHandle& handle) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    state(c).path.closeLast();
    return true;
  });
}

// No flush is needed for a new clip: a held image carries its own rectangle, and one under any
// other clip was flushed in CGM_BeginImage.
int32_t CGM_SetClipPath(CgmHandle& handle) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    state(c).setClipFromPath();
    return true;
  });
}

int32_t CGM_SetDefaultClipPath(CgmHandle& handle) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    state(c).resetClip();
    return true;
  });
}

int32_t CGM_PaintPath(CgmHandle& handle) {
  return runChanging(kCgmViewPath, handle, true, [&](CgmContext& c) {
    XLGraphicsContext* g = nullptr;
    // Images held from earlier calls are written first, so that the path is painted over them and
    // not beneath them.
    if (!flush(c) || !(g = writer(c)) || !XL_PaintCurrentPath(*g)) {
      return false;
    }
    // Painting uses up the path; the next one starts empty.
    state(c).path.clear();
    state(c).path.newPathMark = 0;
    return true;
  });
}

int32_t CGM_PushGS(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    XLGraphicsContext* g = nullptr;
    // A push is refused between CGM_BeginText and CGM_EndText, and on a full stack. Testing the
    // room here, before the writer pushes, keeps the writer's stack and this one at the same
    // depth.
    if (!flush(c) || (state(c).text.flags & 1) || c.page->states.size() >= c.page->states.capacity()) {
      return false;
    }
    if (!(g = writer(c)) || !XL_PushGraphicsState(*g)) {
      return false;
    }
    // Emptied before the push, so an unpainted path does not carry over into the new level.
    state(c).path.clear();
    return CgmPushState(c.page->states);
  });
}

int32_t CGM_PopGS(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    XLGraphicsContext* g = nullptr;
    // The last state stays, so a pop without a matching push fails the call, and with it the job.
    if (!flush(c) || c.page->states.size() <= 1 || !(g = writer(c)) || !XL_PopGraphicsState(*g)) {
      return false;
    }
    c.page->states.top()->free(false);
    return c.page->states.pop();
  });
}

// --- text --------------------------------------------------------------------

int32_t CGM_BeginText(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    CgmTextState& t = state(c).text;
    // Starts from fresh text values, so font, scale and matrix have to be set after this call. Bit
    // 0 marks the text as open.
    t.reset();
    t.flags |= 1;
    t.matrix = CgmMatrix();
    return true;
  });
}

int32_t CGM_SetFont(CgmHandle& handle, const char16_t* name, float sizeX, float sizeY, int32_t fontValue) {
  return run(handle, true, [&](CgmContext& c) {
    if (!name || !*name || !finite(sizeX) || !finite(sizeY)) {
      return false;
    }
    const size_t length = wideLength(name);
    // The length stops at its limit, so a unit other than zero here means the name is too long. It
    // is refused and not cut short.
    if (name[length] != 0) {
      return false;
    }
    CgmTextState& t = state(c).text;
    t.sizeX = sizeX;
    t.sizeY = sizeY;
    t.fontName.assign(name, length);
    t.fontNameLength = int32_t(length);
    t.fontValue = fontValue;
    return true;
  });
}

int32_t CGM_SetTextScale(CgmHandle& handle, float sx, float sy) {
  return run(handle, true, [&](CgmContext& c) {
    if (!finite(sx) || !finite(sy)) {
      return false;
    }
    CgmMatrix& m = state(c).text.matrix;
    // Scales the text's own axes and leaves tx and ty alone, so a translation made earlier is not
    // scaled.
    m.a *= sx;
    m.b *= sx;
    m.c *= sy;
    m.d *= sy;
    return true;
  });
}

int32_t CGM_SetTextTranslate(CgmHandle& handle, float dx, float dy) {
  return run(handle, true, [&](CgmContext& c) {
    if (!finite(dx) || !finite(dy)) {
      return false;
    }
    CgmMatrix& m = state(c).text.matrix;
    // The shift is measured along the text's axes: after a scale of 2 in both directions, a
    // translate by (10, 5) adds 20 to tx and 10 to ty.
    m.tx += dx * m.a + dy * m.c;
    m.ty += dx * m.b + dy * m.d;
    return true;
  });
}

int32_t CGM_SetTextRotate(CgmHandle& handle, int32_t degrees) {
  return run(handle, true, [&](CgmContext& c) {
    if (degrees < -360 || degrees > 360) {
      return false;
    }
    CgmGraphicsState& s = state(c);
    CgmMatrix& m = s.text.matrix;
    float abcd[4] = {m.a, m.b, m.c, m.d};
    // The coordinate origin goes in as well as the angle. Only the four axis values are turned; tx
    // and ty keep their place.
    CgmRotate(abcd, degrees, s.ctm.definition.origin);
    m.a = abcd[0];
    m.b = abcd[1];
    m.c = abcd[2];
    m.d = abcd[3];
    return true;
  });
}

int32_t CGM_SetTextMatrix(CgmHandle& handle, const float matrix[6]) {
  return run(handle, true, [&](CgmContext& c) {
    if (!matrix) {
      return false;
    }
    for (int i = 0; i < 6; ++i) {
      if (!finite(matrix[i])) {
        return false;
      }
    }
    // Replaces the matrix, so earlier scale, translate and rotate calls are lost.
    state(c).text.matrix = CgmMatrix{matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
    return true;
  });
}

int32_t CGM_SetCharShear(CgmHandle& handle, float x, float y) {
  return run(handle, true, [&](CgmContext& c) {
    if (!finite(x) || !finite(y)) {
      return false;
    }
    state(c).text.shearX = x;
    state(c).text.shearY = y;
    return true;
  });
}

int32_t CGM_SetCharBold(CgmHandle& handle, float bold) {
  return run(handle, true, [&](CgmContext& c) {
    if (!finite(bold)) {
      return false;
    }
    state(c).text.bold = bold;
    return true;
  });
}

int32_t CGM_SetVerticalText(CgmHandle& handle, int32_t vertical) {
  return run(handle, true, [&](CgmContext& c) {
    state(c).text.vertical = vertical;
    return true;
  });
}

int32_t CGM_Text(CgmHandle& handle, const uint16_t* codes, uint32_t count, const XLTextPosition* positions,
                 uint32_t positionCount, int32_t textKind, const XLTextOptions* options) {
  return run(handle, true, [&](CgmContext& c) {
    XLGraphicsContext* g = nullptr;
    // Positions may be null only when their count is 0. The flush comes before the text so that
    // earlier images lie beneath it.
    if (!codes || count == 0 || (positionCount != 0 && !positions) || !flush(c) || !(g = writer(c))) {
      return false;
    }
    return XL_Text(*g, codes, count, positions, positionCount, textKind, options) == 1;
  });
}

int32_t CGM_EndText(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) {
    // Only the open mark is cleared; the font and matrix stay recorded until the next
    // CGM_BeginText resets them.
    state(c).text.flags &= ~1;
    return true;
  });
}

int32_t CGM_BeginFontHeader(CgmHandle& handle, const char16_t* fontName) {
  return creatorStep(handle, [&](GenericResourceCreater& creator) {
    if (!fontName || !*fontName || fontName[wideLength(fontName)] != 0) {
      return -1;
    }
    return creator.setName(std::u16string(fontName, wideLength(fontName)));
  });
}

int32_t CGM_ReadFontHeader(CgmHandle& handle, const uint8_t* bytes, uint32_t length) {
  // Empty data is an error and not a no-op: -1 makes creatorStep destroy the context.
  return creatorStep(
      handle, [&](GenericResourceCreater& creator) { return bytes && length ? creator.AddData(bytes, length) : -1; });
}

int32_t CGM_EndFontHeader(CgmHandle& handle) {
  return creatorStep(handle, [&](GenericResourceCreater& creator) {
    creator.endRecord(0, 0, 0);
    return 0;
  });
}

// Characters share the begin and end steps of the font header. What sets them apart is the data
// call between them, which adds the character code.
int32_t CGM_BeginChar(CgmHandle& handle, const char16_t* fontName) { return CGM_BeginFontHeader(handle, fontName); }

int32_t CGM_ReadChar(CgmHandle& handle, uint16_t code, const uint8_t* bytes, uint32_t length) {
  return creatorStep(handle, [&](GenericResourceCreater& creator) {
    return bytes && length ? creator.AddData(code, bytes, length) : -1;
  });
}

int32_t CGM_EndChar(CgmHandle& handle) { return CGM_EndFontHeader(handle); }

// --- images ------------------------------------------------------------------

int32_t CGM_BeginImage(CgmHandle& handle, int32_t colourMapping, int32_t colourDepth, int32_t compression,
                       int32_t rowAlignment, int32_t sourceWidth, int32_t sourceHeight, float x, float y, float width,
                       float height, int32_t flag, IsmExtParam* ext) {
  return run(handle, true, [&](CgmContext& c) {
    if (!ext || !finite(x) || !finite(y) || !finite(width) || !finite(height)) {
      return false;
    }
    CgmGraphicsState& s = state(c);
    // How the image is clipped: no clip, one rectangle (carried by the
    // image, so that images can be grouped), or the page's clip as it is.
    int32_t clipFlag = 0;
    int32_t clip[4] = {0, 0, 0, 0};
    const CgmPath* path = s.clip.current();
    // A clip of exactly one rectangle can travel with the image as four numbers, so such images
    // can be held and grouped.
    if (path && path->elements.size() == 1 && path->elements[0].baseKind() == kCgmRectangle) {
      const CgmRect box = path->elements[0].box();
      const float v[4] = {box.x0, box.y0, box.x1, box.y1};
      for (int i = 0; i < 4; ++i) {
        // The upper bound is exclusive, because 2147483648 no longer fits an int32_t. NaN fails
        // the test as well. Values within range lose their fraction, so 10.7 becomes 10.
        if (!(v[i] >= -2147483648.0f && v[i] < 2147483648.0f)) {
          return false;
        }
        clip[i] = int32_t(v[i]);
      }
    } else if (path && !path->empty()) {
      clipFlag = 1;
    }
    // The caller's block is borrowed to carry the state's values and put back below, on success
    // and on failure, so the pointer to the state's palette does not stay in it.
    const IsmExtParam saved = *ext;
    ext->colourSpace = s.colourSpace.code;
    ext->paletteDepth = s.colourSpace.depth;
    ext->pucPaletteData = s.colourSpace.palette.empty() ? nullptr : s.colourSpace.palette.data();
    ext->ulPaletteSize = uint32_t(s.colourSpace.palette.size());
    ext->clipLeft = clip[0];
    ext->clipTop = clip[1];
    ext->clipRight = clip[2];
    ext->clipBottom = clip[3];
    ext->clipFlag = clipFlag;
    ext->unit = c.page->definition.unit;
    ext->xResolution = c.page->definition.xResolution;
    ext->yResolution = c.page->definition.yResolution;
    // A clip that is not a single rectangle cannot be carried by the image, so the image must not
    // join a group: held images are flushed before it, and it is flushed itself once begun.
    bool ok = clipFlag == 0 || flush(c);
    // Bit 0 of the caller's flag is replaced by the clip choice, which beginImageOutput reads:
    // flag 3 with a rectangle clip becomes 2, and flag 2 under a complex clip becomes 3.
    ok = ok && ISM_Ent_BeginImage(c.image, colourMapping, colourDepth, compression, rowAlignment, sourceWidth,
                                  sourceHeight, ISM_FloatBits(x), ISM_FloatBits(y), ISM_FloatBits(width),
                                  ISM_FloatBits(height), (flag & ~1) | clipFlag, ext) == 1;
    *ext = saved;
    return ok && (clipFlag == 0 || flush(c)) && c.translator;
  });
}

int32_t CGM_TransferImage(CgmHandle& handle, uint32_t startLine, uint32_t lineCount, uint32_t byteLength,
                          uint8_t* rows) {
  return run(handle, true, [&](CgmContext& c) {
    // The translator is tested after the transfer, since an output run by the image stage may have
    // failed and released it.
    return rows && byteLength && ISM_Ent_TransferImage(c.image, startLine, lineCount, byteLength, rows) == 1 &&
           c.translator;
  });
}

int32_t CGM_EndImage(CgmHandle& handle) {
  return run(handle, true, [&](CgmContext& c) { return ISM_Ent_EndImage(c.image) == 1 && c.translator; });
}

int32_t CGM_FlushImages(CgmHandle& handle) {
  // May be called without an open page.
  return run(handle, false, [&](CgmContext& c) { return flush(c); });
}

// --- pattern resources -------------------------------------------------------

int32_t CGM_BeginResource(CgmHandle& handle, const char* name, int32_t lifetime, uint32_t width, uint32_t height,
                          int32_t colourMapping, int32_t depthCode, uint8_t flag) {
  return run(handle, true, [&](CgmContext& c) {
    // Depth code 5 is taken only with colour mapping 1. A page is needed here because the pattern
    // takes its colour space from the current state; adding data and ending do not need one.
    if (!name || !*name || width == 0 || height == 0 || lifetime < 0 || lifetime > 2 ||
        (colourMapping != 0 && colourMapping != 1) || depthCode < 1 || depthCode > 5 ||
        (depthCode == 5 && colourMapping != 1)) {
      return false;
    }
    SpoolResource* r = RS_BeginResource(c.spool, name, 0, lifetime, 0);
    // Set again only after the pattern has been begun, so data can never go to a resource that was
    // refused. The pointer is borrowed from the spool and not owned here.
    c.currentResource = nullptr;
    if (!r || r->state != 1) {
      return false;
    }
    if (ResourceSpool::beginPattern(r, width, height, colourMapping, depthCode, state(c).colourSpace.code, flag) != 1) {
      return false;
    }
    c.currentResource = r;
    return true;
  });
}

int32_t CGM_AddResourceData(CgmHandle& handle, int32_t startLine, int32_t rows, uint32_t length, const uint8_t* bytes) {
  return run(handle, false, [&](CgmContext& c) {
    // Without a begun resource the call fails. Row ranges are not checked here beyond a positive
    // count.
    return c.currentResource && rows > 0 && length > 0 && bytes &&
           ResourceSpool::addPatternData(c.currentResource, startLine, rows, length, bytes) == 1;
  });
}

int32_t CGM_EndResource(CgmHandle& handle) {
  return run(handle, false, [&](CgmContext& c) {
    SpoolResource* r = c.currentResource;
    // Forgotten before it is closed, whatever the result, so no more data can reach it. A second
    // end finds null and fails the call.
    c.currentResource = nullptr;
    return r && ResourceSpool::closeResource(c.spool, r, 0) == 1;
  });
}
