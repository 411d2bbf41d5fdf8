// The account check by an interactive logon (LogonUserW).
#pragma once

#include "AuthenticationCheck.h"

class LogOnAuthenticationCheck final : public AuthenticationCheckIF {
 public:
  static std::unique_ptr<LogOnAuthenticationCheck> create();
  bool check(const std::u16string& userName, const std::u16string& password, const std::u16string& domain) override;
};
