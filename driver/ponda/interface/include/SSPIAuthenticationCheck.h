// The account check by an NTLM handshake through secur32.dll in which this
// process plays both the client, logging on with the account, and the
// server. The check holds only when every leg succeeded, the server's last
// leg completed the logon, and the account the server logged on is the one
// asked for and not Guest (an enabled Guest account takes unknown accounts).
// Handles are freed only when they were acquired.
#pragma once

#include <memory>

#include "AuthenticationCheck.h"
#include "DllFile.h"
#include "sspi.h"

// The entry points the check calls; QueryContextAttributesW and
// FreeCredentialsHandle may be missing (without the first no check holds).
struct SspiFunctions {
  decltype(&QuerySecurityPackageInfoW) querySecurityPackageInfo = nullptr;
  decltype(&FreeContextBuffer) freeContextBuffer = nullptr;
  decltype(&AcquireCredentialsHandleW) acquireCredentialsHandle = nullptr;
  decltype(&InitializeSecurityContextW) initializeSecurityContext = nullptr;
  decltype(&AcceptSecurityContext) acceptSecurityContext = nullptr;
  decltype(&DeleteSecurityContext) deleteSecurityContext = nullptr;
  decltype(&FreeCredentialsHandle) freeCredentialsHandle = nullptr;
  decltype(&QueryContextAttributesW) queryContextAttributes = nullptr;

  bool required() const {
    return querySecurityPackageInfo && freeContextBuffer && acquireCredentialsHandle && initializeSecurityContext &&
           acceptSecurityContext && deleteSecurityContext;
  }
};

class SSPIAuthenticationCheck final : public AuthenticationCheckIF {
 public:
  // Loads "secur32.dll" and binds; null when it or a required function is
  // missing or the NTLM package cannot be described.
  static std::unique_ptr<SSPIAuthenticationCheck> create();
  // Binds to the given functions (the library stays with the caller).
  static std::unique_ptr<SSPIAuthenticationCheck> create(const SspiFunctions& functions);
  ~SSPIAuthenticationCheck() override;

  bool check(const std::u16string& userName, const std::u16string& password, const std::u16string& domain) override;

 private:
  SSPIAuthenticationCheck() = default;
  bool bind(const SspiFunctions& functions);
  bool handshake(const std::u16string& userName, const std::u16string& password, const std::u16string& domain);
  bool loggedOnAs(const std::u16string& userName);

  std::unique_ptr<DllFile> library_;
  SspiFunctions sspi_;
  ULONG maxToken_ = 0;
  CredHandle clientCredentials_{};
  CtxtHandle clientContext_{};
  CredHandle serverCredentials_{};
  CtxtHandle serverContext_{};
  bool clientCredentialsAcquired_ = false;
  bool clientContextMade_ = false;
  bool serverCredentialsAcquired_ = false;
  bool serverContextMade_ = false;
};
