#include <gtest/gtest.h>

#include "windows.h"

TEST(ActivationContext, NeedsTheManifestResourceItNames) {
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  request.lpResourceName = MAKEINTRESOURCEW(2);
  request.hModule = GetModuleHandleW(nullptr);  // the test program carries no manifest
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

  // By file: the module read as data must carry the manifest, and a file
  // that is not there gives no context.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.hModule = nullptr;
  WCHAR self[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  request.lpSource = self;
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  request.lpSource = u"C:\\nowhere\\missing.dll";
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  request.dwFlags = 0;  // a manifest file that is not there
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  request.lpSource = nullptr;
  request.dwFlags = 0;  // a context of the defaults
  HANDLE context = CreateActCtxW(&request);
  EXPECT_NE(context, INVALID_HANDLE_VALUE);
  ReleaseActCtx(context);
}
