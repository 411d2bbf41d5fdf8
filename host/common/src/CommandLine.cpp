/*
 * Tells a command-line user of help, mistakes and failures and returns the exit status that goes
 * with each. Help goes to standard output with 0; a mistake goes to standard error with the usage
 * and 2, and a failure there without the usage.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tesnav::cli {

bool isHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// A lone "-" is an ordinary word, while "-5" counts as an option.
bool isOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

int help(const Tool& tool) {
  std::fputs(tool.usage, stdout);
  return 0;
}

int mistake(const Tool& tool, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s", tool.name, what.c_str(), tool.usage);
  return 2;
}

int unknownWord(const Tool& tool, const std::string& word) {
  return mistake(tool, (isOption(word) ? "unknown option " : "unexpected word ") + word);
}

int failure(const Tool& tool, const std::string& what, int status) {
  std::fprintf(stderr, "%s: %s\n", tool.name, what.c_str());
  return status;
}

// Any errno value not named here gives the C library's own text, without an error number.
std::string fileErrorText(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return "error 2: The system cannot find the file specified.";
    case ENOTDIR:
      return "error 3: The system cannot find the path specified.";
    case EACCES:
    case EPERM:
    case EISDIR:
      return "error 5: Access is denied.";
    default:
      return std::strerror(errnoValue);
  }
}

}  // namespace tesnav::cli
