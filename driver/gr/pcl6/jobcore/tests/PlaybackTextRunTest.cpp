// A text run handed to a target without its record draws what its Text
// record draws, at once or from the page store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PlaybackTestJob.h"
#include "TrueTypeFontSource.h"

using namespace playtest;

namespace {

// Checks that DrawText prints a text run just as DrawFunction prints the run's Text record.
// download() builds the records of a real font, play() runs one whole job with them, and the first
// test compares the streams for each run, by record or not, direct or stored. The settings are
// simplex because the page store adds a blank sheet to an odd duplex job, and the streams would
// then differ.
const char kSimplex[] = R"(, "duplex":"off", "booklet":"off")";

// The records that download a TrueType face with the glyphs of a text, and
// the glyph indexes of the text.
std::vector<uint8_t> download(const std::u16string& name, const std::u16string& text, std::vector<WCHAR>& glyphs) {
  // The test needs this font on the machine. A missing file reads as no bytes and fails the check
  // below.
  std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
  const std::vector<uint8_t> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(face.empty());
  TrueTypeFontSource source;
  EXPECT_TRUE(source.RegistFontData(face.data(), face.size(), u"Liberation Sans", name.c_str()));
  std::vector<uint8_t> header;
  EXPECT_EQ(source.buildFontHeader(header), 0);
  std::vector<uint8_t> all;
  auto add = [&all](const std::vector<uint8_t>& part) { all.insert(all.end(), part.begin(), part.end()); };
  add(records::InnerWriter(records::BeginFontHeader).u32(0).wide(name).bytes());
  add(records::InnerWriter(records::ReadFontHeader)
          .u32(uint32_t(header.size()))
          .raw(header.data(), header.size())
          .bytes());
  add(record(records::InnerWriter(records::EndFontHeader)));
  add(records::InnerWriter(records::BeginChar).wide(name).bytes());
  for (char16_t ch : text) {
    const uint16_t g = source.GetGlyphIndex(uint16_t(ch));
    // Stored before the glyph is marked, so each character keeps its place in the run even when
    // the next step adds no outline for it.
    glyphs.push_back(g);
    std::vector<GlyphData> list;
    if (source.markGlyph(g, list) != 0) continue;
    // One character can need several outlines, as a composite TrueType glyph is built from others,
    // so each entry is sent under its own index.
    for (const GlyphData& d : list)
      add(records::InnerWriter(records::ReadChar)
              .u16(d.index)
              .zeros(2)
              .u32(uint32_t(d.bytes.size()))
              .raw(d.bytes.data(), d.bytes.size())
              .bytes());
  }
  add(record(records::InnerWriter(records::EndChar)));
  return all;
}

struct Played {
  std::vector<uint8_t> stream;
  std::vector<std::string> trace;
};

// One page with a downloaded face and the run, given as its record or as it
// is.
template <typename Target>
Played play(const std::vector<uint8_t>& font, const records::TextRun& run, bool asRecord) {
  PlaybackJob job(kSimplex);
  auto target = job.make<Target>();
  Played played;
  const CLogicalPage sheet = a4();
  EXPECT_TRUE(target->StartPage(sheet));
  EXPECT_TRUE(target->SetCoordinateSystem(1, 600, 600));
  records::InnerWriter face(records::SetFont);
  // The name must be the one the face was downloaded under.
  face.f32(100).f32(100).u32(0).wide(u"TT_Sans");
  // The order matters: the face has to be there before SetFont selects it, and the font has to be
  // selected before the run is drawn.
  const std::vector<uint8_t> before = concat({font, record(records::InnerWriter(records::BeginText)), face.bytes()});
  EXPECT_TRUE(target->DrawFunction(before.data(), uint32_t(before.size())));
  const std::vector<uint8_t> text = records::textRecord(run);
  EXPECT_TRUE(asRecord ? target->DrawFunction(text.data(), uint32_t(text.size())) : target->DrawText(run));
  const std::vector<uint8_t> after = record(records::InnerWriter(records::EndText));
  EXPECT_TRUE(target->DrawFunction(after.data(), uint32_t(after.size())));
  EXPECT_TRUE(target->notifyEndPage(1, sheet));
  EXPECT_TRUE(target->EndPage());
  EXPECT_TRUE(target->EndJob());
  played.stream = job.memory->bytes();
  played.trace = job.trace;
  // Makes sure that text was really printed. Without it, two jobs that both drew nothing would
  // compare as equal.
  EXPECT_EQ(1u, job.read().count("Text"));
  return played;
}

TEST(PlaybackTextRun, DrawsWhatItsRecordDraws) {
  std::vector<WCHAR> glyphs;
  const std::vector<uint8_t> font = download(u"TT_Sans", u"Hi!", glyphs);
  // Points into the vector, which must not grow while the runs are in use.
  const WCHAR* codes = glyphs.data();
  GLYPHPOS positions[3] = {};
  // The record carries positions as floats: beyond 2^24 they lose their
  // last bits, and the run without its record must lose them alike.
  positions[0].ptl = {100, 200};
  // 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216. In the same way
  // 16777219 below becomes 16777220.
  positions[1].ptl = {-7, 16777217};
  positions[2].ptl = {16777219, 201};
  // The second run uses only the first two codes and positions. The third has no positions at all,
  // which is allowed because its position count is 0 as well.
  const std::vector<records::TextRun> runs = {
      {codes, 3, positions, 3, 0},
      {codes, 2, positions, 2, 2},
      {codes, 3, nullptr, 0, 0},
  };
  for (const records::TextRun& run : runs) {
    // Each play() is a job of its own with a fresh stream, so nothing carries over from one result
    // to the next.
    const Played direct = play<CgmCommandTarget>(font, run, true), given = play<CgmCommandTarget>(font, run, false);
    EXPECT_EQ(direct.stream, given.stream) << run.count << " codes, " << run.glyphs << " positions";
    EXPECT_EQ(direct.trace, given.trace);
    const Played stored = play<PaperSortOutput>(font, run, true), storedGiven = play<PaperSortOutput>(font, run, false);
    EXPECT_EQ(stored.stream, storedGiven.stream) << "from the page store";
    EXPECT_EQ(direct.stream, stored.stream) << "one sheet prints alike, stored or not";
  }
}

TEST(PlaybackTextRun, ARunWithoutItsCodesIsRefused) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  ASSERT_TRUE(target->StartPage(a4()));
  GLYPHPOS position{};
  // A null pointer is refused when its count is not 0: here the codes are missing, in the next
  // call the positions. Both calls fail before a record is counted as played.
  EXPECT_FALSE(target->DrawText(records::TextRun{nullptr, 2, &position, 1, 2}));
  EXPECT_FALSE(target->DrawText(records::TextRun{u"ab", 2, nullptr, 1, 2}));
  EXPECT_EQ(0u, target->recordsPlayed());
}

}  // namespace
