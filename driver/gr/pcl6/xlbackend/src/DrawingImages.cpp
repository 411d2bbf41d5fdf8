/*
 * Connects the image-processing interface to the translator of a job. XL_CreateDrawingImages
 * builds a grouping interface (mode 1) whose three outputs are the forward functions here, with
 * the translator as their user pointer. Finished images thus come back out through the interface
 * in t->image, which has to exist by the time the first one is forwarded.
 */
#include "DrawingImages.h"

namespace {

XlTranslator* translatorOf(void* user) {
  auto t = static_cast<XlTranslator*>(user);
  return t && t->image ? t : nullptr;
}

int forwardBegin(void* user, int32_t mapping, int32_t depth, int32_t compression, uint8_t alignment, int32_t w,
                 int32_t h, float x, float y, float dw, float dh, uint8_t flag, IsmExtParam* ext) {
  XlTranslator* t = translatorOf(user);
  if (!t) {
    return 0;
  }
  // The quality goes into the record handed in, so the interface behind t->image reads it from
  // there.
  if (ext) {
    ext->jpegQuality = t->jpegQuality;
  }
  return ISM_Ent_BeginImage(t->image, mapping, depth, compression, alignment, w, h, ISM_FloatBits(x), ISM_FloatBits(y),
                            ISM_FloatBits(dw), ISM_FloatBits(dh), flag, ext);
}

int forwardTransfer(void* user, uint32_t start, uint32_t lines, uint32_t bytes, uint8_t* rows) {
  XlTranslator* t = translatorOf(user);
  return t ? ISM_Ent_TransferImage(t->image, start, lines, bytes, rows) : 0;
}

int forwardEnd(void* user) {
  XlTranslator* t = translatorOf(user);
  return t ? ISM_Ent_EndImage(t->image) : 0;
}

}  // namespace

IsmHandle XL_CreateDrawingImages(XlTranslator* translator, ResourceSpool* spool) {
  if (!translator) {
    return nullptr;
  }
  IsmParam param;
  param.mode = 1;
  param.user = translator;
  param.beginImage = forwardBegin;
  param.transferImage = forwardTransfer;
  param.endImage = forwardEnd;
  param.resourceSpool = spool;
  IsmHandle handle = ISM_Ent_Create(&param);
  // ISM_Ent_Create can return a cell whose object is null, and ISM_Ent_Destroy refuses such a
  // cell, so it is deleted here.
  if (handle && !handle->object) {
    delete handle;
    return nullptr;
  }
  return handle;
}
