/*
 * Decides by name whether a setting is secret, and replaces a non-empty value by a mask of fixed
 * length, which hides how long it was.
 */
#include "SecretItems.h"

namespace {

const char16_t* const kSecretItems[] = {u"password", u"documentserver_password", u"loginpassword",
                                        u"driverencryptionkey"};
const char16_t kMask[] = u"********";

}  // namespace

bool IsSecretItem(const std::u16string& name) {
  for (const char16_t* secret : kSecretItems)
    if (name == secret) return true;
  // Catches further names such as proxy_password; driverencryptionkey is found through the table
  // alone.
  return name.find(u"password") != std::u16string::npos;
}

std::u16string MaskedSecret(const std::u16string& value) { return value.empty() ? u"" : kMask; }
