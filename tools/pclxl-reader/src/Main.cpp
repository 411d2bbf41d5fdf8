// pclxl-reader FILE: lists the job commands of a PCL XL job, its operators
// and what a device would refuse in it. Exit status 0 when the stream is
// accepted, 1 when not or when the file cannot be read, 2 for a usage mistake.
// --fragment reads a bare run of operators; --strict counts warnings as
// errors.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "CommandLine.h"
#include "FontCharacters.h"
#include "PclxlReader.h"

namespace {

const tesnav::cli::Tool kTool{"pclxl-reader",
                              "usage: pclxl-reader [--fragment] [--strict] FILE\n"
                              "  lists the job commands, the stream header, every operator with its attributes\n"
                              "  (enumerations by name, short texts and font names as text too, a text run's\n"
                              "  characters where this machine has the face its font was made from) and what\n"
                              "  a printer would refuse in the stream\n"
                              "  --fragment  FILE holds a bare run of operators, not a whole job\n"
                              "  --strict    warnings count as errors\n"
                              "exit status: 0 the stream is accepted, 1 it is not or FILE cannot be read,\n"
                              "             2 a mistake in the command line\n"};

// Serves the commands before the stream and those after it. Empty commands print nothing, not even
// the title. The count is of raw bytes, so it can differ from the length of the lines shown, where
// commandLines spells control bytes out.
void printCommands(const char* title, const std::string& commands) {
  if (commands.empty()) {
    return;
  }
  std::cout << title << " (" << commands.size() << " bytes):\n";
  for (const std::string& line : pclxl::commandLines(commands)) {
    std::cout << "  " << line << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool fragment = false;
  bool strict = false;
  const char* path = nullptr;
  // Words are judged from left to right and the first help, unknown option or second file name
  // ends the run, so what follows it is not looked at. The flags may stand before or after the
  // file name.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (tesnav::cli::isHelp(arg)) {
      return tesnav::cli::help(kTool);
    } else if (arg == "--fragment") {
      fragment = true;
    } else if (arg == "--strict") {
      strict = true;
    } else if (tesnav::cli::isOption(arg) || path != nullptr) {
      return tesnav::cli::unknownWord(kTool, arg);
    } else {
      path = argv[i];
    }
  }
  if (path == nullptr) {
    return tesnav::cli::mistake(kTool, "no file named");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return tesnav::cli::failure(kTool, std::string("cannot read ") + path + ": " + tesnav::cli::fileErrorText(errno));
  }
  // The extra parentheses round the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pclxl::Options options;
  options.wholeJob = !fragment;
  options.strict = strict;
  pclxl::Stream stream = pclxl::read(bytes, options);
  printCommands("job commands", stream.jobCommands);
  if (!stream.header.empty()) {
    std::cout << "header: " << stream.header;
  }
  pclxl::FontCharacters characters;
  // The font name outlives its operator because a later Text or TextPath is decoded with it. It is
  // empty until a SetFont with a FontName comes, and a SetFont without one leaves the earlier name
  // in place.
  std::string font;
  for (const pclxl::Operator& op : stream.operators) {
    // The offset goes through printf and the rest through cout. They come out in order because the
    // two are synchronised by default; turning that off would need one of them to go.
    std::printf("%08zx  ", op.offset);
    std::cout << pclxl::describe(op);
    if (op.name == "SetFont" && op.attr("FontName")) {
      font = op.attr("FontName")->value.text();
    } else if ((op.name == "Text" || op.name == "TextPath") && op.attr("TextData")) {
      const std::string text = characters.text(font, op.attr("TextData")->value.numbers);
      if (!text.empty()) {
        std::cout << " characters \"" << text << '"';
      }
    }
    std::cout << "\n";
  }
  printCommands("trailing job commands", stream.trailer);
  for (const std::string& w : stream.warnings) {
    std::cout << w << "\n";
  }
  for (const std::string& e : stream.errors) {
    std::cout << "error: " << e << "\n";
  }
  // The whole listing is printed before the verdict, so a refused stream still shows its
  // operators.
  return stream.ok() ? 0 : 1;
}
