// Test helpers for the stand-in root.
#pragma once
#include <string>

namespace tesnav::testing {

// Points TESNAV_ROOT at a new empty folder for the current test and returns it.
std::string freshRoot();

// A new empty temporary folder (native path), removed at process exit.
std::string tempFolder(const std::string& tag = "tmp");

// The built driver folder (build/driver).
std::string driverFolder();

// Writes bytes to a native path, creating its folders.
void writeFile(const std::string& path, const std::string& bytes);
// Reads a whole file ("" when missing).
std::string readFile(const std::string& path);

}  // namespace tesnav::testing
