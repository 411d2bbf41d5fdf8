// The font the watermark is printed with: wmk_renderfont and
// wmk_renderfontstyle, worked out from the chosen face and style
// (wmk_font, wmk_fontstyle), the printer's own names for its faces and the
// TrueType files installed. Never taken from the store.
#pragma once

#include <map>
#include <utility>

#include "WatermarkFeature.h"

class WatermarkRenderStyleFeature : public WatermarkSimpleFeature {
 public:
  using WatermarkSimpleFeature::WatermarkSimpleFeature;
  static std::shared_ptr<WatermarkFeature> create(WatermarkFeatureDefRef definition,
                                                  std::shared_ptr<WatermarkStore> store);
};

class WatermarkRenderFontFeature : public WatermarkSimpleFeature {
 public:
  static std::shared_ptr<WatermarkFeature> create(WatermarkFeatureDefRef definition,
                                                  std::shared_ptr<WatermarkStore> store, std::u16string printerName,
                                                  int32_t creationMode);
  WatermarkRenderFontFeature(WatermarkFeatureDefRef definition, std::shared_ptr<WatermarkStore> store,
                             std::u16string printerName, int32_t creationMode);

  // With creation mode 1: the render face and style from the chosen font;
  // then the (empty) constraint.
  bool update(bool editing, WatermarkFeatureSet& set, const PluginValueAccessRef& valueAccess) override;

  // The face and style to print with; both empty when nothing is known.
  virtual void resolveFont(const std::u16string& font, const std::u16string& style, std::u16string& renderFont,
                           std::u16string& renderStyle);
  virtual bool hasFontFile(const std::u16string& face);
  virtual std::u16string fallbackFont(const std::u16string& face);
  // The printer's full name of the face's style (empty when it has none),
  // asked of a device context of the printer once per face and style: the
  // printer's fonts stay what they are while the plug-in object lives.
  virtual std::u16string printerFaceOf(const std::u16string& face, int32_t style);

  // "wmk_fontstyle_bold" 1, "..._italic" 2, "..._bolditalic" 3, else 0.
  static int32_t styleNumber(const std::u16string& style);

 private:
  std::u16string printerName_;
  int32_t creationMode_;
  std::map<std::pair<std::u16string, int32_t>, std::u16string> printerFaces_;
};
