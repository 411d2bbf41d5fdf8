/*
 * Checks how the machine picture is drawn by comparing the logged GDI calls, and some canvas
 * pixels, with results worked out by hand. Small BMP pictures built in memory go into single
 * elements first, then into chains of options around a base machine, then into trays with frames,
 * arrows and pictures. The usual order is to build the elements and the canvas, open a
 * CallLogScope, draw once and compare the log. The log is shared by the whole process, so a test
 * that draws again clears it first, or the earlier calls would be counted too.
 */
#include <gtest/gtest.h>

#include <set>

#include "BaseMachineElement.h"
#include "MachineImageTestSupport.h"
#include "TrayElement.h"

namespace {

using namespace machineimage_test;

// The pictures from keyed() carry this colour in their top-left pixel, which is why the expected
// TransparentBlt calls end in RGB(255,0,255).
const COLORREF kKey = RGB(255, 0, 255);
const COLORREF kBody = RGB(10, 20, 30);

PictureBytes keyed(int w, int h) { return keyedBmp(w, h, kKey, kBody); }

// The logged calls of the given kinds, in order.
std::vector<std::string> drawingCalls(const std::set<std::string>& kinds) {
  // Object numbers depend on what was created earlier in the run, so a handle such as "dc#12"
  // becomes "*" before texts are compared.
  static const std::regex handle("[a-z]+#[0-9]+");
  std::vector<std::string> out;
  // Walks the log once, so calls of different kinds keep their order relative to each other. The
  // tests rely on this to check what is painted over what.
  for (const auto& record : tesnav::gdi::callLog())
    if (kinds.count(record.name)) out.push_back(std::regex_replace(record.text, handle, "*"));
  return out;
}

std::vector<std::string> blits() { return drawingCalls({"TransparentBlt", "BitBlt"}); }

// Answers a fresh table on each call, already initialized when a condition receives it.
std::shared_ptr<ConditionTokenTable> tokens() {
  auto table = std::make_shared<ConditionTokenTable>();
  table->initialize();
  return table;
}

TEST(MachineImageElement, TurnsByTheTableAndKeysOnTheUnturnedTopLeftPixel) {
  MachineImageElement element({});
  // Each row holds the three corners PlgBlt takes: where the picture's top-left, top-right and
  // bottom-left corners land. For a 3 x 2 box and one quarter turn these are (3,0), (3,2) and
  // (0,0). The box stays 3 x 2 in each row, and r = 4 gives the same points as r = 0, so turns
  // wrap round.
  const std::vector<POINT> expected[] = {{{0, 0}, {3, 0}, {0, 2}},
                                         {{3, 0}, {3, 2}, {0, 0}},
                                         {{3, 2}, {0, 2}, {3, 0}},
                                         {{0, 2}, {0, 0}, {3, 2}},
                                         {{0, 0}, {3, 0}, {0, 2}}};
  for (int r = 0; r < 5; ++r) {
    auto points = element.rotationPoints(3, 2, r);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(points[i].x, expected[r][i].x) << r;
      EXPECT_EQ(points[i].y, expected[r][i].y) << r;
    }
  }

  // A 2 x 2 picture: a quarter turn clockwise moves the top-left pixel to the top-right.
  const COLORREF colours[2][2] = {{RGB(1, 0, 0), RGB(2, 0, 0)}, {RGB(3, 0, 0), RGB(4, 0, 0)}};
  MachineImageElement square(makeBmp(2, 2, [&](int x, int y) { return colours[y][x]; }));
  ASSERT_TRUE(square.prepare());
  Canvas canvas(4, 4);
  CallLogScope log;
  // One quarter turn at (1,1): the picture is first turned by PlgBlt into a bitmap of its own at
  // the origin, then copied to the canvas. As the last argument is false, the copy is a plain
  // BitBlt and no colour is left out.
  ASSERT_TRUE(square.draw(canvas.dc(), POINT{1, 1}, 1, false));
  EXPECT_EQ(canvas.pixel(2, 1), colours[0][0]);
  EXPECT_EQ(canvas.pixel(2, 2), colours[0][1]);
  EXPECT_EQ(canvas.pixel(1, 1), colours[1][0]);
  EXPECT_EQ(calls("PlgBlt"), std::vector<std::string>{"PlgBlt(2, 0, 2, 2, 0, 0, *, 0, 0, 2, 2)"});
  EXPECT_EQ(blits(), std::vector<std::string>{"BitBlt(1, 1, 2, 2, *, 0, 0)"});

  // Transparent: the key pixel leaves the canvas as it was.
  MachineImageElement picture(keyed(3, 2));
  ASSERT_TRUE(picture.prepare());
  tesnav::gdi::clearCallLog();
  ASSERT_TRUE(picture.draw(canvas.dc(), POINT{0, 0}, 0, true));
  EXPECT_EQ(blits(), std::vector<std::string>{"TransparentBlt(0, 0, 3, 2, *, 0, 0, 3, 2, RGB(255,0,255))"});
  // This pixel was outside the first drawing, which covered (1,1) to (2,2), so it still has the
  // canvas's white and shows that the key pixel was skipped.
  EXPECT_EQ(canvas.pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.pixel(1, 0), kBody);
  EXPECT_TRUE(tesnav::gdi::objectReport().deletedWhileSelected.empty());
}

TEST(MachineImageElement, RefusesPicturesThatAreNotBmpOrReachPastTheirBytes) {
  // A 4 x 3 picture has rows of 12 bytes, so the file is 54 + 36 = 90 bytes long, and one byte
  // less already cuts into the last row.
  PictureBytes good = keyed(4, 3);
  PictureBytes shortRows(good.begin(), good.end() - 1);
  PictureBytes farPixels = good;
  farPixels[10] = 200;  // pixel data said to start past the end
  PictureBytes hugeHeader = good;
  // Bytes 14 and 15 are the low half of the info header's size, which turns from 40 into 65535,
  // far past the 90 bytes present.
  hugeHeader[14] = 0xFF;
  hugeHeader[15] = 0xFF;
  PictureBytes png{0x89, 'P', 'N', 'G'};
  for (const PictureBytes& bytes : {shortRows, farPixels, hugeHeader, png, PictureBytes{'B', 'M'}, PictureBytes{}}) {
    MachineImageElement element(bytes);
    // The constructor takes any bytes; it is prepare() that refuses them. After that the size
    // stays 0 and draw() answers false.
    EXPECT_FALSE(element.prepare());
    EXPECT_EQ(element.getSize().cx, 0);
    Canvas canvas(4, 4);
    // Opened after the canvas is made, because the canvas's own white fill would otherwise be in
    // the log that must stay empty.
    CallLogScope log;
    EXPECT_FALSE(element.draw(canvas.dc(), POINT{0, 0}, 0, true));
    EXPECT_TRUE(tesnav::gdi::callLog().empty());
  }
}

// A picture stored top-down (negative height) is as tall as it is stored
// and is drawn with its top row first, as a bottom-up one.
TEST(MachineImageElement, ATopDownPictureIsDrawnTopRowFirst) {
  // Six different colours, so a picture drawn upside down or mirrored fails at the pixel
  // concerned. Height 3 differs from width 2, so swapped sizes show too.
  const COLORREF colours[3][2] = {
      {RGB(1, 0, 0), RGB(2, 0, 0)}, {RGB(3, 0, 0), RGB(4, 0, 0)}, {RGB(5, 0, 0), RGB(6, 0, 0)}};
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown);
    MachineImageElement picture(makeBmp(
        2, 3, [&](int x, int y) { return colours[y][x]; }, topDown));
    ASSERT_TRUE(picture.prepare());
    EXPECT_EQ(picture.getSize().cx, 2);
    EXPECT_EQ(picture.getSize().cy, 3);
    Canvas canvas(4, 5);
    ASSERT_TRUE(picture.draw(canvas.dc(), POINT{1, 1}, 0, false));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(canvas.pixel(1 + x, 1 + y), colours[y][x]) << x << "," << y;
  }
}

// Holds the option chains a test sets up and builds a base machine around them. A chain left null
// is simply absent from the machine.
struct Machine {
  std::shared_ptr<OptionElement> left, right;
  std::shared_ptr<CommonOptionElement> common;
  // The base stands at (5,7), with its left joint at x = 40 and its right joint at x = 60 inside
  // the picture. The chains are handed over as they are at the time of the call, so a test that
  // changes one calls base() again.
  std::shared_ptr<BaseMachineElement> base(TrayList trays = {}) {
    return BaseMachineElement::create(keyed(100, 50), u"base", std::move(trays), POINT{5, 7}, 40, 60, common, left,
                                      right);
  }
};

std::shared_ptr<OptionElement> option(const std::u16string& name, int width, int leftJoint, int rightJoint,
                                      const std::u16string& side, TrayList trays = {}) {
  return OptionElement::create(keyed(width, 50), name, std::move(trays), leftJoint, rightJoint, side);
}

// An option on the left is placed so that its right joint meets the left joint of the unit before
// it; on the right it is the other way round.
TEST(MachineImagePainter, AttachesSideOptionsJointToJointAndSkipsThoseNotOn) {
  Machine m;
  m.left = option(u"A", 20, 2, 18, u"left");
  m.left->insertNext(option(u"B", 10, 1, 9, u"left"));
  m.right = option(u"R", 30, 4, 26, u"right");
  auto base = m.base();
  Canvas canvas(120, 60);
  CallLogScope log;
  // A lands at 5 + 40 - 18 = 27, B at A's left joint, 27 + 2 - 9 = 20, and R at 5 + 60 - 4 = 61.
  // The left chain is drawn before the right one.
  ASSERT_TRUE(base->drawMachine(canvas.dc(), {{u"A", u"on"}, {u"B", u"on"}, {u"R", u"on"}}));
  EXPECT_EQ(blits(), (std::vector<std::string>{"BitBlt(5, 7, 100, 50, *, 0, 0)",
                                               "TransparentBlt(27, 7, 20, 50, *, 0, 0, 20, 50, RGB(255,0,255))",
                                               "TransparentBlt(20, 7, 10, 50, *, 0, 0, 10, 50, RGB(255,0,255))",
                                               "TransparentBlt(61, 7, 30, 50, *, 0, 0, 30, 50, RGB(255,0,255))"}));
  tesnav::gdi::clearCallLog();
  // The value must be exactly "on", so "On" leaves A out. B then joins the base directly, at 5 +
  // 40 - 9 = 36, and R, which has no value at all, is not drawn.
  ASSERT_TRUE(base->drawMachine(canvas.dc(), {{u"A", u"On"}, {u"B", u"on"}}));
  EXPECT_EQ(blits(), (std::vector<std::string>{"BitBlt(5, 7, 100, 50, *, 0, 0)",
                                               "TransparentBlt(36, 7, 10, 50, *, 0, 0, 10, 50, RGB(255,0,255))"}));
}

TEST(MachineImagePainter, AFailedOptionHidesTheRestOfItsChainAndSkipsTheTrayPass) {
  Machine m;
  // The factory accepts these bytes although they are no BMP; the failure only comes up when the
  // option is drawn.
  m.left = OptionElement::create(PictureBytes{0x89, 'P', 'N', 'G'}, u"A", {}, 0, 10, u"left");
  m.left->insertNext(option(u"B", 10, 1, 9, u"left"));
  auto alone = m.base();
  Canvas canvas(120, 60);
  CallLogScope log;
  const OptionValueMap values{{u"A", u"on"}, {u"B", u"on"}, {u"R", u"on"}};
  EXPECT_FALSE(alone->drawMachine(canvas.dc(), values));
  // Only the base was drawn: B is on and has a good picture, but stands behind the failed A in the
  // chain.
  EXPECT_EQ(blits().size(), 1u);

  // The last chain walked answers: a good right chain makes the pass succeed.
  m.right = option(u"R", 30, 4, 26, u"right");
  tesnav::gdi::clearCallLog();
  EXPECT_TRUE(m.base()->drawMachine(canvas.dc(), values));
  EXPECT_EQ(blits().size(), 2u);

  // No base picture: nothing else is drawn.
  auto broken = BaseMachineElement::create({}, u"base", {}, POINT{0, 0}, 0, 0, nullptr, nullptr, m.right);
  tesnav::gdi::clearCallLog();
  EXPECT_FALSE(broken->drawMachine(canvas.dc(), values));
  EXPECT_TRUE(blits().empty());
}

// Rules are tried in list order and the first whose condition holds gives the place, counted from
// the base's top-left corner. A condition such as u"y-1" holds when option y has the value 1.
TEST(MachineImagePainter, PlacesACommonOptionByItsFirstMatchingRuleAndAnswersForTheFirstOption) {
  auto rule = [](int x, int y, const char16_t* condition) {
    return PositionRule::create(POINT{x, y}, DisplayCondition::create(condition, tokens()));
  };
  Machine m;
  m.common =
      CommonOptionElement::create(keyed(8, 8), u"c1", {}, {rule(1, 1, u"x-1"), rule(2, 3, u"y-1"), rule(9, 9, u"z-1")});
  // This option's rule holds below, but its picture is cut off after two bytes and cannot be
  // drawn.
  m.common->insertNext(CommonOptionElement::create(PictureBytes{'B', 'M'}, u"c2", {}, {rule(0, 0, u"z-1")}));
  auto base = m.base();
  Canvas canvas(120, 60);
  CallLogScope log;
  // x has no value, so the first rule fails; the second holds and gives (5 + 2, 7 + 3) = (7,10).
  // The third would hold as well but is never reached. The answer is true although c2 fails.
  EXPECT_TRUE(base->drawMachine(canvas.dc(), {{u"y", u"1"}, {u"z", u"1"}}));
  EXPECT_EQ(blits(), (std::vector<std::string>{"BitBlt(5, 7, 100, 50, *, 0, 0)",
                                               "TransparentBlt(7, 10, 8, 8, *, 0, 0, 8, 8, RGB(255,0,255))"}));
  // The first option not placed: true, whatever the second did.
  EXPECT_TRUE(base->drawMachine(canvas.dc(), {{u"z", u"1"}}));
  // A common option without rules could never be placed, so the factory answers null.
  EXPECT_FALSE(CommonOptionElement::create(keyed(8, 8), u"c", {}, {}));
}

// A tray gets its frame only if its modes include standard_inputtray. Here tray1 has only the
// output mode and stays unframed, and tray9 belongs to no unit and is ignored.
TEST(MachineImagePainter, FramesTheTraysOfTheStandardModeAtTheirUnitsPicturePoint) {
  auto tray = [](const std::u16string& name) {
    return TrayElement::create(name, TraySquareElement::create(POINT{1, 2}, POINT{11, 12}), nullptr, nullptr);
  };
  Machine m;
  m.left = option(u"A", 20, 2, 18, u"left", {tray(u"tray3")});
  auto base = m.base({tray(u"tray1")});
  Canvas canvas(120, 60);
  // Counted once the canvas exists, so the equal count at the end means that each pen made for the
  // frame was deleted again.
  const int live = tesnav::gdi::liveObjects();
  CallLogScope log;
  // No drawMachine call comes first: the tray pass works out A's place from the joints by itself,
  // 5 + 40 - 18 = 27.
  base->drawTrays(
      canvas.dc(), {{u"A", u"on"}},
      {{u"tray1", {u"outputtray"}}, {u"tray3", {u"standard_inputtray"}}, {u"tray9", {u"standard_inputtray"}}});
  // A at (27, 7): its tray's square from (28, 9) to (38, 19), four outlines inward.
  EXPECT_EQ(drawingCalls({"CreatePen", "MoveToEx", "PolylineTo"}),
            (std::vector<std::string>{
                "CreatePen(0, 1, RGB(254,254,254))", "MoveToEx(28, 9)", "PolylineTo((38,9), (38,19), (28,19), (28,9))",
                "MoveToEx(0, 0)", "CreatePen(0, 1, RGB(61,137,246))", "MoveToEx(29, 10)",
                "PolylineTo((37,10), (37,18), (29,18), (29,10))", "MoveToEx(0, 0)", "CreatePen(0, 1, RGB(61,137,246))",
                "MoveToEx(30, 11)", "PolylineTo((36,11), (36,17), (30,17), (30,11))", "MoveToEx(0, 0)",
                "CreatePen(0, 1, RGB(254,254,254))", "MoveToEx(31, 12)",
                "PolylineTo((35,12), (35,16), (31,16), (31,12))", "MoveToEx(0, 0)"}));
  // Corners are checked because there a wrong inset shows at once: (28,19) and (38,9) belong to
  // the outermost outline, (29,18) to the second.
  EXPECT_EQ(canvas.pixel(28, 19), RGB(254, 254, 254));
  EXPECT_EQ(canvas.pixel(38, 9), RGB(254, 254, 254));
  EXPECT_EQ(canvas.pixel(29, 18), RGB(61, 137, 246));
  EXPECT_EQ(tesnav::gdi::liveObjects(), live);
  EXPECT_TRUE(tesnav::gdi::objectReport().deletedWhileSelected.empty());
}

// Specs are handed out in the order of the picture list, not of the modes, and only to pictures
// whose mode the tray has. The back cover is not in use here, so it takes no spec and the slip
// sheet moves up to the second.
TEST(MachineImagePainter, DrawsSpecialTrayPicturesWithArrowsIntoTheSquare) {
  auto front = TrayPictureElement::create(keyed(20, 10), u"frontcover_inputtray");
  auto back = TrayPictureElement::create(keyed(20, 10), u"backcover_inputtray");
  auto slip = TrayPictureElement::create(keyed(20, 10), u"slipsheet_inputtray");
  // The first spec, with 1, gets a picture and an arrow; the second, with 0, only its picture.
  std::vector<InputArrowSpec> specs{{78, 65, 1, u"left"}, {165, 60, 0, u""}};
  auto arrows = InputArrowElement::create(specs, {front, back, slip}, POINT{100, 50}, POINT{160, 90});
  auto tray = TrayElement::create(u"tray2", TraySquareElement::create(POINT{100, 50}, POINT{160, 90}), arrows, nullptr);
  Canvas canvas(200, 120);
  const int live = tesnav::gdi::liveObjects();
  CallLogScope log;
  tray->paint(canvas.dc(), POINT{0, 0}, {{u"tray2", {u"slipsheet_inputtray", u"frontcover_inputtray"}}}, {});
  // No standard mode: no square. The front cover takes the first spec, the slip sheet the second.
  EXPECT_EQ(
      drawingCalls({"CreatePen", "CreateSolidBrush", "MoveToEx", "LineTo", "PolylineTo", "Ellipse", "TransparentBlt"}),
      (std::vector<std::string>{"CreatePen(0, 4, RGB(254,254,254))", "MoveToEx(95, 70)", "LineTo(120, 70)",
                                "MoveToEx(0, 0)", "TransparentBlt(78, 65, 20, 10, *, 0, 0, 20, 10, RGB(255,0,255))",
                                "CreatePen(0, 1, RGB(254,254,254))", "CreateSolidBrush(RGB(61,137,246))",
                                "Ellipse(116, 66, 124, 74)", "CreatePen(0, 2, RGB(61,137,246))", "MoveToEx(95, 70)",
                                "LineTo(120, 70)", "MoveToEx(0, 0)",
                                "TransparentBlt(165, 60, 20, 10, *, 0, 0, 20, 10, RGB(255,0,255))"}));
  EXPECT_EQ(canvas.pixel(120, 70), RGB(61, 137, 246));
  EXPECT_EQ(tesnav::gdi::liveObjects(), live);
  EXPECT_TRUE(tesnav::gdi::objectReport().deletedWhileSelected.empty());

  // Pictures beyond the specs are not drawn; a tray no mode uses draws nothing.
  auto oneSpec = InputArrowElement::create({specs[1]}, {front, slip}, POINT{100, 50}, POINT{160, 90});
  tesnav::gdi::clearCallLog();
  oneSpec->draw(canvas.dc(), POINT{0, 0}, {u"slipsheet_inputtray", u"frontcover_inputtray"});
  EXPECT_EQ(blits().size(), 1u);
  tesnav::gdi::clearCallLog();
  tray->paint(canvas.dc(), POINT{0, 0}, {{u"tray1", {u"standard_inputtray"}}}, {});
  EXPECT_TRUE(tesnav::gdi::callLog().empty());
}

// The two diagonals of the square, drawn on past its corners, divide the plane into the four
// sides. Points on a diagonal need a fixed answer, or the arrow's direction would be undefined
// there.
TEST(MachineImagePainter, ClassifiesTheSideOfTheSquareAndPlacesTheTip) {
  auto arrows = InputArrowElement::create({}, {}, POINT{0, 0}, POINT{10, 10});
  EXPECT_EQ(arrows->classifySide(POINT{-5, 5}), InputArrowElement::Left);
  EXPECT_EQ(arrows->classifySide(POINT{15, 5}), InputArrowElement::Right);
  EXPECT_EQ(arrows->classifySide(POINT{5, -5}), InputArrowElement::Above);
  EXPECT_EQ(arrows->classifySide(POINT{5, 15}), InputArrowElement::Below);
  // On the falling diagonal: right below the rising one, above otherwise.
  EXPECT_EQ(arrows->classifySide(POINT{8, 8}), InputArrowElement::Right);
  EXPECT_EQ(arrows->classifySide(POINT{2, 2}), InputArrowElement::Above);
  EXPECT_EQ(arrows->sideOfLine(POINT{3, 0}, POINT{3, 9}, POINT{0, 0}), 3);

  auto wide = InputArrowElement::create({}, {}, POINT{100, 50}, POINT{160, 90});
  // The tip lies a third of the way into the square and halfway along the other axis. For 60 x 40
  // this is 100 + 20 = 120 or 160 - 20 = 140 across, and with 40 / 3 cut to 13, 50 + 13 = 63 or 90
  // - 13 = 77 down.
  const std::pair<int32_t, POINT> tips[] = {{InputArrowElement::Left, {120, 70}},
                                            {InputArrowElement::Right, {140, 70}},
                                            {InputArrowElement::Above, {130, 63}},
                                            {InputArrowElement::Below, {130, 77}}};
  for (const auto& tip : tips) {
    EXPECT_EQ(wide->tipPoint(tip.first).x, tip.second.x);
    EXPECT_EQ(wide->tipPoint(tip.first).y, tip.second.y);
  }
  POINT z{131, 40};
  // Changes its second point in place: one pixel off the vertical through the first point is
  // pulled onto it, so the arrow's line has no step in it. The y value stays.
  wide->snapToAxis(POINT{130, 70}, z);
  EXPECT_EQ(z.x, 130);
  EXPECT_EQ(z.y, 40);
  POINT tail = wide->tailPoint(POINT{50, 50}, SIZE{20, 11}, InputArrowElement::Above);
  EXPECT_EQ(tail.y, 53);
}

// The stored picture counts as pointing down, so "down" needs no turn, "left" one quarter turn
// clockwise, "up" two and "right" three. Names are matched exactly: "Left" is unknown and falls
// back to no turn.
TEST(MachineImagePainter, TurnsTheOutputTrayPictureToTheArrowsDirection) {
  auto picture = TrayPictureElement::create(keyed(6, 6), u"outputtray");
  const std::pair<const char16_t*, std::string> cases[] = {
      {u"left", "PlgBlt(6, 0, 6, 6, 0, 0, *, 0, 0, 6, 6)"},  {u"up", "PlgBlt(6, 6, 0, 6, 6, 0, *, 0, 0, 6, 6)"},
      {u"right", "PlgBlt(0, 6, 0, 0, 6, 6, *, 0, 0, 6, 6)"}, {u"down", "PlgBlt(0, 0, 6, 0, 0, 6, *, 0, 0, 6, 6)"},
      {u"Left", "PlgBlt(0, 0, 6, 0, 0, 6, *, 0, 0, 6, 6)"},
  };
  Canvas canvas(40, 40);
  for (const auto& c : cases) {
    auto arrow = OutputArrowElement::create(POINT{3, 4}, picture, c.first, nullptr);
    CallLogScope log;
    // The arrow's own place is added to the origin given, (10 + 3, 20 + 4) = (13,24), whatever the
    // direction.
    arrow->draw(canvas.dc(), POINT{10, 20}, {u"outputtray"});
    EXPECT_EQ(calls("PlgBlt"), std::vector<std::string>{c.second});
    EXPECT_EQ(blits(), std::vector<std::string>{"TransparentBlt(13, 24, 6, 6, *, 0, 0, 6, 6, RGB(255,0,255))"});
    tesnav::gdi::clearCallLog();
    // Without the outputtray mode nothing is drawn, and not even the turn is made.
    arrow->draw(canvas.dc(), POINT{10, 20}, {u"standard_inputtray"});
    EXPECT_TRUE(tesnav::gdi::callLog().empty());
  }
}

TEST(MachineImageElements, RefuseBadFactoryArgumentsAndLinkSuccessors) {
  // The side is compared exactly, so "Left" is refused with a null pointer, and so is an option
  // with an empty picture.
  EXPECT_FALSE(option(u"A", 4, 0, 4, u"Left"));
  EXPECT_FALSE(OptionElement::create({}, u"A", {}, 0, 4, u"left"));
  auto a = option(u"A", 4, 0, 4, u"left");
  auto b = option(u"B", 4, 0, 4, u"left");
  auto e = option(u"E", 4, 0, 4, u"left");
  auto f = option(u"F", 4, 0, 4, u"left");
  // Each call inserts directly behind A and keeps what followed: A B, then A E B, then A F E B.
  // Successors therefore end up in the reverse order of insertion.
  a->insertNext(b);
  a->insertNext(e);
  a->insertNext(f);
  std::vector<std::u16string> names;
  for (std::shared_ptr<ChainedUnitElement> x = a; x; x = x->getNext()) names.push_back(x->getName());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"F", u"E", u"B"}));
}

}  // namespace
