// The version record a module carries in its own file. The stand-in's version
// calls (GetFileVersionInfo* of win/resource.h) read it from the section
// TESNAV_VERSION_SECTION of an ELF file, without loading the module, for every
// path that the table of tesnav/VersionInfo.h does not name.
//
// The record is UTF-8 text, one line each, ended by a zero byte:
//
//   TVER1
//   Translation=040904b0        language and code page, four hex digits each
//   FileVersion=1.2.0.0         the strings of that translation, "name=value"
//   ProductVersion=1.2.0.0
//
// In one source file of the module:
//
//   TESNAV_VERSION_RECORD("Translation=040904b0\nFileVersion=1.2.0.0\n");
#pragma once

#define TESNAV_VERSION_SECTION ".tesnav.version"
#define TESNAV_VERSION_MAGIC "TVER1\n"

#define TESNAV_VERSION_RECORD(lines)                                                                                \
  namespace {                                                                                                       \
  __attribute__((section(TESNAV_VERSION_SECTION), used)) const char tesnav_version_[] = TESNAV_VERSION_MAGIC lines; \
  }                                                                                                                 \
  static_assert(true, "")
