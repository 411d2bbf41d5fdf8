#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "PclxlReader.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Bytes kSession = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86,
                        0xC0, 0x03, 0xF8, 0x8F, 0x41};
const Bytes kSource = {0xC0, 0x01, 0xF8, 0x82, 0xC0, 0x00, 0xF8, 0x88, 0x48};
const Bytes kPage = {0xC0, 0x00, 0xF8, 0x28, 0x43};
const Bytes kClose = {0x44, 0x49, 0x42};

Bytes job(const Bytes& pageBody)
{
    return join({text("@PJL JOB\n"), text(") HP-PCL XL;3;0;Comment x\n"), kSession, kSource, kPage,
                 pageBody, kClose, text("@PJL EOJ\n")});
}

TEST(PclxlReader, SplitsAWholeJob)
{
    // SetCursor, a two-point line list with embedded data, a ReadImage block.
    Bytes body = {0xD1, 0x0A, 0x00, 0x2D, 0x01, 0xF8, 0x4C, 0x6B,
                  0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D,
                  0xFA, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x64};
    pclxl::Stream s = pclxl::read(job(body));
    ASSERT_TRUE(s.ok()) << s.errors[0];
    EXPECT_EQ(s.jobCommands, "@PJL JOB\n");
    EXPECT_EQ(s.header, ") HP-PCL XL;3;0;Comment x\n");
    EXPECT_EQ(s.trailer, "@PJL EOJ\n");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"BeginSession", "OpenDataSource", "BeginPage",
                                                    "SetCursor", "LineRelPath", "EndPage",
                                                    "CloseDataSource", "EndSession"}));
    const pclxl::Operator* cursor = s.first("SetCursor");
    EXPECT_EQ(cursor->attr("Point")->value.type, 0xD1);
    EXPECT_EQ(cursor->num("Point", 0), 10);
    EXPECT_EQ(cursor->num("Point", 1), 301);
    const pclxl::Operator* line = s.first("LineRelPath");
    EXPECT_EQ(line->data, (Bytes{0x64, 0x00, 0x00, 0x64}));
    EXPECT_EQ(pclxl::describe(*cursor), "SetCursor Point=(10,301)");
}

struct BadCase {
    const char* what;
    Bytes body;
    const char* expected;  // part of the first error
};

TEST(PclxlReader, FindsStructureFaults)
{
    const BadCase cases[] = {
        {"dangling attribute", {0xC0, 0x01, 0xF8, 0x41}, "EndPage does not take the attribute ArcDirection"},
        {"wrong type", {0xC1, 0x01, 0x00, 0xF8, 0x2C, 0x7B}, "ROP3 cannot carry a uint16"},
        {"unknown attribute", {0xC0, 0x01, 0xF8, 0x07, 0x7B}, "unknown attribute 0x7"},
        {"block length", {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x01, 0x00, 0xF8, 0x6C,
                          0xC1, 0x01, 0x00, 0xF8, 0x6B, 0xD1, 0x01, 0x00, 0x01, 0x00, 0xF8, 0x67, 0xB0,
                          0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63, 0xC0, 0x00, 0xF8,
                          0x65, 0xC2, 0x02, 0x00, 0x00, 0x00, 0xF8, 0x6F, 0xB1, 0xFA, 0x01, 0x00, 0x00,
                          0x00, 0x55, 0xB2},
         "BlockByteLength differs"},
        {"image not ended", {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x01, 0x00, 0xF8,
                             0x6C, 0xC1, 0x01, 0x00, 0xF8, 0x6B, 0xD1, 0x01, 0x00, 0x01, 0x00, 0xF8, 0x67,
                             0xB0},
         "EndPage without an open page"},
        {"pop without push", {0x60}, "PopGS without PushGS"},
        {"points", {0xC1, 0x03, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFA, 0x04, 0x00, 0x00,
                    0x00, 1, 2, 3, 4},
         "point data length"},
        {"missing attribute", {0x7B}, "SetROP lacks its attribute ROP3"},
    };
    for (const BadCase& c : cases) {
        pclxl::Stream s = pclxl::read(job(c.body));
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_NE(s.errors[0].find(c.expected), std::string::npos) << c.what << ": " << s.errors[0];
    }
}

TEST(PclxlReader, TruncatedDataAndMissingHeader)
{
    Bytes cut = {0xC1, 0x02, 0x00, 0xF8, 0xA7, 0x50, 0xFA, 0x10, 0x00, 0x00, 0x00, 0x01};
    pclxl::Stream s = pclxl::readFragment(cut);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.errors[0].find("past the end"), std::string::npos);
    EXPECT_FALSE(pclxl::read(kSession).ok());
    pclxl::Stream open = pclxl::read(join({text(") HP-PCL XL;2;0\n"), kSession, kSource}));
    EXPECT_NE(open.errors.back().find("does not end with EndSession"), std::string::npos);
}

TEST(PclxlReader, TextOfWideElementsKeepsTheirLowByte)
{
    // A uint16 or real array read as text (a hostile or mistaken stream):
    // each element gives its low byte, a value no integer holds gives 0.
    pclxl::Value v;
    v.type = 0xCD;
    v.numbers = {600, 65, -1, 66.75, 1e300, std::nan("")};
    EXPECT_EQ(v.text(), std::string("XA\xFF" "B\0\0", 6));
    pclxl::Stream s = pclxl::readFragment(
        Bytes{0xC9, 0xC0, 0x02, 0x58, 0x02, 0x41, 0x00, 0xF8, 0xAB, 0x6B});
    ASSERT_EQ(s.operators.size(), 1u);
    EXPECT_EQ(s.operators[0].attributes.at(0).value.text(), "XA");
}

TEST(PclxlReader, LengthsNoCountHoldsDifferFromTheData)
{
    // A negative, huge or fractional real32 length is compared, not converted.
    for (float length : {-1.357e23f, -2.0f, 2.5f, 1e30f}) {
        Bytes attr = {0xC5, 0, 0, 0, 0, 0xF8, 0x6F, 0xB1, 0xFA, 0x02, 0x00, 0x00, 0x00, 0x07, 0x08};
        std::memcpy(&attr[1], &length, 4);
        pclxl::Stream s = pclxl::readFragment(attr);
        ASSERT_EQ(s.operators.size(), 1u) << length;
        ASSERT_FALSE(s.ok()) << length;
        std::string all;
        for (const std::string& e : s.errors) all += e + "\n";
        EXPECT_NE(all.find("BlockByteLength differs"), std::string::npos) << all;
    }
}

TEST(PclxlReader, FragmentSkipsPairing)
{
    pclxl::Stream s = pclxl::readFragment(Bytes{0x60, 0xB2, 0x44});
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.count("PopGS"), 1u);
}

TEST(PclxlReader, CommandLineListsOperatorsAndFaults)
{
    const std::string folder = tesnav::testing::tempFolder("reader");
    const std::string good = folder + "/good.pxl", bad = folder + "/bad.pxl", out = folder + "/out.txt";
    Bytes goodJob = job({0x85});
    Bytes badJob = job({0xC0, 0x01, 0xF8, 0x41});
    tesnav::testing::writeFile(good, std::string(goodJob.begin(), goodJob.end()));
    tesnav::testing::writeFile(bad, std::string(badJob.begin(), badJob.end()));
    const std::string tool = std::string(TESNAV_BINARY_DIR) + "/tools/pclxl-reader/pclxl-reader";
    EXPECT_EQ(std::system((tool + " " + good + " > " + out).c_str()), 0);
    std::string listing = tesnav::testing::readFile(out);
    EXPECT_NE(listing.find("NewPath"), std::string::npos);
    EXPECT_NE(listing.find("header: ) HP-PCL XL;3;0"), std::string::npos);
    EXPECT_NE(std::system((tool + " " + bad + " > " + out).c_str()), 0);
    EXPECT_NE(tesnav::testing::readFile(out).find("error: "), std::string::npos);
}

}  // namespace

TEST(PclxlReader, FontsMayGoDownInsideAPage)
{
    // BeginFontHeader FontName="F1" FontFormat=0, EndFontHeader, RemoveFont FontName="F1".
    const Bytes name = {0xC8, 0xC1, 0x02, 0x00, 'F', '1', 0xF8, 0xA8};
    Bytes body = join({name, {0xC0, 0x00, 0xF8, 0xA9, 0x4F, 0x51}, name, {0x55}});
    pclxl::Stream s = pclxl::read(job(body));
    ASSERT_TRUE(s.ok()) << s.errors[0];
    EXPECT_NE(s.first("BeginFontHeader"), nullptr);
}
