/*
 * Tests the PCL XL reader on streams written out byte by byte or put together by small builders.
 * job() wraps the operators of one page in job commands, header, session and page, and the tests
 * compare the operators, findings and decoded pictures that come back. Many of the streams also go
 * through expectSameInPieces(), which feeds them cut at each place and demands the same result as
 * reading them at once. Two tests run the built command-line tool on files in a temporary folder
 * and search its listing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PclxlPictures.h"
#include "PclxlReader.h"
#include "TestJpeg.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// BeginSession with three attributes: 0x58 0x02 twice is UnitsPerMeasure 600 by 600, then come
// Measure 0 and ErrorReport 3, and 0x41 is the operator.
const Bytes kSession = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41};
const Bytes kSource = {0xC0, 0x01, 0xF8, 0x82, 0xC0, 0x00, 0xF8, 0x88, 0x48};
// BeginPage with Orientation 0. It leaves the page open for the operators that follow.
const Bytes kPage = {0xC0, 0x00, 0xF8, 0x28, 0x43};
// EndPage, CloseDataSource and EndSession, the reverse of the order in which kSession, kSource and
// kPage open them.
const Bytes kClose = {0x44, 0x49, 0x42};

// The body stands inside an open page that kClose ends. A body that closes this page itself must
// therefore open another, as the case with both media sizes does.
Bytes job(const Bytes& pageBody) {
  return join({text("@PJL JOB\n"), text(") HP-PCL XL;3;0;Comment x\n"), kSession, kSource, kPage, pageBody, kClose,
               text("@PJL EOJ\n")});
}

// All a reading gives, as text to compare.
std::string everything(const pclxl::Stream& s) {
  // Offsets and findings are part of the text, so a reading in pieces that shifts an operator or
  // tells a fault twice shows up as a difference.
  std::string all = "commands " + s.jobCommands + "\nheader " + s.header + "class " +
                    std::to_string(s.protocolClass) + "\ntrailer " + s.trailer + "\n";
  for (const std::string& e : s.errors) all += "error " + e + "\n";
  for (const std::string& w : s.warnings) all += "warning " + w + "\n";
  for (const pclxl::Operator& op : s.operators) {
    all += std::to_string(op.offset) + " " + pclxl::describe(op) + " " + std::string(op.data.begin(), op.data.end()) +
           "\n";
  }
  return all;
}

// `bytes` fed in pieces, split in two at every place and a byte at a time,
// read as they read at once.
void expectSameInPieces(const Bytes& bytes, const pclxl::Options& options = pclxl::Options()) {
  // The reading at once is the measure; whether it has errors does not matter here, so faulty
  // streams can be compared as well.
  const std::string whole = everything(pclxl::read(bytes, options));
  auto pieces = [&](const std::vector<size_t>& cuts) {
    pclxl::Reader reader(options);
    size_t from = 0;
    for (size_t cut : cuts) {
      // Each piece in a room of its own, so a read past it is caught.
      const Bytes piece(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(cut));
      // The piece is freed at the end of each round, so the reader must have copied what it still
      // needs by then.
      reader.feed(piece.data(), piece.size());
      from = cut;
    }
    return everything(reader.finish());
  };
  std::vector<size_t> everyByte;
  // The cuts run from 0 to the full length, so the first and last splits have an empty piece. The
  // list for single bytes also starts with an empty one.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    everyByte.push_back(cut);
    const std::string two = pieces({cut, bytes.size()});
    if (two != whole) {
      ADD_FAILURE() << "cut at " << cut << ":\n" << two << "\nread at once:\n" << whole;
      // One cut that differs is enough; going on would repeat nearly the same long text for many
      // others.
      return;
    }
  }
  EXPECT_EQ(pieces(everyByte), whole) << "a byte at a time";
}

// Follows one job through all its parts: commands before the stream, header, operators with values
// and data, and commands after it.
TEST(PclxlReader, SplitsAWholeJob) {
  // SetCursor, a two-point line list with embedded data, a ReadImage block.
  Bytes body = {0xD1, 0x0A, 0x00, 0x2D, 0x01, 0xF8, 0x4C, 0x6B, 0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0,
                0x01, 0xF8, 0x50, 0x9D, 0xFA, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x64};
  pclxl::Stream s = pclxl::read(job(body));
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_EQ(s.jobCommands, "@PJL JOB\n");
  EXPECT_EQ(s.header, ") HP-PCL XL;3;0;Comment x\n");
  EXPECT_EQ(s.trailer, "@PJL EOJ\n");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"BeginSession", "OpenDataSource", "BeginPage", "SetCursor",
                                                 "LineRelPath", "EndPage", "CloseDataSource", "EndSession"}));
  const pclxl::Operator* cursor = s.first("SetCursor");
  EXPECT_EQ(cursor->attr("Point")->value.type, 0xD1);
  EXPECT_EQ(cursor->num("Point", 0), 10);
  // The bytes 0x2D 0x01 are 0x012D, low byte first, which is 301.
  EXPECT_EQ(cursor->num("Point", 1), 301);
  const pclxl::Operator* line = s.first("LineRelPath");
  // The data length FA 04 00 00 00 announces these four bytes; tag and length are not part of the
  // data.
  EXPECT_EQ(line->data, (Bytes{0x64, 0x00, 0x00, 0x64}));
  EXPECT_EQ(pclxl::describe(*cursor), "SetCursor Point=(10,301)");
}

// The body moves the cursor and then has a PopGS with nothing pushed. Neither operator is kept,
// yet the fault must be told.
TEST(PclxlReader, KeepsOnlyTheOperatorsAskedForAndChecksThemAll) {
  const Bytes body = {0xD1, 0x0A, 0x00, 0x2D, 0x01, 0xF8, 0x4C, 0x6B, 0x60};
  pclxl::Options options;
  options.kept = {"BeginPage", "EndPage"};
  pclxl::Stream s = pclxl::read(job(body), options);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"BeginPage", "EndPage"}));
  EXPECT_EQ(s.trailer, "@PJL EOJ\n");
  // Keeping fewer operators must not change the findings.
  EXPECT_EQ(pclxl::read(job(body)).errors, s.errors);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.errors[0].find("PopGS without PushGS"), std::string::npos) << s.errors[0];

  // A page kept after dropped operators of larger values holds its own
  // values only.
  const Bytes twoPages = join({text(") HP-PCL XL;3;0\n"),
                               kSession,
                               kSource,
                               kPage,
                               {0xD1, 0x0A, 0x00, 0x2D, 0x01, 0xF8, 0x4C, 0x6B, 0x44},
                               {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43},
                               kClose});
  // Dropping SetCursor hands the storage of its two numbers on to later values. The second page
  // must show its Orientation and MediaSize with one number each, the same as when everything is
  // kept.
  const pclxl::Stream kept = pclxl::read(twoPages, options), whole = pclxl::read(twoPages);
  ASSERT_EQ(kept.all("BeginPage").size(), 2u);
  EXPECT_EQ(pclxl::describe(*kept.all("BeginPage")[1]),
            "BeginPage Orientation=1 (eLandscapeOrientation) MediaSize=2 (eA4Paper)");
  EXPECT_EQ(pclxl::describe(*kept.all("BeginPage")[1]), pclxl::describe(*whole.all("BeginPage")[1]));
  EXPECT_EQ(kept.errors, whole.errors);
}

TEST(PclxlReader, EnumerationsReadByTheirNames) {
  // BeginPage with Orientation landscape, MediaSize A4 and MediaSource 200
  // (a value of no name); SetColorSpace eRGB.
  Bytes body = {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0xC8, 0xF8, 0x26, 0x43,
                0xC0, 0x02, 0xF8, 0x03, 0x6A, 0x44};
  // The body brings its own BeginPage, so kPage is left out.
  pclxl::Stream s = pclxl::read(join({text(") HP-PCL XL;3;0\n"), kSession, kSource, body, kClose}));
  const std::vector<const pclxl::Operator*> pages = s.all("BeginPage");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pclxl::describe(*pages[0]),
            "BeginPage Orientation=1 (eLandscapeOrientation) MediaSize=2 (eA4Paper) MediaSource=200");
  EXPECT_EQ(pclxl::describe(*s.first("SetColorSpace")), "SetColorSpace ColorSpace=2 (eRGB)");
  EXPECT_EQ(pclxl::describe(*s.first("BeginSession")),
            "BeginSession UnitsPerMeasure=(600,600) Measure=0 (eInch) ErrorReport=3 (eBackChAndErrPage)");
}

TEST(PclxlReader, ShortTextsAndJobCommandsReadAsText) {
  // Builds a value as the parser leaves it: the data type's tag and the elements as doubles.
  auto array = [](uint8_t type, std::vector<double> numbers) {
    pclxl::Value v;
    v.type = type;
    v.numbers = std::move(numbers);
    return v;
  };
  EXPECT_EQ(pclxl::shortText(array(0xC8, {'T', 'e', 'x', 't'})), "Text");
  EXPECT_EQ(pclxl::shortText(array(0xC9, {'A', 'b'})), "Ab") << "uint16 text too";
  EXPECT_EQ(pclxl::shortText(array(0xC8, {'A', 7})), "") << "a control byte: no text";
  EXPECT_EQ(pclxl::shortText(array(0xC9, {'A', 0x263A})), "") << "beyond ASCII: no text";
  EXPECT_EQ(pclxl::shortText(array(0xCD, {65, 66})), "") << "real32 arrays are numbers";
  // One character more than the limit, and the text is left out altogether, not shortened.
  EXPECT_EQ(pclxl::shortText(array(0xC8, std::vector<double>(pclxl::kShortTextLength + 1, 'x'))), "");
  pclxl::Operator font;
  font.name = "BeginFontHeader";
  // The fields are the identifier, the name, the value and the offset, in this order.
  font.attributes.push_back({0xA8, "FontName", array(0xC8, {'S', 'a', 'n', 's'}), 0});
  EXPECT_EQ(pclxl::describe(font), "BeginFontHeader FontName=ubyte_array[4] \"Sans\"");

  // Line ends of either kind are taken off, and the last one opens no further empty line. Escape
  // is written by name, other bytes that cannot be printed by their two hex digits.
  EXPECT_EQ(pclxl::commandLines("\x1b%-12345X@PJL JOB NAME=\"A\"\r\n@PJL SET QTY=1\r\n\x01\xff\n"),
            (std::vector<std::string>{"<ESC>%-12345X@PJL JOB NAME=\"A\"", "@PJL SET QTY=1", "<01><FF>"}));
}

// One faulty page body for job(), with a label for the failure message and the words to look for
// in the findings.
struct BadCase {
  const char* what;
  Bytes body;
  const char* expected;  // part of the first error
};

TEST(PclxlReader, FindsStructureFaults) {
  // Some faults show up at a later operator. The dangling attribute is taken along by the EndPage
  // that job() adds, and the image left open makes that same EndPage come at the wrong place. In
  // the points case three points are announced, but the four bytes are enough for two, as the list
  // in SplitsAWholeJob shows.
  const BadCase cases[] = {
      {"dangling attribute", {0xC0, 0x01, 0xF8, 0x41}, "EndPage does not take the attribute ArcDirection"},
      {"wrong type", {0xC1, 0x01, 0x00, 0xF8, 0x2C, 0x7B}, "ROP3 cannot carry a uint16"},
      {"unknown attribute", {0xC0, 0x01, 0xF8, 0x07, 0x7B}, "unknown attribute 0x7"},
      {"block length",
       {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x01, 0x00, 0xF8, 0x6C, 0xC1,
        0x01, 0x00, 0xF8, 0x6B, 0xD1, 0x01, 0x00, 0x01, 0x00, 0xF8, 0x67, 0xB0, 0xC1, 0x00,
        0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63, 0xC0, 0x00, 0xF8, 0x65, 0xC2, 0x02,
        0x00, 0x00, 0x00, 0xF8, 0x6F, 0xB1, 0xFA, 0x01, 0x00, 0x00, 0x00, 0x55, 0xB2},
       "BlockByteLength differs"},
      {"image not ended",
       {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x01, 0x00, 0xF8, 0x6C,
        0xC1, 0x01, 0x00, 0xF8, 0x6B, 0xD1, 0x01, 0x00, 0x01, 0x00, 0xF8, 0x67, 0xB0},
       "EndPage without an open page"},
      {"pop without push", {0x60}, "PopGS without PushGS"},
      {"points",
       {0xC1, 0x03, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFA, 0x04, 0x00, 0x00, 0x00, 1, 2, 3, 4},
       "point data length"},
      {"missing attribute", {0x7B}, "SetROP lacks its attribute ROP3"},
  };
  for (const BadCase& c : cases) {
    pclxl::Stream s = pclxl::read(job(c.body));
    ASSERT_FALSE(s.ok()) << c.what;
    // The fault has to be the first one told; what it causes further on may follow.
    EXPECT_NE(s.errors[0].find(c.expected), std::string::npos) << c.what << ": " << s.errors[0];
    SCOPED_TRACE(c.what);
    // The same fault must be told once and at the same offset, wherever the stream is cut.
    expectSameInPieces(job(c.body));
  }
}

// The reader learns what an operator's attributes are; a fault is still
// told every time it comes, after the same operator read right.
TEST(PclxlReader, AnOperatorIsCheckedAnewEachTime) {
  // SetROP in three forms: with its attribute, without it, and with it twice. Each must be judged
  // by its own attributes and not by those of the one before.
  const Bytes rop = {0xC0, 0xFC, 0xF8, 0x2C, 0x7B};
  const Bytes noRop = {0x7B};
  const Bytes twice = {0xC0, 0xFC, 0xF8, 0x2C, 0xC0, 0xFC, 0xF8, 0x2C, 0x7B};
  const Bytes roundCap = {0xC0, 0x01, 0xF8, 0x47, 0x71};
  const Bytes noCap = {0xC0, 0x09, 0xF8, 0x47, 0x71};
  // PrimaryDepth and PrimaryArray belong to a class above the stream's 1.1.
  const Bytes newer = {0xC0, 0x02, 0xF8, 0x0F, 0xC8, 0xC0, 0x01, 0x80, 0xF8, 0x0E, 0x63};
  // Right and faulty forms are mixed, with faulty ones also twice in a row, so a result remembered
  // from the previous operator would be noticed.
  const Bytes bytes = join({text(") HP-PCL XL;1;1\n"), kSession, kSource, kPage,
                            join({rop, noRop, noRop, rop, twice, twice, newer, newer, roundCap, noCap, roundCap, noCap, noCap}), kClose});
  const pclxl::Stream s = pclxl::read(bytes);
  std::vector<std::string> told;
  // Takes off the part up to the first colon, so the list does not depend on offsets. The word
  // "warning: " comes after that part and stays, as warnings are told among the errors by default.
  for (const std::string& e : s.errors) told.push_back(e.substr(e.find(": ") + 2));
  const std::string lacks = "SetROP lacks its attribute ROP3", two = "SetROP has the attribute ROP3 twice",
                    depth = "warning: PrimaryDepth belongs to protocol class 2.0, above the stream's",
                    array = "warning: PrimaryArray belongs to protocol class 2.0, above the stream's";
  const std::string cap = "SetLineCap LineCapStyle 9 is not one of its values";
  // In stream order: two operators without ROP3, two with it twice, two warnings for each of the
  // two newer operators, and three caps of style 9. The correct operators between them add
  // nothing.
  EXPECT_EQ(told, (std::vector<std::string>{lacks, lacks, two, two, depth, array, depth, array, cap, cap, cap}));
  expectSameInPieces(bytes);
}

TEST(PclxlReader, TruncatedDataAndMissingHeader) {
  // The data length announces 0x10, so 16 bytes, and one is there.
  Bytes cut = {0xC1, 0x02, 0x00, 0xF8, 0xA7, 0x50, 0xFA, 0x10, 0x00, 0x00, 0x00, 0x01};
  pclxl::Stream s = pclxl::readFragment(cut);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.errors[0].find("past the end"), std::string::npos);
  // A session without the header line is refused when a whole job is read.
  EXPECT_FALSE(pclxl::read(kSession).ok());
  // The data source and the session are still open at the end. The message is looked for in the
  // last error because it comes from the closing checks.
  pclxl::Stream open = pclxl::read(join({text(") HP-PCL XL;2;0\n"), kSession, kSource}));
  EXPECT_NE(open.errors.back().find("does not end with EndSession"), std::string::npos);
}

TEST(PclxlReader, AJobFedInPiecesReadsAsReadAtOnce) {
  // A cursor, a point list after four-byte and one-byte data lengths, a
  // dash array.
  const Bytes body = {0xD1, 0x0A, 0x00, 0x2D, 0x01, 0xF8, 0x4C, 0x6B, 0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01,
                      0xF8, 0x50, 0x9D, 0xFA, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x64, 0xC1, 0x02, 0x00,
                      0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0x20, 0xFB, 0x04, 0x01, 0x02, 0x03, 0x04, 0xC8,
                      0xC0, 0x02, 0x03, 0x04, 0xF8, 0x4A, 0x70};
  const Bytes whole = job(body);
  // The uncut job must be right, so that the faults found below come from the cutting alone.
  ASSERT_TRUE(pclxl::read(whole).ok()) << pclxl::read(whole).errors[0];
  // Cut short anywhere: what a stream that ends early lacks is told once,
  // at its end, however its bytes came.
  for (size_t length = 0; length <= whole.size(); ++length) {
    // Each beginning of the job is itself cut at each place, so the number of readings grows with
    // the square of the length. The body is kept short for that reason.
    SCOPED_TRACE(length);
    expectSameInPieces(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
  }
  // The piece a reader waits to complete, from its first byte to its last.
  pclxl::Reader reader;
  // Counted from the end: the body is followed by kClose and the closing job command.
  const size_t bodyStart = whole.size() - body.size() - kClose.size() - std::string("@PJL EOJ\n").size();
  // SetCursor takes eight bytes: five for the point, two for the attribute and one for the
  // operator.
  const size_t points = bodyStart + 8;  // after SetCursor: the first NumberOfPoints
  // Three bytes more are the whole uint16 value C1 02 00, so nothing is left half read.
  reader.feed(whole.data(), points + 3);
  EXPECT_EQ(reader.waitingFor(), 0u) << "a value complete, no operator begun";
  // These 12 bytes end with the data length. The wait counts from the operator's first byte: one
  // for the operator, one for the data tag, four for the length and four for the data make 10.
  reader.feed(whole.data() + points + 3, 12);
  EXPECT_EQ(reader.waitingFor(), 10u) << "LineRelPath, its data tag and length, and its four bytes of data";

  // Class 9.0 is unknown, which is a warning when not strict, so this compares warnings as well as
  // a choice of operators.
  pclxl::Options some;
  some.kept = {"LineRelPath", "EndSession"};
  some.strict = false;
  expectSameInPieces(join({text(") HP-PCL XL;9;0\n"), kSession, kSource, kPage, body, kClose}), some);
  // A fragment with closing operators that nothing opened, then an attribute no operator takes,
  // and at the end a value tag whose byte never comes.
  pclxl::Options fragment;
  fragment.wholeJob = false;
  expectSameInPieces(Bytes{0x60, 0xB2, 0x44, 0xC0, 0x01, 0xF8, 0x6D, 0xC0}, fragment);
}

TEST(PclxlReader, TextOfWideElementsKeepsTheirLowByte) {
  // A uint16 or real array read as text (a hostile or mistaken stream):
  // each element gives its low byte, a value no integer holds gives 0.
  pclxl::Value v;
  v.type = 0xCD;
  // 600 is 0x258, whose low byte 0x58 is X. -1 gives 0xFF, and 66.75 is cut to 66, which is B.
  v.numbers = {600, 65, -1, 66.75, 1e300, std::nan("")};
  // The literal is split so that B is not read as a further hex digit of \xFF, and the length is
  // given because the text ends in two zero bytes.
  EXPECT_EQ(v.text(), std::string("XA\xFF"
                                  "B\0\0",
                                  6));
  // The same through the parser: a uint16 array of the two elements 0x0258 and 0x0041.
  pclxl::Stream s = pclxl::readFragment(Bytes{0xC9, 0xC0, 0x02, 0x58, 0x02, 0x41, 0x00, 0xF8, 0xAB, 0x6B});
  ASSERT_EQ(s.operators.size(), 1u);
  EXPECT_EQ(s.operators[0].attributes.at(0).value.text(), "XA");
}

TEST(PclxlReader, LengthsNoCountHoldsDifferFromTheData) {
  // A negative, huge or fractional real32 length is compared, not converted.
  for (float length : {-1.357e23f, -2.0f, 2.5f, 1e30f}) {
    // BlockByteLength as a real32, then a ReadImage with two bytes of data. The four zeros are the
    // place of the number.
    Bytes attr = {0xC5, 0, 0, 0, 0, 0xF8, 0x6F, 0xB1, 0xFA, 0x02, 0x00, 0x00, 0x00, 0x07, 0x08};
    // Copies the float's own bytes, so the test counts on a machine that stores the low byte
    // first, as the stream does.
    std::memcpy(&attr[1], &length, 4);
    pclxl::Stream s = pclxl::readFragment(attr);
    ASSERT_EQ(s.operators.size(), 1u) << length;
    ASSERT_FALSE(s.ok()) << length;
    std::string all;
    // The message may stand anywhere among the errors, since this ReadImage comes without its
    // other attributes.
    for (const std::string& e : s.errors) all += e + "\n";
    EXPECT_NE(all.find("BlockByteLength differs"), std::string::npos) << all;
  }
}

// PopGS, EndImage and EndPage close things that were never opened. In a fragment that is no fault,
// since the opening may lie before it.
TEST(PclxlReader, FragmentSkipsPairing) {
  pclxl::Stream s = pclxl::readFragment(Bytes{0x60, 0xB2, 0x44});
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.count("PopGS"), 1u);
}

TEST(PclxlReader, CommandLineListsOperatorsAndFaults) {
  const std::string folder = tesnav::testing::tempFolder("reader");
  const std::string good = folder + "/good.pxl", bad = folder + "/bad.pxl", out = folder + "/out.txt";
  // The good job has a single NewPath on its page. The bad one leaves an attribute that EndPage
  // does not take.
  Bytes goodJob = job({0x85});
  Bytes badJob = job({0xC0, 0x01, 0xF8, 0x41});
  tesnav::testing::writeFile(good, std::string(goodJob.begin(), goodJob.end()));
  tesnav::testing::writeFile(bad, std::string(badJob.begin(), badJob.end()));
  // The tool is run from the build folder, so it must have been built before this test.
  const std::string tool = std::string(TESNAV_BINARY_DIR) + "/tools/pclxl-reader/pclxl-reader";
  // The exit status tells the outcome: zero for a job without faults, something else for a job
  // with errors, which are listed as well.
  EXPECT_EQ(std::system((tool + " " + good + " > " + out).c_str()), 0);
  std::string listing = tesnav::testing::readFile(out);
  EXPECT_NE(listing.find("NewPath"), std::string::npos);
  EXPECT_NE(listing.find("header: ) HP-PCL XL;3;0"), std::string::npos);
  // The job commands themselves, before and after the stream.
  EXPECT_NE(listing.find("job commands (9 bytes):\n  @PJL JOB\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("trailing job commands (9 bytes):\n  @PJL EOJ\n"), std::string::npos) << listing;
  EXPECT_NE(std::system((tool + " " + bad + " > " + out).c_str()), 0);
  EXPECT_NE(tesnav::testing::readFile(out).find("error: "), std::string::npos);
}

// The glyph index of a character in the face of that file; 0 when none.
unsigned glyphOf(const std::string& file, char32_t c) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  unsigned glyph = 0;
  // Where the library or the file cannot be opened, glyph stays 0, the same answer as for a
  // character the face lacks. The face is released before the library it belongs to.
  if (FT_Init_FreeType(&library) == 0) {
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
      glyph = FT_Get_Char_Index(face, c);
      FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
  }
  return glyph;
}

Bytes setFontAndText(const std::string& fontName, const Bytes& codes) {
  // An array of bytes with a uint16 length whose high byte is fixed at 0, so the name may have up
  // to 255 bytes.
  Bytes ops = {0xC8, 0xC1, uint8_t(fontName.size()), 0x00};
  ops.insert(ops.end(), fontName.begin(), fontName.end());
  // Closes the name as FontName and adds two uint16 values: 0x00 0x08 is 2048 and 0x6D 0x02 is
  // 621. The last byte is the operator that sets the font.
  ops.insert(ops.end(), {0xF8, 0xA8, 0xC1, 0x00, 0x08, 0xF8, 0xA6, 0xC1, 0x6D, 0x02, 0xF8, 0xAA, 0x6F});
  ops.insert(ops.end(), {0xC8, 0xC1, uint8_t(codes.size()), 0x00});
  ops.insert(ops.end(), codes.begin(), codes.end());
  // The codes become TextData, and 0xA8 is the Text operator.
  ops.insert(ops.end(), {0xF8, 0xAB, 0xA8});
  return ops;
}

TEST(PclxlReader, CommandLineTellsTheCharactersOfATextRunWhereTheFaceIsInstalled) {
  // A run's codes are glyph indices of the face the font name names.
  const unsigned h = glyphOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U'H');
  const unsigned i = glyphOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U'i');
  // The codes go into a byte array, so each must fit in one byte, and 0 would mean that the face
  // or the character was not found.
  ASSERT_TRUE(h > 0 && h < 256 && i > 0 && i < 256);
  const std::string folder = tesnav::testing::tempFolder("reader-text");
  const std::string tool = std::string(TESNAV_BINARY_DIR) + "/tools/pclxl-reader/pclxl-reader";
  // The same codes under two font names. With a face that is not installed there is nothing to
  // turn glyph indices back into characters, so no characters may be listed.
  struct Case {
    std::string font, listed;
  } cases[] = {
      {"TT_DejaVu Sans", "characters \"Hi\""},
      {"TT_No Such Face", ""},
  };
  for (const Case& c : cases) {
    const Bytes stream = job(setFontAndText(c.font, {uint8_t(h), uint8_t(i)}));
    tesnav::testing::writeFile(folder + "/text.pxl", std::string(stream.begin(), stream.end()));
    // The exit status is not looked at; what counts here is the listing.
    std::system((tool + " " + folder + "/text.pxl > " + folder + "/out.txt").c_str());
    const std::string listing = tesnav::testing::readFile(folder + "/out.txt");
    EXPECT_NE(listing.find("Text TextData=ubyte_array[2]"), std::string::npos) << listing;
    if (c.listed.empty()) {
      EXPECT_EQ(listing.find("characters"), std::string::npos) << listing;
    } else {
      EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
    }
  }
}

}  // namespace

TEST(PclxlReader, FontsMayGoDownInsideAPage) {
  // BeginFontHeader FontName="F1" FontFormat=0, EndFontHeader, RemoveFont FontName="F1".
  const Bytes name = {0xC8, 0xC1, 0x02, 0x00, 'F', '1', 0xF8, 0xA8};
  // The header: format 0, TrueType scaling, no characters, the end segment.
  const Bytes header = {0xC1, 0x0E, 0x00, 0xF8, 0xA7, 0x50, 0xFA, 0x0E, 0x00, 0x00, 0x00, 0, 0,
                        0x02, 0x6D, 1,    0,    0,    0,    0xFF, 0xFF, 0,    0,    0,    0};
  // In order: BeginFontHeader with name and format, the header's 14 bytes, EndFontHeader, and
  // RemoveFont with the name again. The length 0x0E stands twice, as an attribute and as the
  // length of the embedded data, and the two must agree.
  Bytes body = join({name, {0xC0, 0x00, 0xF8, 0xA9, 0x4F}, header, {0x51}, name, {0x55}});
  pclxl::Stream s = pclxl::read(job(body));
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_NE(s.first("BeginFontHeader"), nullptr);
}

namespace {

// Little builders for the cases below: a value and its attribute id.
Bytes ub(uint8_t v, uint8_t id) { return {0xC0, v, 0xF8, id}; }
// The value goes low byte first: 590 is 0x024E and becomes 4E 02. Anything above 65535 would lose
// its upper bits.
Bytes u16(unsigned v, uint8_t id) { return {0xC1, uint8_t(v), uint8_t(v >> 8), 0xF8, id}; }
Bytes u16xy(unsigned x, unsigned y, uint8_t id) {
  return {0xD1, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), 0xF8, id};
}
// The length is written as a uint16 in any case, also for short arrays.
Bytes ubArray(const Bytes& v, uint8_t id) {
  return join({{0xC8, 0xC1, uint8_t(v.size()), uint8_t(v.size() >> 8)}, v, {0xF8, id}});
}
// The data length has four bytes, but the upper two are fixed at 0, so the data must stay below
// 65536 bytes.
Bytes withData(uint8_t op, const Bytes& data) {
  return join({{op, 0xFA, uint8_t(data.size()), uint8_t(data.size() >> 8), 0, 0}, data});
}
// BeginImage of width x height pixels at the given depth code and mapping.
Bytes beginImage(unsigned width, unsigned height, uint8_t depth = 2, uint8_t mapping = 0) {
  // The defaults give direct gray pixels of one byte. Depth 0 means one bit a pixel, and mapping 1
  // means indices into a palette.
  return join(
      {ub(mapping, 0x64), ub(depth, 0x62), u16(width, 0x6C), u16(height, 0x6B), u16xy(width, height, 0x67), {0xB0}});
}
Bytes readImage(unsigned start, unsigned rows, uint8_t compress, const Bytes& data, uint8_t pad = 4) {
  // The compression codes used here are 0 for plain rows, 1 for run-length, 2 for JPEG and 3 for
  // delta row. Rows are filled up to a multiple of pad, so a row of 3 bytes takes 4 by default.
  return join({u16(start, 0x6D), u16(rows, 0x63), ub(compress, 0x65), ub(pad, 0x6E), withData(0xB1, data)});
}
// With gray each palette byte is one entry, so {0, 255} is the pair that one-bit pixels need.
Bytes grayPalette(const Bytes& palette) { return join({ub(1, 0x03), ub(2, 0x02), ubArray(palette, 0x06), {0x6A}}); }
const Bytes kFontName = {0xC8, 0xC1, 0x02, 0x00, 'F', '1', 0xF8, 0xA8};
// A font with a single character. The header must be complete before the character is sent, and
// the name is given again for the characters because they are a block of their own.
Bytes downloadedFont(unsigned charCode) {
  const Bytes header = {0, 0, 0x02, 0x6D, 1, 0, 0, 1, 0xFF, 0xFF, 0, 0, 0, 0};
  const Bytes glyph = {1, 1, 0, 8, 0, 0, 0, 0, 0, 0};  // class 1, no outline
  return join({kFontName,
               ub(0, 0xA9),
               {0x4F},
               u16(unsigned(header.size()), 0xA7),
               withData(0x50, header),
               {0x51},
               kFontName,
               {0x52},
               u16(charCode, 0xA2),
               u16(unsigned(glyph.size()), 0xA3),
               withData(0x53, glyph),
               {0x54}});
}
// The size is the real32 00 00 48 42, which is 50. The font has to be downloaded under the same
// name before this.
Bytes setFont() { return join({kFontName, {0xC5, 0, 0, 0x48, 0x42, 0xF8, 0xA6}, u16(590, 0xAA), {0x6F}}); }
// Spacing holds one number for each character, so both arrays must have the same length unless the
// difference is what is being tested.
Bytes text(const Bytes& codes, const Bytes& spacing) {
  return join({ubArray(codes, 0xAB), ubArray(spacing, 0xAF), {0xA8}});
}

std::string allErrors(const pclxl::Stream& s) {
  std::string all;
  for (const std::string& e : s.errors) {
    all += e + "\n";
  }
  return all;
}

TEST(PclxlReader, RefusesWhatADeviceRefuses) {
  // Some numbers behind the cases: six gray bytes are six entries where one-bit pixels take two.
  // Two rows of three bytes padded to four need 8 bytes, not 6. The run-length control 0xFD
  // repeats its byte 257 - 253 = 4 times, half of two rows of 4. The control 0x05 announces six
  // literal bytes with one left. The delta command 0x04 replaces one byte at position 4 of a row
  // that ends at 3.
  const BadCase cases[] = {
      {"gray palette of three components an entry for a 1-bit pattern",
       join({grayPalette({0, 0, 0, 255, 255, 255}),
             ub(1, 0x64),
             ub(0, 0x62),
             u16(8, 0x6C),
             u16(8, 0x6B),
             u16xy(8, 8, 0x67),
             {0xC3, 1, 0, 0xF8, 0x69},
             ub(0, 0x68),
             {0xB3}}),
       "1-bit indexed pixels with a 6-entry palette"},
      {"rgb palette not of whole entries", join({ub(2, 0x03), ub(2, 0x02), ubArray({1, 2, 3, 4}, 0x06), {0x6A}}),
       "not a whole number of 3-component"},
      {"enumeration out of range", join({ub(9, 0x03), {0x6A}}), "ColorSpace 9 is not one of its values"},
      {"image rows shorter than padded", join({beginImage(3, 2), readImage(0, 2, 0, Bytes(6, 0)), {0xB2}}),
       "carries 6 bytes, not 8"},
      {"run-length rows cut short", join({beginImage(4, 2), readImage(0, 2, 1, {0xFD, 0x00}), {0xB2}}),
       "decodes to 4 bytes, not 2 rows of 4"},
      {"run-length literal past the data", join({beginImage(4, 1), readImage(0, 1, 1, {0x05, 0x00}), {0xB2}}),
       "runs past the data"},
      {"delta row past the row", join({beginImage(4, 1), readImage(0, 1, 3, {0x02, 0x00, 0x04, 0x09}), {0xB2}}),
       "replaces bytes past its length of 4"},
      {"JPEG that is not one", join({beginImage(8, 8), readImage(0, 8, 2, {0xFF, 0xD8, 0xFF, 0xD9}, 1), {0xB2}}),
       "does not decode"},
      {"rows beyond the image", join({beginImage(4, 1), readImage(0, 2, 0, Bytes(8, 0)), {0xB2}}), "beyond the 1 rows"},
      {"indexed image without palette", join({beginImage(4, 1, 2, 1), readImage(0, 1, 0, Bytes(4, 0)), {0xB2}}),
       "without a palette"},
      {"primaries of the wrong count", join({ubArray({1, 2, 3}, 0x0E), ub(2, 0x0F), {0x63}}),
       "PrimaryArray of 3 values where the colour space takes 1"},
      {"undefined pattern", join({{0xC3, 7, 0, 0xF8, 0x08}, {0x63}}), "undefined pattern 7"},
      {"spacing of another length", join({downloadedFont('A'), setFont(), text({'A', 'A'}, {10})}),
       "Text of 2 characters with 1 XSpacingData values"},
      {"text without a font", text({'A'}, {10}), "without a current font"},
      {"undefined character", join({downloadedFont('A'), setFont(), text({'B'}, {10})}),
       "warning: Text character 66 of \"F1\" is not defined"},
      {"character before its font",
       join({kFontName, {0x52}, u16(65, 0xA2), u16(2, 0xA3), withData(0x53, {1, 1}), {0x54}}),
       "a font whose header was not sent"},
      {"both media sizes", join({{0x44}, ub(2, 0x25), u16xy(100, 100, 0x2F), ub(2, 0x30), ub(0, 0x28), {0x43}}),
       "has both MediaSize and CustomMediaSize"},
      {"state operator inside an image", join({beginImage(4, 1), ub(0, 0x46), {0x6E}}),
       "SetFillMode inside image, expected in page"},
      {"size of the wrong data type", join({{0xD3, 1, 0, 1, 0, 0xF8, 0x0D}, {0xC3, 1, 0, 0xF8, 0x08}, {0x63}}),
       "NewDestinationSize cannot carry a sint16_xy"},
  };
  for (const BadCase& c : cases) {
    pclxl::Stream s = pclxl::read(job(c.body));
    ASSERT_FALSE(s.ok()) << c.what;
    // Looked for among all the errors, as one of these faults may be told after others it brings
    // along. Cases that expect a warning count on strict reading, which turns it into an error.
    EXPECT_NE(allErrors(s).find(c.expected), std::string::npos) << c.what << ":\n" << allErrors(s);
    SCOPED_TRACE(c.what);
    expectSameInPieces(job(c.body));
  }
}

// A JPEG block's coded data is decoded to its end: whole it passes, cut
// short (its end marker kept) it is refused.
TEST(PclxlReader, JpegBlocksAreDecodedToTheirEnd) {
  Bytes gradient(64 * 64);
  // The sums pass 255 and wrap around, so the picture has sharp edges along with its slopes, and
  // coded data throughout.
  for (size_t i = 0; i < gradient.size(); ++i) gradient[i] = uint8_t((i % 64) * 7 + (i / 64) * 5);
  const Bytes jpeg = encodeTestJpeg(gradient.data(), 64, 64, 64, 1, 90);
  // Rows are not padded here, hence the pad of 1; the block carries the JPEG as it is.
  const auto jpegImage = [](const Bytes& data) {
    return pclxl::read(job(join({beginImage(64, 64), readImage(0, 64, 2, data, 1), {0xB2}})));
  };
  const pclxl::Stream whole = jpegImage(jpeg);
  EXPECT_TRUE(whole.ok()) << allErrors(whole);
  // Cut within its rows, and within its last row.
  for (const size_t lost : {jpeg.size() / 3, size_t(12)}) {
    Bytes cut(jpeg.begin(), jpeg.end() - long(lost));
    // With the marker put back the data ends as a JPEG should, so the loss can be noticed by
    // decoding and not by looking at the last bytes.
    cut.insert(cut.end(), {0xFF, 0xD9});
    const pclxl::Stream s = jpegImage(cut);
    EXPECT_FALSE(s.ok()) << lost;
    EXPECT_NE(allErrors(s).find("the data is damaged or cut short"), std::string::npos) << allErrors(s);
  }
}

// The run-length data gives 1 2 3, then 7 four times, then one 0, which makes the 8 bytes of two
// padded rows. In the delta rows 0x40 replaces three bytes from position 0, and the second block,
// of length 0, repeats the row above it, so the row before must be remembered from one ReadImage
// to the next.
TEST(PclxlReader, AcceptsRasterDataThatDecodes) {
  // Gray 3 x 2 padded to 4 bytes a row; run-length and delta row of the same rows.
  const Bytes body = join({beginImage(3, 2),
                           readImage(0, 2, 0, {1, 2, 3, 0, 4, 5, 6, 0}),
                           {0xB2},
                           beginImage(3, 2),
                           readImage(0, 2, 1, {0x02, 1, 2, 3, 0xFD, 7, 0x00, 0x00}),
                           {0xB2},
                           beginImage(3, 2),
                           readImage(0, 1, 3, {0x04, 0x00, 0x40, 1, 2, 3}),
                           readImage(1, 1, 3, {0x00, 0x00}),
                           {0xB2},
                           grayPalette({0, 255}),
                           beginImage(8, 1, 0, 1),
                           readImage(0, 1, 0, {0xAA, 0, 0, 0}),
                           {0xB2},
                           downloadedFont('A'),
                           setFont(),
                           text({'A', 'A'}, {10, 12})});
  pclxl::Stream s = pclxl::read(job(body));
  EXPECT_TRUE(s.ok()) << allErrors(s);
}

// The streams are those of the test above, now judged by their pixels.
TEST(PclxlReader, DecodesImagesToWholeRows) {
  // Gray 3 x 2 uncompressed (padded), run-length and delta row; an indexed
  // image is left out.
  const Bytes body = join({beginImage(3, 2),
                           readImage(0, 2, 0, {1, 2, 3, 0, 4, 5, 6, 0}),
                           {0xB2},
                           beginImage(3, 2),
                           readImage(0, 2, 1, {0x02, 1, 2, 3, 0xFD, 7, 0x00, 0x00}),
                           {0xB2},
                           beginImage(3, 2),
                           readImage(0, 1, 3, {0x04, 0x00, 0x40, 1, 2, 3}),
                           readImage(1, 1, 3, {0x00, 0x00}),
                           {0xB2},
                           grayPalette({0, 255}),
                           beginImage(8, 1, 0, 1),
                           readImage(0, 1, 0, {0xAA, 0, 0, 0}),
                           {0xB2}});
  std::vector<pclxl::Picture> got;
  // The pictures arrive one at a time through the callback, in stream order.
  pclxl::decodePictures(pclxl::read(job(body)), [&](const pclxl::Picture& p) { got.push_back(p); });
  // Padding is gone from the pixels. In the second picture the four sevens cover the first row's
  // padding byte and the three pixels of the second row. The third shows the same row twice, the
  // second copy made by the empty delta row.
  const std::vector<Bytes> expected = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 7, 7, 7}, {1, 2, 3, 1, 2, 3}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].width, 3u);
    EXPECT_EQ(got[i].height, 2u);
    EXPECT_EQ(got[i].components, 1);
    EXPECT_EQ(got[i].pixels, expected[i]) << "image " << i;
    // An empty problem means that the picture was decoded in full.
    EXPECT_EQ(got[i].problem, "") << "image " << i;
  }
}

// Two points of type 3 take eight bytes, so four each, where type 1 in the earlier tests takes
// two. The rectangle is a box of four uint16 numbers.
TEST(PclxlReader, KnowsOperatorsAndAttributesOtherWritersUse) {
  // BeginPage with SimplexPageMode, a LinePath point list, Rectangle.
  const Bytes page = join({ub(0, 0x28),
                           ub(2, 0x25),
                           ub(0, 0x34),
                           {0x43},
                           {0xD1, 10, 0, 10, 0, 0xF8, 0x4C, 0x6B},
                           ub(2, 0x4D),
                           ub(3, 0x50),
                           withData(0x9B, {1, 0, 2, 0, 3, 0, 4, 0}),
                           {0xE1, 0, 0, 0, 0, 10, 0, 10, 0, 0xF8, 0x42, 0xA0},
                           {0x44}});
  // The page closes itself, so CloseDataSource and EndSession alone follow it.
  const Bytes all = join({text(") HP-PCL XL;2;0\n"), kSession, kSource, page, {0x49, 0x42}});
  pclxl::Stream s = pclxl::read(all);
  EXPECT_TRUE(s.ok()) << allErrors(s);
  EXPECT_EQ(s.count("LinePath"), 1u);
  EXPECT_EQ(s.first("BeginPage")->num("SimplexPageMode"), 0);
}

TEST(PclxlReader, WarningsBecomeErrorsWhenStrict) {
  // A class 3.0 operator in a class 2.0 stream.
  const Bytes page = join({kPage, {0x92}, kClose});
  // The header says 2.0, while operator 0x92 came with 3.0. Nothing else in the stream gives cause
  // for a finding, so exactly one warning is expected.
  const Bytes all = join({text(") HP-PCL XL;2;0\n"), kSession, kSource, page});
  pclxl::Options lenient;
  lenient.strict = false;
  pclxl::Stream s = pclxl::read(all, lenient);
  EXPECT_TRUE(s.ok()) << allErrors(s);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_NE(s.warnings[0].find("SetColorTrapping belongs to protocol class 3.0"), std::string::npos);
  // The default options are strict. The same finding now stands among the errors, and the list of
  // warnings stays empty.
  pclxl::Stream strict = pclxl::read(all);
  EXPECT_FALSE(strict.ok());
  EXPECT_TRUE(strict.warnings.empty());
}

}  // namespace
