#include "CommandLine.h"

#include <cstdio>

namespace tesnav::cli {

bool isHelp(const std::string& word) { return word == "--help" || word == "-h"; }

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

}  // namespace tesnav::cli
