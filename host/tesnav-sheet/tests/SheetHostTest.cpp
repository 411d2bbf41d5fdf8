#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& args, std::string* out = nullptr) {
    const std::string command = std::string(TESNAV_SHEET_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    const int status = pclose(pipe);
    if (out) *out = text;
    return WEXITSTATUS(status);
}

class SheetHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The built driver folder with a configuration that names no
        // user-interface library: the built-in item page.
        const fs::path folder = fs::path(tesnav::testing::tempFolder()) / "driver";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(tesnav::testing::driverFolder()))
            if (entry.path().filename() != "tesnavcl.ini") fs::create_symlink(entry.path(), folder / entry.path().filename());
        std::ifstream in(fs::path(tesnav::testing::driverFolder()) / "tesnavcl.ini");
        std::ofstream ini(folder / "tesnavcl.ini");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("GUI_DllName", 0) != 0) ini << line << "\n";
        tesnav::spool::PrinterConfig config;
        config.name = u"Office";
        config.driverFolder = folder.string();
        ASSERT_TRUE(tesnav::spool::addPrinter(config));
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
        const std::u16string model = u"Teska Sample Printer";
        ASSERT_EQ(DWORD(ERROR_SUCCESS),
                  SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                                    reinterpret_cast<const BYTE*>(model.c_str()),
                                    static_cast<DWORD>((model.size() + 1) * sizeof(char16_t))));
        ClosePrinter(printer);
    }
    static int16_t storedOrientation() {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(u"Office", &printer, nullptr)) return -1;
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        int16_t orientation = -1;
        if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
            const auto* dm = reinterpret_cast<const DEVMODEW*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
            if (dm) orientation = dm->dmOrientation;
        }
        ClosePrinter(printer);
        return orientation;
    }
};

TEST_F(SheetHost, ChoicesOnTheItemPageAreSavedAsThePrintersDevmode) {
    std::string out;
    const std::string png = tesnav::testing::tempFolder() + "/sheet.png";
    ASSERT_EQ(0, run("Office --set Orientation=Landscape --set Copies=3 --save --png " + png, &out)) << out;
    EXPECT_NE(std::string::npos, out.find("Orientation: Landscape")) << out;
    EXPECT_NE(std::string::npos, out.find("Copies: 3")) << out;
    EXPECT_NE(std::string::npos, out.find("saved (result 1)")) << out;
    EXPECT_TRUE(fs::file_size(png) > 0);
    EXPECT_EQ(2, storedOrientation());

    // Cancel keeps it; a value the item does not offer is an error.
    ASSERT_EQ(0, run("Office --set Orientation=Portrait --cancel --save", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("cancelled (result 0)")) << out;
    EXPECT_EQ(2, storedOrientation());
    EXPECT_EQ(1, run("Office --set Orientation=Sideways", &out));
    EXPECT_NE(std::string::npos, out.find("no option \"Sideways\"")) << out;
    EXPECT_EQ(1, run("Nobody", &out));
    EXPECT_EQ(2, run("", &out));
}

}  // namespace
