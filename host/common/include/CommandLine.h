// The convention every program of the system keeps on its command line:
// --help (or -h) prints the usage and ends with status 0; a usage mistake
// names the word at fault, prints the usage and ends with status 2; an
// error of the system ends with status 1 and its text.
#pragma once

#include <string>

namespace tesnav::cli {

struct Tool {
  const char* name;   // "tesnav-sheet"
  const char* usage;  // the whole usage text, lines ending in '\n'
};

// "--help" or "-h".
bool isHelp(const std::string& word);
// Any word that starts with "-" and is more than a "-" alone.
bool isOption(const std::string& word);
// The usage on standard output; 0.
int help(const Tool& tool);
// "<tool>: <what>" and the usage on standard error; 2.
int mistake(const Tool& tool, const std::string& what);
// "<tool>: unknown option <word>" (or "unexpected word"); 2.
int unknownWord(const Tool& tool, const std::string& word);
// "<tool>: <what>" on standard error; the status given (1 by default).
int failure(const Tool& tool, const std::string& what, int status = 1);
// Why a file could not be opened, as the system tells it: "error 2: The
// system cannot find the file specified." for the errno of the attempt.
std::string fileErrorText(int errnoValue);

}  // namespace tesnav::cli
