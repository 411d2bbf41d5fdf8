// The object behind an output-image handle: keeps the settings it uses and
// the two paper sizes, works out the geometry of one picture and hands the
// drawing to its chain of sketch objects.
#pragma once
#include <memory>
#include <vector>

#include "SettingVocabulary.h"
#include "windows.h"

namespace outputimage {

class SketchObject;
typedef std::vector<std::shared_ptr<SketchObject>> SketchObjectList;

struct PaperSize {
  int32_t width = 0;
  int32_t length = 0;
};

class OutputImagePainter {
 public:
  explicit OutputImagePainter(std::shared_ptr<SettingVocabulary> vocabulary);
  virtual ~OutputImagePainter();

  virtual void setSketchObjects(const SketchObjectList& list);
  virtual void setSettings(const SettingMap& settings);
  // Parts of 0 or less: print size part 0, document size part 2100 or 2970.
  virtual void setPrintSize(const PaperSize& size);
  virtual void setDocumentSize(const PaperSize& size);
  virtual bool paint(HDC dc);
  // Width and height of the bitmap selected into the DC; false (size untouched) when there is none.
  virtual bool getBitmapSize(HDC dc, SIZE& size) const;
  virtual void getSetting(Word key, const SettingMap& settings, Word& value) const;
  virtual bool prepare(HDC dc);
  virtual void computeDrawingSquare(const SIZE& bitmap);
  virtual void computeFrontRect();
  virtual void computeTurnRect();
  virtual void computeContentRect();
  virtual void computeSheetOrientation(const SettingMap& settings);

  // A paper of w x h tenths of a millimetre drawn inside the drawing square.
  RECT paperRect(const PaperSize& size) const;
  bool leftBinding() const;
  bool topBinding() const;

  const PaperSize& printSize() const { return printSize_; }
  const PaperSize& documentSize() const { return documentSize_; }
  const RECT& drawingSquare() const { return drawingSquare_; }
  const RECT& sheetRect() const { return sheetRect_; }
  const RECT& frontRect() const { return frontRect_; }
  const RECT& turnRect() const { return turnRect_; }
  const RECT& contentRect() const { return contentRect_; }
  int32_t sheetLandscape() const { return sheetLandscape_; }
  Word layout() const { return layout_; }
  Word duplex() const { return duplex_; }
  Word booklet() const { return booklet_; }
  Word reduceenlarge() const { return reduceenlarge_; }
  const SettingVocabulary& vocabulary() const { return *vocabulary_; }
  const SketchObjectList& sketchObjects() const { return sketchObjects_; }

 private:
  PaperSize printSize_;
  PaperSize documentSize_;
  RECT drawingSquare_{}, sheetRect_{}, frontRect_{}, turnRect_{}, contentRect_{};
  int32_t sheetLandscape_ = 0;
  Word layout_, duplex_, booklet_, reduceenlarge_;
  SketchObjectList sketchObjects_;
  std::shared_ptr<SettingVocabulary> vocabulary_;
};

// The painter with its vocabulary and its chain Sheet -> PageImage ->
// PageTurn -> PageOrder -> Finishing; empty when creation fails.
std::shared_ptr<OutputImagePainter> createOutputImagePainter();

}  // namespace outputimage
