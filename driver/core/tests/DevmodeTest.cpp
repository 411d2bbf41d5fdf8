/*
 * Checks the driver's settings from the checksum up to whole devmodes. Text is packed into a
 * length-prefixed zlib blob, the blob is copied to the front of a zeroed stream area, and the
 * access objects unpack it from there. Checksums come last in that path, because they cover the
 * bytes written before them. The later tests go the other way: they build a devmode from JSON and
 * read its public fields back.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevmodeAccess.h"
#include "DrvDevmode.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "StreamAccess.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A failed compression is reported here but does not stop the test, so the caller may go on with
// an empty blob.
std::vector<uint8_t> pack(const std::string& text) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(CompressWithLengthPrefix(text.data(), text.size(), &out));
  return out;
}

std::string unpack(const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(DecompressVectorWithLengthPrefix(blob, &out));
  return std::string(out.begin(), out.end());
}

// Builds a devmode that passes the driver's own checks. Each blob is copied whole to the front of
// its area, so the texts must be short enough for their blobs to fit. An empty text leaves its
// area all zero, which reads as no stream.
DrvDevmode_S makeDevmode(const std::string& first, const std::string& second = std::string()) {
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  dm.dmPublic.dmSpecVersion = kDevmodeSpecVersion;
  dm.dmPublic.dmSize = kPublicDevmodeSize;
  dm.dmPublic.dmDriverExtra = kDriverExtraSize;
  dm.dmPublic.dmCopies = 1;
  if (!first.empty()) {
    const std::vector<uint8_t> blob = pack(first);
    std::memcpy(dm.devmodeStream, blob.data(), blob.size());
  }
  if (!second.empty()) {
    const std::vector<uint8_t> blob = pack(second);
    std::memcpy(dm.pluginStream, blob.data(), blob.size());
    // Filling pluginStream is not enough for a valid second stream: the flag marks it as present.
    dm.pluginStreamFlag = 1;
  }
  // Has to follow the last change to the structure, since the sums cover both the public fields
  // and the streams.
  UpdateDevmodeChecksums(&dm);
  return dm;
}

TEST(DrvDevmode, ChecksumOfKnownInputs) {
  // With no bytes to take in, the result is the register's start value.
  EXPECT_EQ(0xFFFFu, DevmodeChecksum("", 0));
  EXPECT_EQ(3848573402u, DevmodeChecksum("abc", 3));
  // Null data with a nonzero length is a mismatch, even though the expected sum is the right one
  // for three bytes.
  EXPECT_FALSE(DevmodeChecksumMatches(nullptr, 3, 3848573402u));
  EXPECT_TRUE(DevmodeChecksumMatches("abc", 3, 3848573402u));
  EXPECT_FALSE(DevmodeChecksumMatches("abc", 3, 0));
}

TEST(DrvDevmode, ChecksumIsThatOfOneByteAtATimeForEveryLengthAndStart) {
  // The register taken one byte at a time, as the checksum is defined.
  const auto byByte = [](const uint8_t* p, uint32_t length) {
    // Each byte is xored into the top eight bits. Then eight shifts follow, and 0x1021 is xored in
    // whenever the bit shifted out was set. The start value shows through unchanged for length 0.
    uint32_t c = 0xFFFFu;
    for (uint32_t i = 0; i < length; ++i) {
      c ^= uint32_t(p[i]) << 24;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x1021u : c << 1;
    }
    return c;
  };
  std::vector<uint8_t> bytes(600);
  uint32_t seed = 12345;
  // A fixed seed gives the same pseudo-random bytes on every run, so a failing start and length
  // can be repeated.
  for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  // Lengths go 0, 1, 2 up to 40 and then in steps of 37 (77, 114 and on), from even and odd
  // starts. Code that takes several bytes per step is thus tried on short tails and unaligned
  // beginnings.
  for (uint32_t start : {0u, 1u, 2u, 3u, 5u, 7u})
    for (uint32_t length = 0; length + start <= bytes.size(); length += length < 40 ? 1 : 37)
      ASSERT_EQ(byByte(bytes.data() + start, length), DevmodeChecksum(bytes.data() + start, length))
          << start << " " << length;
}

TEST(DrvDevmode, PublicAndApplicationDevmodes) {
  DrvDevmode_S dm = makeDevmode("{\"a\":\"b\"}");
  EXPECT_TRUE(IsDriverDevmode(&dm.dmPublic));
  EXPECT_TRUE(IsTrustedDriverDevmode(&dm.dmPublic));
  EXPECT_NE(0u, dm.publicChecksum);
  EXPECT_NE(0u, dm.privateChecksum);

  DrvDevmode_S app = dm;
  // With no driver extra bytes there is no private part: its checksum is 0, while the public one
  // can still be computed.
  app.dmPublic.dmDriverExtra = 0;
  EXPECT_FALSE(IsDriverDevmode(&app.dmPublic));
  EXPECT_EQ(0u, ComputePrivateDevmodeChecksum(&app.dmPublic));
  EXPECT_NE(0u, ComputePublicDevmodeChecksum(&app.dmPublic));

  DrvDevmode_S older = dm;
  // A public part of 156 bytes instead of 220 gets no public checksum, so such a devmode is not
  // accepted as the driver's own.
  older.dmPublic.dmSize = 156;
  EXPECT_EQ(0u, ComputePublicDevmodeChecksum(&older.dmPublic));
  EXPECT_FALSE(IsTrustedDriverDevmode(&older.dmPublic));
  EXPECT_FALSE(IsDriverDevmode(nullptr));
  EXPECT_FALSE(IsPublicDevmodeChecksumValid(nullptr));
}

// Maps the covered ranges by their edges. The public sum covers offsets 64 to 219 and the private
// sum runs from 236 to 4839, the last byte of 220 + 4620. The first 64 bytes, and the sampled
// bytes at 220 to 223 and 232 to 235, belong to neither, so they may change without a new
// checksum.
TEST(DrvDevmode, WhichBytesTheChecksumsCover) {
  const DrvDevmode_S base = makeDevmode("{\"a\":\"b\"}", "{\"c\":\"d\"}");
  struct Case {
    size_t offset;
    bool publicValid;
    bool privateValid;
  };
  const Case cases[] = {
      {0, true, true},     {63, true, true},    {220, true, true},   {223, true, true},   {232, true, true},
      {235, true, true},   {64, false, true},   {86, false, true},   {219, false, true},  {236, true, false},
      {3235, true, false}, {3236, true, false}, {3240, true, false}, {4839, true, false},
  };
  for (const Case& c : cases) {
    DrvDevmode_S dm = base;
    // One byte changes and the sums are deliberately not updated, so a sum that no longer matches
    // proves that the byte is covered.
    reinterpret_cast<uint8_t*>(&dm)[c.offset] ^= 0x5A;
    EXPECT_EQ(c.publicValid, IsPublicDevmodeChecksumValid(&dm.dmPublic)) << c.offset;
    EXPECT_EQ(c.privateValid, IsPrivateDevmodeChecksumValid(&dm.dmPublic)) << c.offset;
  }
  DrvDevmode_S zero = base;
  // Clearing either stored sum makes its check fail. The trusted check needs the private sum as
  // well as the public one.
  zero.publicChecksum = 0;
  EXPECT_FALSE(IsPublicDevmodeChecksumValid(&zero.dmPublic));
  zero = base;
  zero.privateChecksum = 0;
  EXPECT_FALSE(IsTrustedDriverDevmode(&zero.dmPublic));
}

TEST(PackedBlob, RoundTripAndForm) {
  const std::string text(100, 'x');
  const std::vector<uint8_t> blob = pack(text);
  ASSERT_GT(blob.size(), 6u);
  // The prefix is the unpacked length, low byte first: 100 is stored as 100, 0, 0, 0. The zlib
  // stream follows at offset 4.
  EXPECT_EQ(100, blob[0]);
  EXPECT_EQ(0, blob[1] | blob[2] | blob[3]);
  EXPECT_EQ(0x78, blob[4]);
  // A zlib header read as a big-endian 16-bit number is a multiple of 31. For example, 0x789C is
  // 30876, which is 996 times 31.
  EXPECT_EQ(0, (blob[4] * 256 + blob[5]) % 31);
  EXPECT_EQ(text, unpack(blob));

  std::vector<uint8_t> out;
  // Empty input is refused rather than packed as a blob of length 0, and null is refused whatever
  // length is given.
  EXPECT_FALSE(CompressWithLengthPrefix(text.data(), 0, &out));
  EXPECT_FALSE(CompressWithLengthPrefix(nullptr, 4, &out));

  // Zero fill behind the blob, as read from a stream area.
  std::vector<uint8_t> area = blob;
  // The zlib stream marks its own end, so unpacking can be given the whole area without knowing
  // the blob's size.
  area.resize(3000, 0);
  EXPECT_EQ(text, unpack(area));
}

TEST(PackedBlob, StoredLengthAndDamage) {
  const std::vector<uint8_t> blob = pack("hello");
  std::vector<uint8_t> out;

  std::vector<uint8_t> longer = blob;
  // The stored length fixes the output size. Eight bytes for a five-byte text give the text and
  // three zero bytes, not a failure.
  longer[0] = 8;
  ASSERT_TRUE(DecompressVectorWithLengthPrefix(longer, &out));
  EXPECT_EQ(std::string("hello\0\0\0", 8), std::string(out.begin(), out.end()));

  std::vector<uint8_t> shorter = blob;
  // Five bytes do not fit a stored length of 3, and the call fails instead of returning a
  // shortened text.
  shorter[0] = 3;
  EXPECT_FALSE(DecompressVectorWithLengthPrefix(shorter, &out));

  // Each entry fails at a different point: no prefix, a prefix with nothing behind it, a zero
  // length, a stream without its end, a length of 0xFFFFFFFF, and data that is not zlib at all.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {5, 0, 0, 0},
      std::vector<uint8_t>(3000, 0),                       // an empty stream area
      std::vector<uint8_t>(blob.begin(), blob.end() - 3),  // cut short
      {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 0x03, 0x00},    // oversized stored length
      {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'},               // no zlib header
  };
  for (const auto& b : bad) EXPECT_FALSE(DecompressVectorWithLengthPrefix(b, &out)) << b.size();
  std::vector<uint8_t> flipped = blob;
  flipped[flipped.size() - 1] ^= 0xFF;  // trailer checksum
  EXPECT_FALSE(DecompressVectorWithLengthPrefix(flipped, &out));
  // A size of 4 covers just the prefix, so the call must fail although the buffer behind the
  // pointer holds more.
  EXPECT_FALSE(DecompressWithLengthPrefix(blob.data(), 4, &out));
}

TEST(StreamAccess, RefusesWhatIsNoSettingsText) {
  std::vector<uint8_t> empty;
  EXPECT_EQ(nullptr, CreateStreamAccess(&empty));
  std::vector<uint8_t> zero(3000, 0);
  EXPECT_EQ(nullptr, CreateStreamAccess(&zero));
  // Being valid JSON is not enough: an array or a bare number has no named values, so the top
  // level must be an object.
  for (const char* text : {"not json", "{\"a\":", "[1,2]", "5"}) {
    std::vector<uint8_t> area = pack(text);
    EXPECT_EQ(nullptr, CreateStreamAccess(&area)) << text;
  }
  // The 17 characters are nine of JSON, one zero and seven of garbage. The text ends at the first
  // zero, so what follows it does not spoil the parse.
  std::vector<uint8_t> withZero = pack(std::string("{\"a\":\"b\"}\0garbage", 17));
  auto access = CreateStreamAccess(&withZero);
  ASSERT_NE(nullptr, access);
  EXPECT_EQ(u"b", access->getValue(u"a"));
}

TEST(StreamAccess, ValuesNamesAndSave) {
  std::vector<uint8_t> area = pack("{\"zeta\":\"1\",\"alpha\":\"x\",\"num\":5,\"big\":2147483648,\"str\":\"5\"}");
  {
    // The access keeps a pointer to the area and writes it back when destroyed. The inner scope
    // makes that happen before the area is unpacked below, and the area must outlive the access.
    auto access = CreateStreamAccess(&area);
    ASSERT_NE(nullptr, access);
    EXPECT_EQ(u"x", access->getValue(u"alpha"));
    // Values are returned for string members. A number reads as empty, just like a missing name,
    // although getNames lists it.
    EXPECT_EQ(u"", access->getValue(u"num"));
    EXPECT_EQ(u"", access->getValue(u"missing"));
    EXPECT_EQ(u"", access->getValue(u""));
    std::vector<std::u16string> names;
    ASSERT_TRUE(access->getNames(names));
    EXPECT_EQ((std::vector<std::u16string>{u"alpha", u"big", u"num", u"str", u"zeta"}), names);

    // Setting an empty value or using an empty name is refused, and a refused call does not mark
    // the access as modified.
    EXPECT_FALSE(access->setValue(u"duplex", u""));
    EXPECT_FALSE(access->setValue(u"", u"on"));
    EXPECT_FALSE(access->isModified());
    EXPECT_TRUE(access->setValue(u"duplex", u"on"));
    EXPECT_TRUE(access->setValue(u"alpha", u"\u00e9t\u00e9"));
    EXPECT_TRUE(access->isModified());
  }  // saved on destruction
  const std::string text = unpack(area);
  // The saved form is compact, ends in a newline and has its members sorted by name, so the new
  // "duplex" stands between "big" and "zeta".
  EXPECT_EQ('\n', text.back());
  EXPECT_EQ(std::string::npos, text.find(' '));
  EXPECT_LT(text.find("\"big\""), text.find("\"duplex\""));
  EXPECT_LT(text.find("\"duplex\""), text.find("\"zeta\""));
  auto again = CreateStreamAccess(&area);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(u"on", again->getValue(u"duplex"));
  EXPECT_EQ(u"\u00e9t\u00e9", again->getValue(u"alpha"));
}

// Guards against two accesses of identical packed bytes sharing one parsed tree: a change through
// one must not show in the other, nor in one opened later.
TEST(StreamAccess, AccessesOfTheSameTextKeepTheirChangesApart) {
  const std::vector<uint8_t> packed = pack("{\"duplex\":\"off\",\"copies\":\"1\"}");
  std::vector<uint8_t> first = packed, second = packed;
  auto a = CreateStreamAccess(&first);
  auto b = CreateStreamAccess(&second);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(a->setValue(u"duplex", u"on"));
  EXPECT_TRUE(a->removeValue(u"copies"));
  EXPECT_EQ(u"on", a->getValue(u"duplex"));
  EXPECT_EQ(u"off", b->getValue(u"duplex")) << "another access of the same text";
  EXPECT_EQ(u"1", b->getValue(u"copies"));
  // Destroying the access writes its changes into first, which is what d reads further down.
  a.reset();  // saved
  EXPECT_FALSE(b->isModified());
  // An unmodified access must not write on destruction. The comparison is on packed bytes, so even
  // repacking the same settings in another form would fail.
  b.reset();
  EXPECT_EQ(packed, second) << "an access without changes leaves its area alone";

  // Holds the same bytes that a was opened on, so changes leaking into anything kept for that text
  // would show up as "on" here.
  std::vector<uint8_t> fresh = packed;
  auto c = CreateStreamAccess(&fresh);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(u"off", c->getValue(u"duplex")) << "the text as it was, not the first access's changes";
  auto d = CreateStreamAccess(&first);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(u"on", d->getValue(u"duplex"));
  std::vector<std::u16string> names;
  ASSERT_TRUE(d->getNames(names));
  EXPECT_EQ(std::vector<std::u16string>{u"duplex"}, names);
}

// A member counts as an integer when it is a whole number that fits 32 signed bits and is not
// written with a fraction or exponent. Hence 2147483648, one above the maximum, and 1e2 both give
// 0, as do strings, missing names and a value that is not an object.
TEST(StreamAccess, IntegerMembers) {
  Json::Value v;
  std::string errors;
  ASSERT_TRUE(
      JsonParseText("{\"num\":5,\"neg\":-7,\"str\":\"5\",\"big\":2147483648,\"frac\":1.5,\"exp\":1e2}", v, errors));
  EXPECT_EQ(5, JsonGetIntMember(v, u"num"));
  EXPECT_EQ(-7, JsonGetIntMember(v, u"neg"));
  for (const char16_t* k : {u"str", u"big", u"frac", u"exp", u"missing"}) EXPECT_EQ(0, JsonGetIntMember(v, k));
  EXPECT_EQ(0, JsonGetIntMember(Json::Value(5), u"num"));
}

// Lookup goes to the driver's stream first and falls back to the plugin stream when the first
// gives an empty value. So "blank" comes from the second stream although the first has a member of
// that name.
TEST(DevmodeAccess, FirstStreamWinsUnlessEmpty) {
  DrvDevmode_S dm =
      makeDevmode("{\"duplex\":\"off\",\"blank\":\"\"}", "{\"duplex\":\"on\",\"x\":\"y\",\"blank\":\"z\"}");
  auto access = CreateDevmodeAccess(&dm);
  ASSERT_NE(nullptr, access);
  EXPECT_TRUE(access->hasPluginStream());
  EXPECT_EQ(u"off", access->getValue(u"duplex"));
  EXPECT_EQ(u"y", access->getValue(u"x"));
  EXPECT_EQ(u"z", access->getValue(u"blank"));
  EXPECT_EQ(u"", access->getValue(u""));

  // Later changes to the devmode are not seen.
  std::memset(dm.devmodeStream, 0, sizeof dm.devmodeStream);
  EXPECT_EQ(u"off", access->getValue(u"duplex"));
}

TEST(DevmodeAccess, DamagedStreams) {
  DrvDevmode_S noFirst = makeDevmode("");
  EXPECT_EQ(nullptr, CreateDevmodeAccess(&noFirst));
  EXPECT_EQ(nullptr, CreateDevmodeAccess(nullptr));

  DrvDevmode_S flagOnly = makeDevmode("{\"a\":\"b\"}");
  // The flag is set over an area that is all zero. That counts as having no plugin stream, and the
  // access still works from the first one.
  flagOnly.pluginStreamFlag = 1;
  auto one = CreateDevmodeAccess(&flagOnly);
  ASSERT_NE(nullptr, one);
  EXPECT_FALSE(one->hasPluginStream());

  DrvDevmode_S badSecond = flagOnly;
  // Now the area claims nine bytes but holds no zlib data. A damaged second stream fails the whole
  // access, even with a good first one.
  badSecond.pluginStream[0] = 9;
  EXPECT_EQ(nullptr, CreateDevmodeAccess(&badSecond));
}

}  // namespace

#include "FactoryDefaultDevmode.h"

namespace {

// Zeroing first means that a field the builder does not set reads as 0 in the checks. The devmode
// is returned after a failure too, so tests of failures look at ok.
DrvDevmode_S buildDefault(const std::string& text, bool* ok = nullptr) {
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  const bool result = BuildFactoryDefaultDevmode(bytes(text), &dm);
  if (ok) *ok = result;
  return dm;
}

// One member is enough. Version and sizes are filled in regardless, members not named stay 0, and
// just the public checksum is computed, leaving the private part and both streams unset.
TEST(FactoryDefaultDevmode, OnlyOneMember) {
  bool ok = false;
  const DrvDevmode_S dm = buildDefault("{\"dmOrientation\": 2}", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(2, dm.dmPublic.dmOrientation);
  EXPECT_EQ(1025, dm.dmPublic.dmSpecVersion);
  EXPECT_EQ(220, dm.dmPublic.dmSize);
  EXPECT_EQ(4620, dm.dmPublic.dmDriverExtra);
  EXPECT_EQ(0, dm.dmPublic.dmCopies);
  EXPECT_EQ(0u, dm.dmPublic.dmFields);
  EXPECT_NE(0u, dm.publicChecksum);
  EXPECT_TRUE(IsPublicDevmodeChecksumValid(&dm.dmPublic));
  EXPECT_EQ(0u, dm.privateChecksum);
  EXPECT_EQ(0u, dm.pluginStreamFlag);
  EXPECT_EQ(0, dm.devmodeStream[0]);
}

// Numbers must be JSON integers within 32 signed bits: "1", 1.0 and 3000000000 all leave their
// field at 0. Accepted ones are cut to the field's width, so 65545 (65536 + 9) becomes 9 and -1
// fills an unsigned field with ones. The 40-character device name keeps 31 characters and a
// terminator.
TEST(FactoryDefaultDevmode, ReadingRules) {
  const DrvDevmode_S dm = buildDefault(
      "{\"dmCopies\":\"1\",\"dmDeviceName\":\"0123456789012345678901234567890123456789\","
      "\"dmFormName\":\"A4\",\"dmDisplayFlags\":1,\"dmNup\":4,\"dmFields\":3000000000,"
      "\"dmScale\":1.0,\"dmPaperSize\":65545,\"dmPanningHeight\":-1}");
  EXPECT_EQ(0, dm.dmPublic.dmCopies);
  EXPECT_EQ(std::u16string(u"0123456789012345678901234567890"), std::u16string(dm.dmPublic.dmDeviceName));
  EXPECT_EQ(std::u16string(u"A4"), std::u16string(dm.dmPublic.dmFormName));
  EXPECT_EQ(4u, dm.dmPublic.dmNup);
  EXPECT_EQ(0u, dm.dmPublic.dmFields);
  EXPECT_EQ(0, dm.dmPublic.dmScale);
  EXPECT_EQ(9, dm.dmPublic.dmPaperSize);  // low 16 bits
  EXPECT_EQ(0xFFFFFFFFu, dm.dmPublic.dmPanningHeight);

  // In the Windows structure dmDisplayFlags shares its storage with dmNup. The member is ignored
  // here, so it cannot change dmNup.
  EXPECT_EQ(0u, buildDefault("{\"dmDisplayFlags\":1}").dmPublic.dmNup);
}

TEST(FactoryDefaultDevmode, Failures) {
  // Starts as true so that the first check sees a result the builder reported, not the initial
  // value.
  bool ok = true;
  buildDefault("", &ok);
  EXPECT_FALSE(ok);
  buildDefault("{not json", &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(BuildFactoryDefaultDevmode(bytes("{}"), nullptr));
}

}  // namespace

#include <fstream>
#include <iterator>

namespace {

TEST(FactoryDefaultDevmode, SampleModelFile) {
  std::ifstream in(std::string(TESNAV_SOURCE_DIR) + "/data/archive/metadata/config/factory_default_public_devmode.json",
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  ASSERT_TRUE(BuildFactoryDefaultDevmode(file, &dm));
  EXPECT_EQ(9, dm.dmPublic.dmPaperSize);
  EXPECT_EQ(1, dm.dmPublic.dmCopies);
  EXPECT_EQ(std::u16string(u"A4"), std::u16string(dm.dmPublic.dmFormName));
  EXPECT_TRUE(IsDriverDevmode(&dm.dmPublic));
}

}  // namespace
