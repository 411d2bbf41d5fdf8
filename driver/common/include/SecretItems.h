// The items that hold a secret (a password, a key): their values are entered
// masked and never shown in clear, on a screen, in a list or in a file.
#pragma once
#include <string>

bool IsSecretItem(const std::u16string& name);
// What is shown of a secret's value: a mask, nothing for an empty one.
std::u16string MaskedSecret(const std::u16string& value);
