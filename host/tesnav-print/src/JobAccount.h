// A short account of a printed job, read back from its bytes: the job
// commands around the PCL XL stream, the pages and sheets, media, copies and
// the settings the job was printed with.
#pragma once

#include <json/json.h>

#include "PclxlReader.h"

#include <cstdint>
#include <string>
#include <vector>

struct JobAccount {
  bool wellFormed = false;
  std::vector<std::string> errors;
  size_t totalBytes = 0;
  size_t startCommandBytes = 0;  // job commands before the stream
  size_t endCommandBytes = 0;    // after it
  size_t sessions = 0;
  size_t pages = 0;                // printed pages (BeginPage)
  size_t pageCopies = 0;           // the pages' copy counts added up
  size_t sheets = 0;               // sheets of one copy of the job
  bool duplex = false;             // from the job commands
  std::string jobCopies;           // QTY of the job commands, empty when not given
  std::vector<std::string> media;  // "a4 portrait" per distinct page set-up
};

JobAccount readJobAccount(const std::vector<uint8_t>& bytes);
// How the account reads a job: strictly, every operator checked, those it
// counts kept.
pclxl::Options accountReading();
// The account of a job of `totalBytes` read as `stream`.
JobAccount accountOf(const pclxl::Stream& stream, size_t totalBytes);

// The lines printed for the user. `printed`: the settings the job printed
// with; beside a setting asked for whose value the model's constraints
// changed stands the value printed. `preferences`: the settings the user
// chose in the printing preferences that the job kept.
std::string describeAccount(const JobAccount& account, const std::string& documentName, size_t documentPages,
                            const Json::Value& settings, const std::string& output,
                            const Json::Value& printed = Json::Value(Json::objectValue),
                            const Json::Value& preferences = Json::Value(Json::objectValue));

// The account's line for the characters that no installed face has, so the
// job printed each as its face's empty box: `not printed (no installed face
// has them): "X" U+XXXX, ...`; empty when there are none.
std::string notPrintedLine(const std::u32string& characters);
