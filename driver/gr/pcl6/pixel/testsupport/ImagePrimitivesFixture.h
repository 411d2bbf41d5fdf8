// Binds the image-primitives library of the driver folder for the pixel tests.
#pragma once

#include <gtest/gtest.h>

#include "ProcessImagePrimitives.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

class ImagePrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { bind(tesnav::testing::driverFolder() + "/tippcore64.dll"); }
  void TearDown() override { setProcessImagePrimitives(nullptr); }

  // Makes the library at the native path the process's image primitives.
  void bind(const std::string& nativePath) {
    std::shared_ptr<DllFile> library(DllFile::create(tesnav::windowsPath(nativePath)));
    ASSERT_TRUE(library) << "image-primitives library not built";
    auto ipp = std::make_shared<IPP_Interface>(library);
    ASSERT_TRUE(ipp->resolveFunctions());
    setProcessImagePrimitives(ipp);
  }
};
