// The sample model's machine picture from the driver folder's machine-image
// file and driver archive, painted as the device page paints it; each case
// keeps its picture in build/machine-picture/ for looking at.
#include <gtest/gtest.h>

#include "MachineImageDrawing.h"
#include "MachineImagePainting.h"
#include "MachineImageTestSupport.h"

namespace {

using namespace machineimage_test;

const COLORREF kFrame = RGB(61, 137, 246);
const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kSlipSheet = RGB(230, 190, 40);
const COLORREF kBody = RGB(214, 217, 224);

std::shared_ptr<MachineImageDrawing> sampleDrawing() {
  const std::string driver = TESNAV_DRIVER_DIR;
  return MachineImageDrawing::create(tesnav::windowsPath(driver + "/tesnavmi.cfz"),
                                     tesnav::windowsPath(driver + "/tesnav.cfz"), u"Teska Sample Printer");
}

OptionValueMap options(std::initializer_list<const char16_t*> on) {
  OptionValueMap values{{u"relayunit", u"off"},     {u"finisherunit", u"off"}, {u"largecapacityunit", u"off"},
                        {u"paperfeedunit", u"off"}, {u"punchkit", u"off"},     {u"finisher", u"notinstalled"}};
  for (const char16_t* name : on) values[name] = u"on";
  return values;
}

// Paints the picture as the device page does (the trays only when `trays`
// is given) and keeps it as a PNG.
class Painted {
 public:
  Painted(const MachineImageDrawing& drawing, const OptionValueMap& values, const TrayModeMap* trays,
          const std::string& name)
      : canvas_(drawing.getSize().cx, drawing.getSize().cy) {
    HDC screen = tesnav::gdi::createScreenDC();
    drawn_ = paintMachineImage(screen, &drawing, values, trays ? *trays : TrayModeMap{}, trays != nullptr,
                               [&](HDC memory, int32_t width, int32_t height) {
                                 BitBlt(canvas_.dc(), 0, 0, width, height, memory, 0, 0, SRCCOPY);
                               });
    tesnav::gdi::releaseSurfaceDC(screen);
    tesnav::gdi::savePng(canvas_.dc(), std::string(TESNAV_BINARY_DIR) + "/machine-picture/" + name + ".png");
  }
  bool drawn() const { return drawn_; }
  COLORREF pixel(int x, int y) const { return canvas_.pixel(x, y); }

 private:
  Canvas canvas_;
  bool drawn_ = false;
};

TEST(SampleMachinePicture, ShowsTheBaseMachineAndTheOptionsThatAreOn) {
  auto drawing = sampleDrawing();
  ASSERT_TRUE(drawing && drawing->isValid());
  EXPECT_EQ(drawing->getSize().cx, 420);
  EXPECT_EQ(drawing->getSize().cy, 250);

  Painted base(*drawing, options({}), nullptr, "base");
  ASSERT_TRUE(base.drawn());
  EXPECT_EQ(base.pixel(250, 100), kBody);
  EXPECT_EQ(base.pixel(100, 150), kBackground);  // no finisher
  EXPECT_EQ(base.pixel(360, 150), kBackground);  // no large-capacity unit

  Painted all(*drawing, options({u"relayunit", u"finisherunit", u"largecapacityunit", u"paperfeedunit", u"punchkit"}),
              nullptr, "all-options");
  ASSERT_TRUE(all.drawn());
  EXPECT_EQ(all.pixel(100, 150), kBody);               // finisher beyond the relay unit
  EXPECT_EQ(all.pixel(180, 72), RGB(250, 250, 246));   // relay unit's paper path
  EXPECT_EQ(all.pixel(360, 150), RGB(196, 200, 208));  // large-capacity drawer
  EXPECT_NE(all.pixel(110, 40), kBackground);          // punch kit on the finisher

  // Without the relay unit the finisher moves up to the machine, the punch kit with it.
  Painted moved(*drawing, options({u"finisherunit", u"punchkit"}), nullptr, "finisher-without-relay");
  EXPECT_EQ(moved.pixel(60, 150), kBackground);
  EXPECT_EQ(moved.pixel(150, 150), kBody);
  EXPECT_NE(moved.pixel(150, 40), kBackground);
  EXPECT_EQ(moved.pixel(110, 40), kBackground);
}

TEST(SampleMachinePicture, FramesTheSlipSheetTrayAndDrawsItsPictureWithAnArrow) {
  auto drawing = sampleDrawing();
  ASSERT_TRUE(drawing && drawing->isValid());
  const TrayModeMap trays{{u"tray2", {u"standard_inputtray", u"slipsheet_inputtray"}}, {u"standard", {u"outputtray"}}};
  Painted marked(*drawing, options({}), &trays, "slipsheet-tray2");
  ASSERT_TRUE(marked.drawn());
  EXPECT_EQ(marked.pixel(206, 156), kFrame);              // the frame of tray 2
  EXPECT_EQ(marked.pixel(206, 126), RGB(196, 200, 208));  // tray 1 unframed
  EXPECT_EQ(marked.pixel(185, 163), kSlipSheet);          // the slip-sheet picture left of the square
  EXPECT_EQ(marked.pixel(230, 167), kFrame);              // its arrow into the square
  EXPECT_EQ(marked.pixel(259, 60), RGB(40, 140, 70));     // the output tray

  const TrayModeMap covers{{u"largecapacitytray", {u"frontcover_inputtray", u"backcover_inputtray", u"standard_inputtray"}},
                           {u"tray3", {u"chapterpages_inputtray"}},
                           {u"finisher_upper", {u"outputtray"}}};
  Painted options2(*drawing, options({u"largecapacityunit", u"paperfeedunit", u"finisherunit", u"relayunit"}), &covers,
                   "covers-and-chapters");
  EXPECT_EQ(options2.pixel(326, 119), kFrame);
  EXPECT_EQ(options2.pixel(345, 69), RGB(60, 110, 200));  // front cover above the large-capacity unit
}

}  // namespace
