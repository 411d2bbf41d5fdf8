/*
 * Checks three handlers of the printer driver: document events, devmode conversion and device
 * capabilities. For document events a devmode copy is made before the device context exists,
 * adopted under its handle afterwards, looked up at the start of a document and dropped with the
 * context, so the steps of that test depend on their order and on state the module keeps.
 * Conversion and capabilities get their helpers as callbacks, a devmode builder and a database
 * source, which the tests replace with their own. The tests that name the printer Office add it to
 * the spooler first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "CapsDBIF.h"
#include "DeviceCapabilities.h"
#include "DevmodeConversion.h"
#include "DocumentEvents.h"
#include "PrinterHandle.h"
#include "compstui.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Builds a devmode with the driver's own sizes, 220 public and 4620 private bytes, 4840 together.
// The checksums are computed last, after the fields are set; without them the result serves as a
// damaged devmode.
DrvDevmode_S MakeDriverDevmode(bool withChecksums) {
  DrvDevmode_S dm;
  // Clears padding as well as fields, which matters because the tests compare whole structures
  // with memcmp.
  std::memset(&dm, 0, sizeof(dm));
  dm.dmPublic.dmSpecVersion = 0x401;
  dm.dmPublic.dmSize = 220;
  dm.dmPublic.dmDriverExtra = 4620;
  dm.dmPublic.dmCopies = 3;
  // A nonzero byte in the private part, so a copy that loses this part is noticed.
  dm.devmodeStream[10] = 0x5A;
  if (withChecksums) UpdateDevmodeChecksums(&dm);
  return dm;
}

// Turns a number into a handle value; no device context exists behind it.
HDC Dc(uintptr_t value) { return reinterpret_cast<HDC>(value); }

// Takes three copies through their life: given[0] and given[1] are adopted one after the other
// under handle 0x10, while given[2] stays with the test.
TEST(DocumentEvents, CopiesAreStampedUniquelyAndOwnedByTheMap) {
  DrvDevmode_S source = MakeDriverDevmode(true);
  DOCEVENT_CREATEDCPRE pre = {nullptr, nullptr, reinterpret_cast<DEVMODEW*>(&source), FALSE};
  std::vector<DEVMODEW*> given(3, nullptr);
  std::set<uint32_t> stamps;
  for (auto& slot : given) {
    // The request comes in through the input structure and the new copy goes out through the slot.
    // The return value is 1 in the refused cases below too, so the pointer is what tells them
    // apart.
    EXPECT_EQ(1, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(slot),
                                     &slot, nullptr));
    ASSERT_NE(nullptr, slot);
    auto* copy = reinterpret_cast<DrvDevmode_S*>(slot);
    EXPECT_NE(0u, copy->stamp);
    stamps.insert(copy->stamp);
    // Takes over the copy's stamp, so the comparison covers every other byte.
    DrvDevmode_S expected = source;
    expected.stamp = copy->stamp;
    EXPECT_EQ(0, std::memcmp(&expected, copy, sizeof(expected))) << "only the stamp differs";
    // The copy still passes the trust check although its stamp is no longer that of the source.
    EXPECT_TRUE(IsTrustedDriverDevmode(&copy->dmPublic));
  }
  EXPECT_EQ(3u, stamps.size()) << "device contexts made within one tick get their own stamps";

  // Information contexts, empty sizes and foreign devmodes get no copy.
  DrvDevmode_S foreign = source;
  // The private size of 100 instead of 4620 is what marks this devmode as foreign.
  foreign.dmPublic.dmDriverExtra = 100;
  DOCEVENT_CREATEDCPRE ic = pre;
  ic.bIC = TRUE;
  DOCEVENT_CREATEDCPRE other = {nullptr, nullptr, reinterpret_cast<DEVMODEW*>(&foreign), FALSE};
  DEVMODEW* untouched = nullptr;
  EXPECT_EQ(1,
            HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(ic), &ic, 8, &untouched, nullptr));
  // The structure is valid here; the stated input size of 0 alone prevents the copy.
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, &pre, 8, &untouched, nullptr));
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(other), &other, 8, &untouched,
                                   nullptr));
  // The three refused calls share this pointer, so one check covers them.
  EXPECT_EQ(nullptr, untouched);

  // POST adopts the copy; a block the module never handed out is left alone.
  const uint32_t firstStamp = reinterpret_cast<DrvDevmode_S*>(given[0])->stamp;
  // The slot is passed as input and set to null on adoption: from then on the module owns the copy
  // and the caller must not delete it.
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x10), DOCUMENTEVENT_CREATEDCPOST, 8, &given[0], 0, nullptr, nullptr));
  EXPECT_EQ(nullptr, given[0]);
  // Three copies were handed out but one is counted, so a copy enters the map only when it is
  // adopted.
  EXPECT_EQ(1u, DevmodeCopyCount());
  ASSERT_NE(nullptr, FindDevmodeCopy(Dc(0x10)));
  EXPECT_EQ(firstStamp, FindDevmodeCopy(Dc(0x10))->stamp);
  DEVMODEW* stranger = reinterpret_cast<DEVMODEW*>(&source);
  // The pointer refers to a local variable of the test. Adopting it would make the module free
  // memory it did not allocate.
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x20), DOCUMENTEVENT_CREATEDCPOST, 8, &stranger, 0, nullptr, nullptr));
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(&source), stranger);
  EXPECT_EQ(1u, DevmodeCopyCount());
  // A reused handle takes the newer copy.
  const uint32_t secondStamp = reinterpret_cast<DrvDevmode_S*>(given[1])->stamp;
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x10), DOCUMENTEVENT_CREATEDCPOST, 8, &given[1], 0, nullptr, nullptr));
  EXPECT_EQ(secondStamp, FindDevmodeCopy(Dc(0x10))->stamp);

  // STARTDOC hands the pop-up the job's own devmode and its stamp text.
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  HANDLE spooler = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0};
  ASSERT_TRUE(OpenPrinterW(u"Office", &spooler, &defaults));
  std::u16string shownStamp;
  int copies = 0;
  // Copies what it needs during the call instead of keeping the devmode pointer.
  StartDocPopup popup = [&](PrinterHandle*, const DrvDevmode_S* devmode, const std::u16string& stamp) {
    shownStamp = stamp;
    copies = devmode->dmPublic.dmCopies;
  };
  EXPECT_EQ(1, HandleDocumentEvent(spooler, Dc(0x10), DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr, popup));
  // The stamp of the second copy appears because it replaced the first under the same handle. The
  // copy count of 3 comes from MakeDriverDevmode.
  EXPECT_EQ(FormatDevmodeStamp(secondStamp), shownStamp);
  EXPECT_EQ(3, copies);
  shownStamp.clear();
  EXPECT_EQ(1, HandleDocumentEvent(spooler, Dc(0x99), DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr, popup));
  // Handle 0x99 has no copy. The check holds whether the pop-up is left out or called with an
  // empty stamp.
  EXPECT_TRUE(shownStamp.empty());
  ClosePrinter(spooler);

  for (int event : {3, 6, 8, 14})
    EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x10), event, 0, nullptr, 0, nullptr, popup));
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x10), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr));
  // The second call finds no copy for the handle any more and still reports 1, so a repeated
  // delete does no harm to the count.
  EXPECT_EQ(1, HandleDocumentEvent(nullptr, Dc(0x10), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0u, DevmodeCopyCount());
  // This copy was never adopted, so it still belongs to the caller. It has to be deleted as
  // DrvDevmode_S, not through the DEVMODEW pointer.
  delete reinterpret_cast<DrvDevmode_S*>(given[2]);
  // The map belongs to the module rather than to the test, so it is emptied for the tests that
  // follow.
  ReleaseAllDevmodeCopies();
}

// The larger values do not fit a signed 32-bit number; formatted as signed, 4294967295 would read
// -1 and 2147483648 would turn negative.
TEST(DocumentEvents, StampTextIsUnsignedDecimal) {
  EXPECT_EQ(u"0", FormatDevmodeStamp(0));
  EXPECT_EQ(u"4294967295", FormatDevmodeStamp(4294967295u));
  EXPECT_EQ(u"2147483648", FormatDevmodeStamp(2147483648u));
}

// Goes through the call from the size query to the builder. The variable needed is input and
// output at once: it brings the buffer size in and takes the required size, 220 + 4620 = 4840,
// back out.
TEST(ConvertDevMode, SizesCopiesAndFailuresAreReported) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  LONG needed = 0;
  SetLastError(0);
  EXPECT_FALSE(HandleConvertDevMode(u"Office", nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT, nullptr));
  EXPECT_EQ(4840, needed);
  EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  DrvDevmode_S out;
  // Filled with a pattern, so a buffer that was not written cannot pass for a cleared or converted
  // devmode.
  std::memset(&out, 0xCC, sizeof(out));
  // One byte too few must already fail, and the required size replaces the wrong one.
  needed = 4839;
  EXPECT_FALSE(HandleConvertDevMode(u"Office", nullptr, reinterpret_cast<DEVMODEW*>(&out), &needed, CDM_DRIVER_DEFAULT,
                                    nullptr));
  EXPECT_EQ(4840, needed);
  EXPECT_FALSE(
      HandleConvertDevMode(u"Office", nullptr, reinterpret_cast<DEVMODEW*>(&out), nullptr, CDM_CONVERT, nullptr));
  EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());

  // A trusted driver devmode is copied byte for byte.
  DrvDevmode_S valid = MakeDriverDevmode(true);
  needed = 4840;
  // No builder is given, which shows that a trusted devmode is copied without one.
  EXPECT_TRUE(HandleConvertDevMode(u"Office", reinterpret_cast<DEVMODEW*>(&valid), reinterpret_cast<DEVMODEW*>(&out),
                                   &needed, CDM_CONVERT, nullptr));
  EXPECT_EQ(0, std::memcmp(&valid, &out, sizeof(out)));

  // Without a way to build a devmode the call fails instead of reporting
  // an unwritten buffer as converted.
  DrvDevmode_S broken = MakeDriverDevmode(false);
  SetLastError(0);
  EXPECT_FALSE(HandleConvertDevMode(u"Office", reinterpret_cast<DEVMODEW*>(&broken), reinterpret_cast<DEVMODEW*>(&out),
                                    &needed, CDM_CONVERT, nullptr));
  // Only the presence of an error code is checked here; the failing builder below has its exact
  // code checked.
  EXPECT_NE(DWORD(0), GetLastError());
  DevmodeBuilder failing = [](PrinterHandle*, const DrvDevmode_S*, DrvDevmode_S*) { return false; };
  EXPECT_FALSE(HandleConvertDevMode(u"Office", nullptr, reinterpret_cast<DEVMODEW*>(&out), &needed, CDM_DRIVER_DEFAULT,
                                    failing));
  EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError());

  // The builder gets the damaged devmode to convert, or none for a foreign one.
  std::vector<const DrvDevmode_S*> inputs;
  // Records which input it was handed and writes a complete devmode, so the result can be checked
  // for trust afterwards. A printer has to be passed along even though the caller gave only a
  // name.
  DevmodeBuilder builder = [&](PrinterHandle* printer, const DrvDevmode_S* input, DrvDevmode_S* output) {
    EXPECT_NE(nullptr, printer);
    inputs.push_back(input);
    *output = MakeDriverDevmode(true);
    return true;
  };
  DrvDevmode_S foreign = valid;
  foreign.dmPublic.dmDriverExtra = 12;
  EXPECT_TRUE(HandleConvertDevMode(u"Office", reinterpret_cast<DEVMODEW*>(&broken), reinterpret_cast<DEVMODEW*>(&out),
                                   &needed, CDM_CONVERT, builder));
  EXPECT_TRUE(HandleConvertDevMode(u"Office", reinterpret_cast<DEVMODEW*>(&foreign), reinterpret_cast<DEVMODEW*>(&out),
                                   &needed, CDM_CONVERT, builder));
  // Compares addresses: the damaged devmode is passed on itself, not as a copy, and the foreign
  // one is replaced by null.
  EXPECT_EQ((std::vector<const DrvDevmode_S*>{&broken, nullptr}), inputs);
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));

  // Other modes do nothing; a missing printer name fails without an error code.
  needed = 17;
  EXPECT_TRUE(HandleConvertDevMode(u"Office", nullptr, nullptr, &needed, CDM_CONVERT351, nullptr));
  EXPECT_EQ(17, needed);
  SetLastError(0);
  EXPECT_FALSE(HandleConvertDevMode(nullptr, reinterpret_cast<DEVMODEW*>(&valid), reinterpret_cast<DEVMODEW*>(&out),
                                    &needed, CDM_CONVERT, nullptr));
  EXPECT_EQ(DWORD(0), GetLastError());
}

// A capabilities database of a few items, as the device-capability codes read it.
class TableCapsDB : public CapsDBIF {
 public:
  TableCapsDB() {
    // The third field of an option is a flag. DC_PAPERS is expected to count letter although its
    // flag is 1, while DC_BINS leaves out the input tray flagged 1: three papers, but two bins.
    addPick(u"documentsize", {{u"a4", u"9", 0}, {u"a3", u"8", 0}, {u"letter", u"1", 1}});
    addPick(u"standardpages_inputtray", {{u"tray1", u"15", 0}, {u"hidden", u"16", 1}, {u"tray2", u"17", 0}});
    addPick(u"resolution", {{u"600", u"600", 0}, {u"1200", u"1200", 0}});
    resolutionSecond.push_back({kTagDtvl, nullptr, const_cast<char16_t*>(u"600")});
    addRange(u"copies", 1, 999);
    addRange(u"custompapersize_width_mm", 90, 297);
    addRange(u"custompapersize_length_mm", 140, 432);
    CdbItemRecord ppm = {};
    // The record types hold non-const pointers, hence the casts; the texts are literals and must
    // not be written through them.
    ppm.tag = kTagItem;
    ppm.kind = const_cast<char16_t*>(u"string");
    ppm.currentValue = const_cast<char16_t*>(u"45");
    items[u"ppm"] = ppm;
    current = {{u"supportduplex", u"on"},
               {u"supportcollate", u"off"},
               {u"ppm", u"45"},
               {u"colorspec", u"monochrome"},
               {u"controllerplatformtype", u"2"},
               {u"pdl", u"PCL XL for a very long personality name text"}};
  }
  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  CdbNameRecord* getFeatureNameList() override { return nullptr; }
  CdbNameRecord* getOptionNameList() override { return nullptr; }
  CdbNameRecord* getAttributeNameList() override { return nullptr; }
  // Returns a zero-initialised heap array one unit longer than the text, which supplies the
  // terminator. The caller gives it back through releaseStream.
  char16_t* getItemCurrentValue(const char16_t* name) override {
    auto found = current.find(name);
    if (found == current.end()) return nullptr;
    auto* text = new char16_t[found->second.size() + 1]();
    std::copy(found->second.begin(), found->second.end(), text);
    return text;
  }
  // Returns a pointer into the table instead of a copy and counts it as outstanding; an unknown
  // name is not counted. The count falls again in releaseList, not in releaseItem, so the caller
  // has to use that call for item records.
  CdbItemRecord* getItem(const char16_t* name) override {
    auto found = items.find(name);
    if (found == items.end()) return nullptr;
    ++outstanding;
    return &found->second;
  }
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t*) override { return nullptr; }
  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }
  bool releaseStream(char16_t* text) override {
    delete[] text;
    return true;
  }
  bool releaseList(void*) override {
    --outstanding;
    return true;
  }
  bool releaseItem(void*) override { return true; }
  bool releaseInfo(void*) override { return true; }
  bool setItemCurrentValue(const char16_t*, const char16_t*, uint32_t) override { return true; }
  bool setMultiItemCurrentValue(const char16_t*) override { return true; }
  bool resetItemCurrentValue(const char16_t*) override { return true; }
  bool resetMultiItemCurrentValue(const char16_t*) override { return true; }
  uint32_t doUpdateNow() override { return 0; }
  const char16_t* getModelName() override { return u"Teska Sample Printer"; }

  // Item records handed out and not yet released; it must be zero once the queries are done.
  int outstanding = 0;
  std::map<std::u16string, std::u16string> current;
  std::vector<CdbDataValueRecord> resolutionSecond;

 private:
  struct Option {
    const char16_t* name;
    const char16_t* value;
    uint32_t flag;
  };
  // Builds the linked list of a pick-one item inside vectors. Both vectors get their final size
  // before the addresses of elements are taken, because a later resize could move the elements and
  // leave the links dangling.
  void addPick(const char16_t* name, std::vector<Option> options) {
    auto& values = valueStore[name];
    auto& picks = pickStore[name];
    values.resize(options.size());
    picks.resize(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
      values[i] = {kTagDtvl, nullptr, const_cast<char16_t*>(options[i].value)};
      // Each record points to the next and the last to null: the three paper sizes are chained 0,
      // 1, 2, null.
      picks[i] = {kTagPick,
                  i + 1 < options.size() ? &picks[i + 1] : nullptr,
                  const_cast<char16_t*>(options[i].name),
                  nullptr,
                  options[i].flag,
                  0,
                  0,
                  &values[i],
                  nullptr};
    }
    CdbItemRecord item = {};
    item.tag = kTagItem;
    item.kind = const_cast<char16_t*>(u"pickone");
    item.kindRecord = picks.data();
    item.optionCount = static_cast<int32_t>(options.size());
    items[name] = item;
  }
  // Stores the range record in the map first and then points the item at that stored record, not
  // at a temporary.
  void addRange(const char16_t* name, int32_t minimum, int32_t maximum) {
    rangeStore[name] = {kTagRang, minimum, maximum, 1, 1};
    CdbItemRecord item = {};
    item.tag = kTagItem;
    item.kind = const_cast<char16_t*>(u"range");
    item.kindRecord = &rangeStore[name];
    items[name] = item;
  }
  // The item records point into these containers. A std::map does not move its elements when
  // others are added, so pointers taken for earlier items stay valid.
  std::map<std::u16string, std::vector<CdbDataValueRecord>> valueStore;
  std::map<std::u16string, std::vector<CdbPickOneRecord>> pickStore;
  std::map<std::u16string, CdbRangeRecord> rangeStore;
  std::map<std::u16string, CdbItemRecord> items;
};

// Asks for codes first without an output buffer, then with one, and finally with database values
// changed between calls.
TEST(DeviceCapabilities, FixedAnswersAndAnswersFromTheDatabase) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  HANDLE spooler = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0};
  ASSERT_TRUE(OpenPrinterW(u"Office", &spooler, &defaults));

  // Shared with the source callback, so the test can change the table between queries and read the
  // release count at the end.
  auto db = std::make_shared<TableCapsDB>();
  std::vector<bool> loads;
  CapsDBSource source = [&](PrinterHandle*, const DEVMODEW*, bool load) {
    loads.push_back(load);
    return std::shared_ptr<CapsDBIF>(db);
  };
  // With no output buffer, list codes give the number of entries and the others their value.
  // Extents hold the length in the high word and the width in the low word: 140 and 90 make
  // 9175130.
  const struct {
    WORD code;
    LONG expected;
  } fixed[] = {
      {0, -1},
      {36, -1},
      {DC_SIZE, 220},
      {DC_EXTRA, 4620},
      {DC_VERSION, 1025},
      {DC_TRUETYPE, 4},
      {DC_ORIENTATION, 270},
      {DC_NUP, -1},
      {DC_MEDIATYPES, 0},
      {DC_PRINTRATEUNIT, 1},
      {DC_PAPERS, 3},
      {DC_BINS, 2},
      {DC_ENUMRESOLUTIONS, 2},
      {DC_COPIES, 999},
      {DC_MINEXTENT, (140 << 16) | 90},
      {DC_MAXEXTENT, (432 << 16) | 297},
      {DC_DUPLEX, 1},
      {DC_COLLATE, 0},
      {DC_STAPLE, 0},
      {DC_COLORDEVICE, 0},
      {DC_PRINTRATEPPM, 45},
      {DC_PERSONALITY, 1},
      {DC_PRINTERMEM, -1},
  };
  for (const auto& c : fixed)
    EXPECT_EQ(c.expected, HandleDeviceCapabilities(spooler, c.code, nullptr, nullptr, source)) << "code " << c.code;
  EXPECT_EQ(-1, HandleDeviceCapabilities(spooler, DC_PAPERS, nullptr, nullptr, nullptr)) << "no database";

  std::vector<WORD> numbers(8, 0);
  EXPECT_EQ(2, HandleDeviceCapabilities(spooler, DC_BINS, numbers.data(), nullptr, source));
  // The value 16 of the hidden tray is skipped without a gap, so 17 follows 15 directly.
  EXPECT_EQ((std::vector<WORD>{15, 17}), std::vector<WORD>(numbers.begin(), numbers.begin() + 2));
  EXPECT_EQ(3, HandleDeviceCapabilities(spooler, DC_PAPERS, numbers.data(), nullptr, source));
  EXPECT_EQ((std::vector<WORD>{9, 8, 1}), std::vector<WORD>(numbers.begin(), numbers.begin() + 3));
  std::vector<LONG> pairs(4, 7);
  EXPECT_EQ(2, HandleDeviceCapabilities(spooler, DC_ENUMRESOLUTIONS, pairs.data(), nullptr, source));
  // Each resolution fills two numbers. The entries here give a single value, so the second becomes
  // 0 and replaces the 7 set before.
  EXPECT_EQ((std::vector<LONG>{600, 0, 1200, 0}), pairs);
  char16_t slot[32];
  EXPECT_EQ(1, HandleDeviceCapabilities(spooler, DC_PERSONALITY, slot, nullptr, source));
  // The name is cut to 31 characters so that the terminator still fits into the 32 units of the
  // slot.
  EXPECT_EQ(std::u16string(u"PCL XL for a very long personal"), std::u16string(slot));

  db->current.erase(u"colorspec");
  // Without a colorspec value the device counts as a colour device; the earlier 0 came from the
  // text "monochrome".
  EXPECT_EQ(1, HandleDeviceCapabilities(spooler, DC_COLORDEVICE, nullptr, nullptr, source));
  db->current[u"pdl"] = u"";
  // An empty value is treated as no personality and gives -1, not an entry with an empty name.
  EXPECT_EQ(-1, HandleDeviceCapabilities(spooler, DC_PERSONALITY, nullptr, nullptr, source));
  EXPECT_EQ(0, db->outstanding) << "every item record is released";
  ClosePrinter(spooler);
}

}  // namespace
