// A test environment that binds the image-primitives library of the driver
// folder for the whole test binary, as the graphics module does: the
// writer's and the job core's colour and image conversions go through it.
#include <gtest/gtest.h>

#include "ProcessImagePrimitives.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

class ImagePrimitivesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tippcore64.dll");
    std::shared_ptr<DllFile> library(DllFile::create(path));
    auto ipp = std::make_shared<IPP_Interface>(library);
    if (library && ipp->resolveFunctions()) setProcessImagePrimitives(ipp);
  }
  void TearDown() override { setProcessImagePrimitives(nullptr); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ImagePrimitivesEnvironment);

}  // namespace
