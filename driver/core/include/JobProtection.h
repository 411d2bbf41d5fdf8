// Whether a job's settings ask for a protected job: a secured (locked) or
// document-server job, user authentication, or a password to be sent. Such a
// job must not print when the library that would protect it is missing; it
// fails with a clear message instead of going out unprotected.
#pragma once

#include <functional>
#include <string>

// By a look-up of single settings (empty text for a missing one).
bool JobNeedsProtection(const std::function<std::u16string(const std::u16string&)>& setting);
// Over the job's settings text (one flat JSON object in UTF-8); false when
// the text is not such an object.
bool JobNeedsProtection(const char* settingsText);

// The message of a protected job refused because its library is missing.
std::u16string ProtectedJobRefusal(const std::u16string& library);
