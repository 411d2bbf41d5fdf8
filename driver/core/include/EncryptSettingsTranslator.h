// The job-code client as the settings translator the printer driver
// information reads Device_Settings through (translate E).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Encrypt.h"
#include "SettingsTranslator.h"

class EncryptSettingsTranslator final : public SettingsTranslator {
 public:
  explicit EncryptSettingsTranslator(std::shared_ptr<Encrypt> encrypt) : encrypt_(std::move(encrypt)) {}
  std::vector<uint8_t> translateE(const std::vector<uint8_t>& bytes) override {
    return encrypt_ ? encrypt_->translateE(bytes) : std::vector<uint8_t>{};
  }

 private:
  std::shared_ptr<Encrypt> encrypt_;
};
