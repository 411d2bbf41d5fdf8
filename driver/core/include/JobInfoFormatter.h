// The job-settings collector of the print events: name/value pairs (the first
// value of a name is kept) plus member text taken from settings texts. The
// formatted text is "{ " pairs ", " member text " }" with every name and value
// JSON-escaped (control characters as \u00XX), so that no document name or
// spooler text can break the text or add settings of its own.
#pragma once

#include <map>
#include <ostream>
#include <string>

class JobInfo;
struct PublicDevmode_S;

class JobInfoFormatter {
 public:
  using Pairs = std::map<std::u16string, std::u16string>;  // by 16-bit code units

  virtual ~JobInfoFormatter() = default;
  // Adds the members of a flat JSON object text: its first character and
  // everything from its last "}" on are removed, the rest joins the member
  // text (", " between). False for an empty text or one without "}"; an
  // object without members adds nothing.
  virtual bool appendMembers(const std::string& objectText);
  virtual bool addAll(const Pairs& pairs);
  virtual bool add(const std::u16string& name, const std::u16string& value);
  // Writes the settings text (UTF-8) to the stream and clears the formatter;
  // false (the stream holding what was written so far) on a failure.
  virtual bool format(std::ostream& stream);
  virtual void clear();

  // The settings text into a string (replacing its content).
  bool format(std::string& out);

  // Completes the job information from the spooler's job (GetJobW level 2)
  // and adds "jobname", "jobid", "windowslogonusername", "hostmachinename",
  // "date" and "timeinstant". A job the spooler does not give leaves the
  // information as it was.
  static bool collect(JobInfo& info, JobInfoFormatter& formatter);
  // Adds "dmCollate": the public devmode's dmCollate as decimal text.
  static bool collectFromDevmode(const PublicDevmode_S* devmode, JobInfoFormatter& formatter);

  const Pairs& pairs() const { return pairs_; }
  const std::string& memberText() const { return members_; }

 private:
  Pairs pairs_;
  std::string members_;
};
