// Whether a login name and password are those of the Windows user who is
// printing. Each check makes and deletes its own check object; nothing is
// cached and nothing throws.
#pragma once

#include <memory>
#include <string>

class AuthenticationCheckIF {
 public:
  virtual ~AuthenticationCheckIF() = default;
  virtual bool check(const std::u16string& userName, const std::u16string& password, const std::u16string& domain) = 0;

  // By the Windows version: 5.0 the handshake of the security support
  // provider, later versions the interactive logon; 4 and older none.
  static std::unique_ptr<AuthenticationCheckIF> create();
};

// The login name must be exactly the interactive user's name (letter case
// counts) and Windows must accept the password for it in the user's domain.
bool checkWindowsLogin(const std::u16string& userName, const std::u16string& password);
