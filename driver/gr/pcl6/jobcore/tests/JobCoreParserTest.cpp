// The job core's record parser against a document manager that records what
// it is asked: the order of events, held and joined texts, records split over
// blocks, and the blocks it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingRecords.h"
#include "JobCore.h"

namespace {

using Bytes = std::vector<BYTE>;

// Each call is noted before it is answered, so a refused call still appears in the list. The flags
// let a test refuse one kind of call and see what the parser does next.
class RecordingDocManager : public CDocManagerIF {
 public:
  bool StartJob(const char* text) override { return note("StartJob", text, refuseStartJob); }
  bool EndJob() override { return note("EndJob", "", false); }
  bool StartDoc(const char* text) override { return note("StartDoc", text, refuseStartDoc); }
  bool EndDoc() override { return note("EndDoc", "", false); }
  bool StartPage(const char* text) override { return note("StartPage", text, refuseStartPage); }
  bool EndPage() override { return note("EndPage", "", false); }
  bool Draw(const BYTE* bytes, DWORD length) override {
    // Built from pointer and length, since drawing bytes may contain zeros that would end a C
    // string early.
    return note("Draw", std::string(reinterpret_cast<const char*>(bytes), length), refuseDraw);
  }
  void SetDevice(std::shared_ptr<Printer>, PluginIF*) override { calls.push_back("SetDevice"); }

  std::vector<std::string> calls;
  bool refuseStartJob = false, refuseStartDoc = false, refuseStartPage = false, refuseDraw = false;

 private:
  bool note(const std::string& what, const std::string& text, bool refuse) {
    // An empty text leaves only the call's name, so a drawing block without payload shows as
    // "Draw" with no trailing space.
    calls.push_back(text.empty() ? what : what + " " + text);
    return !refuse;
  }
};

Bytes block(BYTE code, const std::string& payload) { return records::outerBlock(code, payload.data(), payload.size()); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A job of two pages, each block as the connector sends it.
std::vector<Bytes> twoPageJob() {
  // Tests pick blocks by index: 0 and 1 are the job and document texts, 2 to 5 the first page's
  // text, body, drawing and end, and 6 to 9 the same for the second page.
  return {block(records::JobText, "{job}"),     block(records::DocumentText, "{doc}"),
          block(records::PageText, "{page1}"),  block(records::PageBody, ""),
          block(records::DrawingRecords, "AB"), block(records::PageEnd, ""),
          block(records::PageText, "{page2}"),  block(records::PageBody, ""),
          block(records::DrawingRecords, "C"),  block(records::PageEnd, "")};
}

// No EndDoc or EndJob is expected: the end of a page closes just that page, and the blocks hold
// nothing that ends the document or the job.
const std::vector<std::string> kTwoPageCalls = {"StartJob {job}", "StartDoc {doc}", "StartPage {page1}",
                                                "Draw AB",        "EndPage",        "StartPage {page2}",
                                                "Draw C",         "EndPage"};

TEST(JobCoreParser, EventsArriveWhenTheFollowingRecordDecidesThem) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  auto blocks = twoPageJob();
  // Nothing happens before the document text: the job text is held.
  ASSERT_TRUE(parser.parse(blocks[0].data(), DWORD(blocks[0].size())));
  // A text may still be continued by another block of the same code, so the parser cannot act on
  // it until a different record shows that it is complete.
  EXPECT_TRUE(manager.calls.empty());
  ASSERT_TRUE(parser.parse(blocks[1].data(), DWORD(blocks[1].size())));
  // The document text completes the job text and is then held in its turn, so StartDoc is not
  // there yet.
  EXPECT_EQ(manager.calls, std::vector<std::string>{"StartJob {job}"});
  for (size_t i = 2; i < blocks.size(); ++i) ASSERT_TRUE(parser.parse(blocks[i].data(), DWORD(blocks[i].size()))) << i;
  EXPECT_EQ(manager.calls, kTwoPageCalls);
  // After the last page end neither a held text nor a half-read record may remain, or the next
  // block would be read as its continuation.
  EXPECT_EQ(parser.held().state, CIobject::Empty);
  EXPECT_EQ(parser.current().state, CIobject::Empty);
}

// One stream cut into pieces of every size: text and marker records are
// gathered across blocks; drawing records stay whole in their block.
TEST(JobCoreParser, RecordsSplitOverBlocksGiveTheSameEvents) {
  auto blocks = twoPageJob();
  // The outer header is eight bytes long, so pieces of 1 to 7 cut through it, while 9 and 13 carry
  // a whole first header and some payload. With 13, the job block of 8 + 5 bytes fits exactly in
  // one piece.
  for (size_t piece : {1u, 2u, 3u, 7u, 9u, 13u}) {
    RecordingDocManager manager;
    CIobject parser(&manager);
    for (const auto& b : blocks) {
      // Drawing blocks are sent whole because the parser refuses one that is cut at the end of the
      // block it arrives in.
      if (b[0] == records::DrawingRecords) {
        ASSERT_TRUE(parser.parse(b.data(), DWORD(b.size())));
        continue;
      }
      for (size_t at = 0; at < b.size(); at += piece)
        ASSERT_TRUE(parser.parse(b.data() + at, DWORD(std::min(piece, b.size() - at)))) << piece;
    }
    EXPECT_EQ(manager.calls, kTwoPageCalls) << "pieces of " << piece;
  }
  // The whole job as one block.
  RecordingDocManager manager;
  CIobject parser(&manager);
  // Here the parser has to go on to the next header inside the same block instead of stopping
  // after one record.
  Bytes all;
  for (const auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  ASSERT_TRUE(parser.parse(all.data(), DWORD(all.size())));
  EXPECT_EQ(manager.calls, kTwoPageCalls);
}

TEST(JobCoreParser, TextsOfOneCodeInARowAreJoined) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  // The page text comes in three parts with an empty one in the middle, which must neither end the
  // run nor start a page. Each joined text is released once a record of another code follows.
  Bytes stream = join({block(records::JobText, "{\"a\":"), block(records::JobText, "\"1\"}"),
                       block(records::DocumentText, "{\"b\""), block(records::DocumentText, ":\"2\"}"),
                       block(records::PageText, "{\"c\":"), block(records::PageText, ""),
                       block(records::PageText, "\"3\"}"), block(records::PageBody, "")});
  ASSERT_TRUE(parser.parse(stream.data(), DWORD(stream.size())));
  EXPECT_EQ(manager.calls,
            (std::vector<std::string>{"StartJob {\"a\":\"1\"}", "StartDoc {\"b\":\"2\"}", "StartPage {\"c\":\"3\"}"}));
}

// A drawing block holds any bytes, zeros included, and is handed on as it is.
TEST(JobCoreParser, DrawingRecordsAreHandedOnWithTheirLength) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  // The explicit length of 8 keeps the zero bytes; without it the string would end after its first
  // character.
  std::string payload("\x10\x00\x00\x00\x08\x00\x00\x00", 8);
  Bytes stream =
      join({block(records::JobText, "{}"), block(records::DocumentText, "{}"), block(records::PageText, "{}"),
            block(records::PageBody, ""), block(records::DrawingRecords, payload), block(records::DrawingRecords, "")});
  ASSERT_TRUE(parser.parse(stream.data(), DWORD(stream.size())));
  // Three start events come before the two drawings, which is why the drawings sit at 3 and 4. The
  // empty drawing block is still handed on and not dropped.
  ASSERT_EQ(manager.calls.size(), 5u);
  EXPECT_EQ(manager.calls[3], "Draw " + payload);
  EXPECT_EQ(manager.calls[4], "Draw");
}

// The expected calls cover the accepted blocks as well, so a case also proves that the refused
// block itself caused no event.
struct RefusedCase {
  const char* name;
  std::vector<Bytes> blocks;  // all but the last are accepted
  std::vector<std::string> calls;
};

TEST(JobCoreParser, BlocksOutOfOrderOrDamagedAreRefused) {
  Bytes drawing = block(records::DrawingRecords, "ABCD");
  // The header still announces four payload bytes but only three follow. A text in that state
  // would wait for more; a drawing block is refused.
  Bytes cutDrawing(drawing.begin(), drawing.end() - 1);
  const Bytes job = block(records::JobText, "{j}"), doc = block(records::DocumentText, "{d}"),
              page = block(records::PageText, "{p}"), body = block(records::PageBody, "");
  // The texts held back explain the short lists. With a job text and then an unknown code, the job
  // never starts, so no call is expected. With job, document and then a page body, only StartJob
  // has happened, because no page text came to bring StartDoc about.
  const RefusedCase cases[] = {
      {"document text before any job text", {doc}, {}},
      {"document text after a page",
       {job, doc, page, body, block(records::DocumentText, "{x}")},
       {"StartJob {j}", "StartDoc {d}", "StartPage {p}"}},
      {"page body without a page text", {job, doc, body}, {"StartJob {j}"}},
      {"a second page body", {job, doc, page, body, body}, {"StartJob {j}", "StartDoc {d}", "StartPage {p}"}},
      {"unknown outer code", {job, block(7, "")}, {}},
      {"outer code 246", {job, block(246, "x")}, {}},
      {"drawing records cut at the block's end",
       {job, doc, page, body, cutDrawing},
       {"StartJob {j}", "StartDoc {d}", "StartPage {p}"}},
  };
  for (const auto& c : cases) {
    RecordingDocManager manager;
    CIobject parser(&manager);
    // All blocks but the last must be accepted; otherwise the refusal checked below could come
    // from an earlier block than the one the case is about.
    for (size_t i = 0; i + 1 < c.blocks.size(); ++i)
      ASSERT_TRUE(parser.parse(c.blocks[i].data(), DWORD(c.blocks[i].size()))) << c.name << " block " << i;
    const Bytes& last = c.blocks.back();
    EXPECT_FALSE(parser.parse(last.data(), DWORD(last.size()))) << c.name;
    EXPECT_EQ(manager.calls, c.calls) << c.name;
    // A refusal must also drop the half-read record, so that the next block starts at a header.
    EXPECT_EQ(parser.current().state, CIobject::Empty) << c.name;
  }
}

TEST(JobCoreParser, ARefusalOfTheDocumentManagerEndsTheBlock) {
  struct Refusal {
    // A pointer to one of the manager's flags, so that each row switches on exactly one refusal
    // and the others stay off.
    bool RecordingDocManager::*flag;
    std::vector<std::string> calls;
  };
  const Refusal refusals[] = {
      {&RecordingDocManager::refuseStartJob, {"StartJob {job}"}},
      {&RecordingDocManager::refuseStartDoc, {"StartJob {job}", "StartDoc {doc}"}},
      {&RecordingDocManager::refuseStartPage, {"StartJob {job}", "StartDoc {doc}", "StartPage {page1}"}},
      {&RecordingDocManager::refuseDraw, {"StartJob {job}", "StartDoc {doc}", "StartPage {page1}", "Draw AB"}},
  };
  for (const auto& r : refusals) {
    RecordingDocManager manager;
    manager.*r.flag = true;
    CIobject parser(&manager);
    Bytes all;
    for (const auto& b : twoPageJob()) all.insert(all.end(), b.begin(), b.end());
    // The whole job goes in as one block, so anything the parser did after the refusal would show
    // up as extra calls. The list ends with the refused call itself.
    EXPECT_FALSE(parser.parse(all.data(), DWORD(all.size())));
    EXPECT_EQ(manager.calls, r.calls);
  }
}

// A text's buffer grows with the bytes that arrive: a header claiming nearly
// 4 GiB costs what was sent, and a long text sent in small blocks is read
// whole.
TEST(JobCoreParser, TextBuffersGrowAsTheirBytesArrive) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  // The last four header bytes are the length, lowest byte first: F0 FF FF FF gives 4,294,967,280,
  // while just three payload bytes follow.
  Bytes claim = {records::JobText, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, '{', 'j', '}'};
  ASSERT_TRUE(parser.parse(claim.data(), DWORD(claim.size())));
  EXPECT_EQ(parser.current().state, CIobject::ReadingPayload);
  // Reserving the claimed length up front would fail here; room for the three bytes that came is
  // enough.
  EXPECT_LE(parser.current().capacity, 64u);

  CIobject second(&manager);
  // With its braces the text is 10,002 characters long. Sent seven bytes at a time, even its
  // eight-byte header is split, and the buffer has to grow many times without losing what it
  // already holds.
  const std::string text = "{" + std::string(10000, 'x') + "}";
  Bytes all = join({block(records::JobText, text), block(records::DocumentText, "{d}")});
  for (size_t at = 0; at < all.size(); at += 7) {
    const size_t n = std::min<size_t>(7, all.size() - at);
    ASSERT_TRUE(second.parse(all.data() + at, DWORD(n))) << at;
  }
  // Both parsers share the manager, but the first one never completed its text and so made no
  // call. The second document text is still held, which leaves StartJob alone.
  ASSERT_EQ(manager.calls.size(), 1u);
  EXPECT_EQ(manager.calls[0], "StartJob " + text);
}

// After a refused block the next block is read from a fresh header.
TEST(JobCoreParser, TheBlockAfterARefusalStartsAtAFreshHeader) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  auto blocks = twoPageJob();
  for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(parser.parse(blocks[i].data(), DWORD(blocks[i].size())));
  // The bad record comes after a good one in the same block, so the refusal happens in the middle
  // of a block and "garbage" must not be taken for the start of the next header.
  Bytes broken = join({block(records::PageEnd, ""), block(99, "garbage")});
  EXPECT_FALSE(parser.parse(broken.data(), DWORD(broken.size())));
  // Blocks 6 and 7 are the second page's text and body. The body is what lets StartPage happen, so
  // seeing it proves that both were read from their first byte.
  ASSERT_TRUE(parser.parse(blocks[6].data(), DWORD(blocks[6].size())));
  ASSERT_TRUE(parser.parse(blocks[7].data(), DWORD(blocks[7].size())));
  EXPECT_EQ(manager.calls.back(), "StartPage {page2}");
}

TEST(JobCoreParser, EmptyBlocksAndNoManagerAreRefused) {
  RecordingDocManager manager;
  CIobject parser(&manager);
  Bytes job = block(records::JobText, "{}");
  // A null pointer is refused although a length is given, and so is a good pointer with length 0.
  EXPECT_FALSE(parser.parse(nullptr, 8));
  EXPECT_FALSE(parser.parse(job.data(), 0));
  // Without a manager there is nobody to take the event, so the page end is answered with false.
  CIobject orphan(nullptr);
  Bytes end = block(records::PageEnd, "");
  EXPECT_FALSE(orphan.parse(end.data(), DWORD(end.size())));
}

// One drawing block of records made by the writer.
Bytes drawing(std::initializer_list<Bytes> records) {
  Bytes payload;
  for (const auto& r : records) payload.insert(payload.end(), r.begin(), r.end());
  return records::outerBlock(records::DrawingRecords, payload.data(), payload.size());
}
Bytes valueRecord(WORD code, DWORD value) { return records::InnerWriter(code).u32(value).bytes(); }
Bytes plainRecord(WORD code) { return records::InnerWriter(code).bytes(); }
Bytes paletteRecord(DWORD mapping, DWORD depth) { return records::InnerWriter(records::SetPalette).u32(mapping).u32(depth).bytes(); }

// A step counts as played when the manager received at least one call during it. Being skipped is
// not a failure, as parse() must return true either way.
struct StateStep {
  const char* what;
  Bytes block;
  bool played;  // handed to the document manager
};

// A state record that repeats the one of its kind played last on the page
// is answered without being played; anything that may have changed that
// state since makes it played again.
TEST(JobCoreParser, StateRecordsThatRepeatTheLastPlayedAreNotPlayedAgain) {
  const Bytes cap1 = drawing({valueRecord(records::SetLineCap, 1)});
  // The value is the bit pattern of a 32-bit float: 0x40000000 is 2.0, and 0x3F800000 in later
  // tests is 1.0.
  const Bytes width2 = drawing({valueRecord(records::SetLineWidth, 0x40000000)});
  const Bytes emptyBrush = drawing({plainRecord(records::SetNullBrush)});
  const Bytes rgb = drawing({paletteRecord(1, 0)});
  const Bytes page = block(records::PageText, "{p}"), body = block(records::PageBody, "");
  // The steps run in order on one parser, so each result depends on those before it, and a step
  // put in between can change later ones. Caps 1, 2, 1 are all played, because only the last value
  // counts. A palette or brush colour makes the empty brush play again, but repeating the palette
  // does not. Painting keeps cap and width in force; a plug-in event, an unknown record or a new
  // page does not. The next page's text is not played because it is held until its body.
  const StateStep steps[] = {
      {"first line cap", cap1, true},
      {"the same line cap", cap1, false},
      {"another line cap", drawing({valueRecord(records::SetLineCap, 2)}), true},
      {"the first line cap again", cap1, true},
      {"a line width", width2, true},
      {"a path and its paint",
       drawing({plainRecord(records::NewPath), records::InnerWriter(records::LinePath).u32(1).u32(1).f32(3).f32(4).bytes()}),
       true},
      {"paint", drawing({plainRecord(records::PaintPath)}), true},
      {"the line cap after the paint", cap1, false},
      {"the line width after the paint", width2, false},
      {"an empty brush", emptyBrush, true},
      {"the same empty brush", emptyBrush, false},
      {"a palette", rgb, true},
      {"the empty brush in the new colour space", emptyBrush, true},
      {"the same palette", rgb, false},
      {"the empty brush, the palette unchanged", emptyBrush, false},
      {"a brush colour", drawing({valueRecord(records::SetBrushColor, 0x00FF00)}), true},
      {"the empty brush after the colour", emptyBrush, true},
      {"a line cap inside a block of several", drawing({plainRecord(records::NewPath), valueRecord(records::SetLineCap, 3)}), true},
      {"that line cap alone", drawing({valueRecord(records::SetLineCap, 3)}), false},
      {"a plug-in's page event", drawing({plainRecord(records::PluginPageEvent)}), true},
      {"the line cap after the plug-in", drawing({valueRecord(records::SetLineCap, 3)}), true},
      {"a block of an unknown kind", drawing({plainRecord(200)}), true},
      {"the line cap after it", drawing({valueRecord(records::SetLineCap, 3)}), true},
      {"the default clip", drawing({plainRecord(records::SetDefaultClipPath)}), true},
      {"the default clip again", drawing({plainRecord(records::SetDefaultClipPath)}), false},
      {"a path made the clip", drawing({plainRecord(records::SetClipPath)}), true},
      {"the default clip after it", drawing({plainRecord(records::SetDefaultClipPath)}), true},
      {"the end of the page", block(records::PageEnd, ""), true},
      {"the next page's text", page, false},
      {"the next page's body", body, true},
      {"the line cap on the next page", drawing({valueRecord(records::SetLineCap, 3)}), true},
      {"the same line cap on it", drawing({valueRecord(records::SetLineCap, 3)}), false},
  };
  RecordingDocManager manager;
  CIobject parser(&manager);
  // A page must be open before drawing is accepted, so job, document, page text and body go in
  // ahead of the steps.
  for (const Bytes& b : {block(records::JobText, "{j}"), block(records::DocumentText, "{d}"), page, body})
    ASSERT_TRUE(parser.parse(b.data(), DWORD(b.size())));
  for (const auto& step : steps) {
    const size_t before = manager.calls.size();
    EXPECT_TRUE(parser.parse(step.block.data(), DWORD(step.block.size()))) << step.what;
    EXPECT_EQ(manager.calls.size() > before, step.played) << step.what;
  }
}

// A refused block, or drawing that failed past the parser, leaves no state
// taken as in force: the next state record is played and its refusal seen.
TEST(JobCoreParser, AfterAFailureStateRecordsArePlayedAgain) {
  const Bytes cap = drawing({valueRecord(records::SetLineCap, 1)});
  const Bytes width = drawing({valueRecord(records::SetLineWidth, 0x3F800000)});
  RecordingDocManager manager;
  CIobject parser(&manager);
  for (const Bytes& b : {block(records::JobText, "{j}"), block(records::DocumentText, "{d}"),
                         block(records::PageText, "{p}"), block(records::PageBody, ""), cap, width})
    ASSERT_TRUE(parser.parse(b.data(), DWORD(b.size())));
  manager.refuseDraw = true;
  const Bytes paint = drawing({plainRecord(records::PaintPath)});
  EXPECT_FALSE(parser.parse(paint.data(), DWORD(paint.size())));
  // Cap 1 was in force before the paint failed. Had the parser still relied on it, it would have
  // skipped the record and returned true; false shows that it went to the manager.
  EXPECT_FALSE(parser.parse(cap.data(), DWORD(cap.size())));
  manager.refuseDraw = false;
  ASSERT_TRUE(parser.parse(cap.data(), DWORD(cap.size())));
  const size_t before = manager.calls.size();
  // Stands for a failure the parser cannot see itself, where the manager had accepted the drawing.
  // The line cap just played must no longer count as in force.
  parser.forgetStates();
  manager.refuseDraw = true;
  EXPECT_FALSE(parser.parse(width.data(), DWORD(width.size())));
  EXPECT_FALSE(parser.parse(cap.data(), DWORD(cap.size())));
  // Both refused records must have reached the manager, one call each; a skipped one would leave
  // the count short.
  EXPECT_EQ(manager.calls.size(), before + 2);
}

// Records handed on together are drawn one by one, as blocks of their own:
// a state record still in force is not played, a refusal leaves the others
// drawn and no state kept, and records not well formed are refused.
TEST(JobCoreParser, RecordsHandedTogetherAreDrawnEachAsItsBlock) {
  const Bytes cap1 = valueRecord(records::SetLineCap, 1), cap2 = valueRecord(records::SetLineCap, 2);
  const Bytes width = valueRecord(records::SetLineWidth, 0x3F800000);
  RecordingDocManager manager;
  CIobject parser(&manager);
  for (const Bytes& b : {block(records::JobText, "{j}"), block(records::DocumentText, "{d}"),
                         block(records::PageText, "{p}"), block(records::PageBody, ""), drawing({cap1})})
    ASSERT_TRUE(parser.parse(b.data(), DWORD(b.size())));
  // The start index has to be taken before the call, so that only the calls made by drawEach() are
  // compared. The parser must be idle first, with no record half read.
  const auto drawn = [&](const Bytes& records, size_t from) {
    EXPECT_TRUE(parser.idle());
    const bool ok = parser.drawEach(records.data(), DWORD(records.size()));
    return std::make_pair(ok, std::vector<std::string>(manager.calls.begin() + long(from), manager.calls.end()));
  };
  // The manager gets each record's own bytes without an outer header, one Draw call per record.
  const auto asDrawn = [](const Bytes& record) { return "Draw " + std::string(record.begin(), record.end()); };
  size_t from = manager.calls.size();
  // Cap 1 is in force from the block sent during set-up, so it is skipped. Width and cap 2 are new
  // and are played, and both are then in force.
  EXPECT_EQ(drawn(join({cap1, width, cap2}), from),
            std::make_pair(true, std::vector<std::string>{asDrawn(width), asDrawn(cap2)}));
  from = manager.calls.size();
  manager.refuseDraw = true;
  // The width is in force and skipped. Cap 1 is refused, yet cap 2 is still tried, unlike in
  // parse(), where a refusal ends the block. One refusal is enough to make the whole result false.
  EXPECT_EQ(drawn(join({width, cap1, cap2}), from),
            std::make_pair(false, std::vector<std::string>{asDrawn(cap1), asDrawn(cap2)}));
  manager.refuseDraw = false;
  from = manager.calls.size();
  // After the refusals no state counts as in force, so the width is played again although it had
  // been accepted earlier.
  EXPECT_EQ(drawn(join({cap2, width}), from),
            std::make_pair(true, std::vector<std::string>{asDrawn(cap2), asDrawn(width)}));
  Bytes cut = join({cap1, width});
  // The last byte of the width record is missing. Cap 1 in front of it is whole and differs from
  // cap 2, so it is drawn before the cut record makes the result false.
  cut.pop_back();
  from = manager.calls.size();
  EXPECT_EQ(drawn(cut, from), std::make_pair(false, std::vector<std::string>{asDrawn(cap1)}));
}

TEST(JobCoreParser, GridTables) {
  struct Row {
    int32_t count, posterRows, posterColumns, rows, columns;
  };
  // The two grids are each other's transpose: six pages make a poster of 3 rows by 2 columns, but
  // a sheet of 2 rows by 3 columns. Counts without a grid of their own, such as 3 and 0, give 1 by
  // 1.
  const Row rows[] = {{1, 1, 1, 1, 1}, {2, 2, 1, 1, 2},  {4, 2, 2, 2, 2},  {6, 3, 2, 2, 3}, {8, 4, 2, 2, 4},
                      {9, 3, 3, 3, 3}, {16, 4, 4, 4, 4}, {25, 5, 5, 5, 5}, {3, 1, 1, 1, 1}, {0, 1, 1, 1, 1}};
  for (const auto& r : rows) {
    EXPECT_EQ(posterGrid(r.count).rows, r.posterRows) << r.count;
    EXPECT_EQ(posterGrid(r.count).columns, r.posterColumns) << r.count;
    EXPECT_EQ(pagesPerSheetGrid(r.count).rows, r.rows) << r.count;
    EXPECT_EQ(pagesPerSheetGrid(r.count).columns, r.columns) << r.count;
  }
}

}  // namespace
