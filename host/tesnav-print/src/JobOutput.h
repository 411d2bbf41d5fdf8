// The finished job's bytes copied from its spool file to the output file
// the command line names, inside the kernel where the file systems allow.
#pragma once

#include <string>

// False with the reason (the system's text, or empty) when the output
// cannot be written whole.
bool copyJobOutput(const std::string& spoolFile, const std::string& output, std::string& reason);
