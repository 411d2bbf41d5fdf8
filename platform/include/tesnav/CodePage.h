// Settings of the code-page stand-in that Windows takes from the system.
#pragma once
#include <cstdint>
#include <vector>

namespace tesnav {

// The code page of CP_THREAD_ACP for the calling thread (1252, 932, ...).
// Returns false (and changes nothing) for a code page the stand-in lacks.
__attribute__((visibility("default"))) bool setThreadCodePage(uint32_t codePage);
__attribute__((visibility("default"))) uint32_t threadCodePage();

// The process ANSI code page (CP_ACP, GetACP); threads that have not set their
// own code page follow it.
__attribute__((visibility("default"))) bool setAnsiCodePage(uint32_t codePage);

// The installed user-interface languages that EnumUILanguagesW reports, the
// first of them the user's own (GetUserDefaultUILanguage). Empty, the
// default: the user locale's language, and US English beside another one.
__attribute__((visibility("default"))) void setUiLanguages(const std::vector<uint16_t>& languages);

// The user locale (GetUserDefaultLCID and every call of the user default) for
// the whole process, over TESNAV_LCID and the POSIX locale; 0 gives them back.
// Unlike a change of the environment it is safe while other threads run.
// Answers the locale set before.
__attribute__((visibility("default"))) uint32_t setUserLocale(uint32_t lcid);

}  // namespace tesnav
