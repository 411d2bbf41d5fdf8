// The functions of the drawing table. Plug-ins are other modules with their
// own run-time: nothing thrown here may reach them, so the creating
// functions answer a failure with no object.
#include <memory>
#include <stdexcept>
#include <string>

#include "PluginCgmSteps.h"
#include "PluginContext.h"
#include "PluginObjects.h"
#include "PluginSettings.h"

namespace {

// Runs a creating function's body and turns whatever it throws into a null object. The pointer is
// converted to TdObjectBase before it becomes a handle, because the functions that take handles
// back cast them to that same base first; handing out the derived pointer directly could give them
// a different address.
template <class Make>
TdObject createObject(Make make) {
  try {
    return static_cast<TdObjectBase*>(make());
  } catch (...) {
    return nullptr;
  }
}

TdObject TDCreatePen(int32_t style, float width, const BYTE* colour, int32_t colourKind) {
  return createObject([&] {
    if (!colour) throw std::invalid_argument("pucPenColor is NULL.");
    // The unique_ptr frees the pen if setPen() refuses or throws; release() passes ownership to
    // the plug-in, which gives the pen back through TDDeleteObject.
    std::unique_ptr<TdPenObject> pen(new TdPenObject);
    if (!pen->setPen(style, width, colour, colourKind)) throw std::runtime_error("pPenObject->setPen() failed.");
    return pen.release();
  });
}

TdObject TDCreateBrush(const BYTE* colour, int32_t colourKind) {
  return createObject([&] {
    if (!colour) throw std::invalid_argument("pucBrushColor is NULL.");
    std::unique_ptr<TdBrushObject> brush(new TdBrushObject);
    if (!brush->setBrush(colour, colourKind)) throw std::runtime_error("pBrushObject->setBrush() failed.");
    return brush.release();
  });
}

TdObject TDCreateBezier(const float* points, uint32_t count) {
  return createObject([&] {
    std::unique_ptr<TdPathObject> path(new TdPathObject);
    path->setBezier(points, count);
    return path.release();
  });
}

TdObject TDCreatePolyline(const float* points, uint32_t count) {
  return createObject([&] {
    std::unique_ptr<TdPathObject> path(new TdPathObject);
    path->setPolyline(points, count);
    return path.release();
  });
}

TdObject TDCreateRoundRect(float left, float top, float right, float bottom, float cornerWidth, float cornerHeight) {
  return createObject([&] {
    std::unique_ptr<TdPathObject> path(new TdPathObject);
    path->setRoundRect(left, top, right, bottom, cornerWidth, cornerHeight);
    return path.release();
  });
}

TdObject TDCreateEllipse(float left, float top, float right, float bottom) {
  return createObject([&] {
    std::unique_ptr<TdPathObject> path(new TdPathObject);
    path->setEllipse(left, top, right, bottom);
    return path.release();
  });
}

TdObject TDCreateFont(const WCHAR* faceName, float points, int32_t angle, int32_t bold, int32_t italic) {
  return createObject([&] {
    if (!faceName) throw std::invalid_argument("pusFontName is NULL.");
    return new TdFontObject(faceName, points, angle, bold, italic);
  });
}

// Serves pens, brushes, paths and fonts alike, since each handle holds a TdObjectBase pointer. A
// null handle answers 0, and a handle must not be used again once deleted.
int32_t TDDeleteObject(TdObject object) {
  if (!object) return 0;
  delete static_cast<TdObjectBase*>(object);
  return 1;
}

PluginContext* contextOf(void* context) { return static_cast<PluginContext*>(context); }

// Pen and brush may be null, meaning no outline or no fill, and a null stays null through the
// casts; context and path are required. The casts do not check an object's kind, so each handle
// must be passed in its own place.
int32_t TDStrokeAndFillPath(void* context, TdObject pen, TdObject brush, TdObject path, int32_t rop) {
  try {
    if (!context || !path) return 0;
    return StrokeAndFillForPlugin(*contextOf(context), static_cast<const TdPenObject*>(static_cast<TdObjectBase*>(pen)),
                                  static_cast<const TdBrushObject*>(static_cast<TdObjectBase*>(brush)),
                                  *static_cast<const TdPathObject*>(static_cast<TdObjectBase*>(path)), rop);
  } catch (...) {
    return 0;
  }
}

int32_t TDTextOut(void* context, float x, float y, const WCHAR* text, int32_t count, TdObject font, TdObject brush,
                  int32_t rop) {
  try {
    // Unlike the path call, a missing brush is refused here, because font and brush are
    // dereferenced below. The font is passed as non-const since drawing writes the context's
    // resolution into it.
    if (!context || !text || !font || !brush) return 0;
    return TextOutForPlugin(*contextOf(context), x, y, text, count,
                            *static_cast<TdFontObject*>(static_cast<TdObjectBase*>(font)),
                            *static_cast<const TdBrushObject*>(static_cast<TdObjectBase*>(brush)), rop);
  } catch (...) {
    return 0;
  }
}

int32_t TDReserved() { return 0; }

// Length works both ways: on entry the room in the buffer, on success the value's length without
// its terminator. With a null buffer only the length is answered, so a plug-in can ask for it
// first and then call again. A refused call leaves the length as it was.
int32_t TDGetSetting(void* context, const WCHAR* name, WCHAR* buffer, uint64_t* length, int32_t page) {
  try {
    if (!context || !name || !length || !contextOf(context)->printMode) return 0;
    std::u16string value;
    if (!PluginSettingValue(*contextOf(context)->printMode, name, page, value)) return 0;
    if (buffer) {
      // The room the plug-in gave, in characters. A plug-in that passes back
      // the length it was told has a buffer one longer, for the terminator;
      // any other length is the room itself. A value that does not fit is
      // refused rather than written past the buffer.
      const uint64_t room = *length == value.size() ? *length + 1 : *length;
      // For the value "ON", a length of 2 is taken as room for 3 and fits, 3 fits as it stands,
      // and 1 is refused.
      if (room < value.size() + 1) return 0;
      value.copy(buffer, value.size());
      // copy() writes no terminator, so it is added here; the check above kept one place for it.
      buffer[value.size()] = 0;
    }
    *length = value.size();
    return 1;
  } catch (...) {
    return 0;
  }
}

// Converts a length to device pixels using the vertical resolution, whichever axis the value is
// meant for. Unit 1 is already in pixels, 2 is millimetres, 3 centimetres and 4 inches: at 600
// dots per inch, 25.4 in unit 2, 2.54 in unit 3 and 1 in unit 4 all give 600. An unknown unit or a
// null context gives 0.
float TDConvertUnit(void* context, float value, int32_t unit) {
  if (!context) return 0.0f;
  const double r = contextOf(context)->yResolution;
  switch (unit) {
    case 1:
      return value;
    case 2:
      return static_cast<float>(value * r / 25.4);
    case 3:
      return static_cast<float>(value * r / 2.54);
    case 4:
      return static_cast<float>(value * r);
    default:
      return 0.0f;
  }
}

}  // namespace

void FillPluginDrawingTable(TdApi& table) {
  // Clearing the table first leaves any entry not assigned below at zero instead of holding an old
  // value.
  table = TdApi{};
  table.size = sizeof(TdApi);
  table.TDCreatePen = &TDCreatePen;
  table.TDDeletePen = &TDDeleteObject;
  table.TDCreateBrush = &TDCreateBrush;
  table.TDDeleteBrush = &TDDeleteObject;
  table.TDCreateBezier = &TDCreateBezier;
  table.TDCreatePolyline = &TDCreatePolyline;
  table.TDCreateRoundRect = &TDCreateRoundRect;
  table.TDCreateEllipse = &TDCreateEllipse;
  table.TDDeletePath = &TDDeleteObject;
  table.TDStrokeAndFillPath = &TDStrokeAndFillPath;
  table.TDCreateFont = &TDCreateFont;
  table.TDDeleteFont = &TDDeleteObject;
  table.TDTextOut = &TDTextOut;
  // The reserved entry gets a real function, so a plug-in that calls it receives 0 instead of
  // jumping through a null pointer.
  table.reserved120 = &TDReserved;
  table.TDGetSetting = &TDGetSetting;
  table.TDConvertUnit = &TDConvertUnit;
}
