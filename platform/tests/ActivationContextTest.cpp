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

  request.dwFlags = 0;  // a context of the defaults
  HANDLE context = CreateActCtxW(&request);
  EXPECT_NE(context, INVALID_HANDLE_VALUE);
  ReleaseActCtx(context);
}
