/*
 * Checks the visual-theme helpers and the activation contexts. The theme tests first reset the
 * shared state in tesnav::theme, since calls and settings left by another test could change the
 * results, then build a small window tree and compare the recorded calls. The context test works
 * on module files in the driver folder instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VisualTheme.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "tesnav/Theme.h"
#include "tesnav/testing/TempRoot.h"

namespace {

struct Windows {
  HWND frame, tab, page;
  // The common controls are set up first, because the tab control's window class must be
  // registered before one is created.
  Windows() {
    InitCommonControls();
    frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    tab = CreateWindowExW(0, WC_TABCONTROLW, u"", 0x50010000u, 0, 0, 300, 200, frame, nullptr, nullptr, nullptr);
    page = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 4, 24, 292, 172, frame, nullptr, nullptr, nullptr);
  }
  // Destroying the frame takes its child windows tab and page with it.
  ~Windows() { DestroyWindow(frame); }
};

TEST(VisualTheme, ThemedCallsAreMadeAndRecorded) {
  tesnav::theme::reset();
  Windows w;
  EXPECT_EQ(6u, GetComctl32MajorVersion());
  HBRUSH brush = CreateTabBackgroundBrush(w.tab, w.page);
  EXPECT_NE(nullptr, brush);
  DeleteObject(brush);
  EXPECT_TRUE(EnableDialogTheme(w.page));
  EXPECT_TRUE(SetExplorerTheme(w.page));
  EXPECT_EQ((std::vector<std::string>{"texture:6", "theme:explorer"}), tesnav::theme::calls());
  EXPECT_TRUE(ReleaseActivationContext(INVALID_HANDLE_VALUE));
}

TEST(VisualTheme, OldCommonControlsOrThemesOffGiveNothing) {
  tesnav::theme::reset();
  Windows w;
  tesnav::theme::setThemeActive(false);
  EXPECT_EQ(nullptr, CreateTabBackgroundBrush(w.tab, w.page));
  tesnav::theme::setThemeActive(true);
  // Themes are on again, so version 5 alone causes the refusals below; the empty record shows that
  // no recorded theme call was reached.
  tesnav::theme::setComctlVersion(5);
  EXPECT_EQ(nullptr, CreateTabBackgroundBrush(w.tab, w.page));
  EXPECT_FALSE(EnableDialogTheme(w.page));
  EXPECT_FALSE(SetExplorerTheme(w.page));
  EXPECT_TRUE(tesnav::theme::calls().empty());
}

}  // namespace

namespace {

// The user-interface library's own manifest (resource 2) gives its context;
// a module without it, or a file that is not there, gives none.
TEST(ActivationContext, OnlyAModuleWithItsManifestGivesAContext) {
  const std::string folder = tesnav::testing::driverFolder();
  HANDLE context = CreateActivationContext(tesnav::windowsPath(folder + "/tesnavug.dll"));
  EXPECT_NE(context, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReleaseActivationContext(context));
  // Failure is INVALID_HANDLE_VALUE, not null, and releasing that value succeeds, so a caller can
  // release without checking.
  EXPECT_EQ(CreateActivationContext(tesnav::windowsPath(folder + "/tesres.dll")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateActivationContext(tesnav::windowsPath(folder + "/missing.dll")), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReleaseActivationContext(INVALID_HANDLE_VALUE));
}

}  // namespace
