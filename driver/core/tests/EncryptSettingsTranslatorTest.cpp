/*
 * Checks that translateE gives back the bytes translateD coded through the same Encrypt, and that
 * it gives nothing for data that was not coded or when there is no Encrypt.
 */
#include "EncryptSettingsTranslator.h"

#include <gtest/gtest.h>

#include "FakeDriverFolder.h"

TEST(EncryptSettingsTranslator, ReadsBackWhatTranslateDStored) {
  FakeDriverFolder drv(TESNAV_HOST_MODULE, "tesnavgr.dll");
  drv.add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
  // The ini entry names the library added above, so both are in place before Encrypt::create is
  // called.
  drv.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
  std::shared_ptr<Encrypt> encrypt = Encrypt::create(drv.module());
  const std::vector<uint8_t> settings = {'{', '}', 0, 0};
  EncryptSettingsTranslator translator(encrypt);
  EXPECT_EQ(translator.translateE(encrypt->translateD(settings)), settings);
  EXPECT_TRUE(translator.translateE({1, 2, 3}).empty()) << "not coded data: nothing";
  EXPECT_TRUE(EncryptSettingsTranslator(nullptr).translateE(settings).empty());
}
