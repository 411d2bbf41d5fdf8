// The account of a printed job.
#include "JobAccount.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tesnav/Paths.h"

namespace {

// PCL XL media size codes.
std::string mediaName(const pclxl::Operator& page) {
  static const struct {
    int code;
    const char* name;
  } kSizes[] = {{0, "letter"}, {1, "legal"}, {2, "a4"},        {3, "executive"}, {4, "ledger"},
                {5, "a3"},     {6, "com10"}, {7, "monarch"},   {8, "c5"},        {9, "dl"},
                {10, "b4"},    {11, "b5"},   {14, "postcard"}, {16, "a5"},       {17, "a6"}};
  // A page that names no standard size is "custom" when it carries CustomMediaSize, and "?" when
  // it has neither.
  if (!page.has("MediaSize")) return page.has("CustomMediaSize") ? "custom" : "?";
  int code = int(page.num("MediaSize"));
  for (const auto& s : kSizes)
    if (s.code == code) return s.name;
  // A code outside the table is still reported, by number: 12 gives "size 12".
  return "size " + std::to_string(code);
}

// The value of "@PJL SET NAME=value" in the job commands; empty when absent.
std::string pjlValue(const std::string& commands, const std::string& name) {
  // The "=" belongs to the key, so a longer name that merely starts with this one does not match.
  // The first match counts.
  const std::string key = "@PJL SET " + name + "=";
  size_t at = commands.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  // The value ends at the line's CR or LF, or at the end of the commands: "@PJL SET QTY=3"
  // followed by CR LF gives "3".
  size_t end = commands.find_first_of("\r\n", at);
  return commands.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// How the sheets are printed: a duplex job of an odd page count leaves its
// last sheet printed on one side, and one page is one side alone.
std::string sidesOf(const JobAccount& a) {
  if (!a.duplex || a.pages < 2) return " (one side)";
  return a.pages % 2 ? " (both sides, the last one side)" : " (both sides)";
}

}  // namespace

pclxl::Options accountReading() {
  // Every operator is checked; the account needs only these.
  pclxl::Options options;
  // These are the names accountOf counts or walks through; an operator it comes to need must be
  // added here as well.
  options.kept = {"BeginSession", "BeginPage", "EndPage"};
  return options;
}

JobAccount readJobAccount(const std::vector<uint8_t>& bytes) {
  return accountOf(pclxl::read(bytes, accountReading()), bytes.size());
}

JobAccount accountOf(const pclxl::Stream& s, size_t totalBytes) {
  JobAccount a;
  a.totalBytes = totalBytes;
  a.wellFormed = s.ok();
  a.errors = s.errors;
  a.startCommandBytes = s.jobCommands.size();
  a.endCommandBytes = s.trailer.size();
  a.sessions = s.count("BeginSession");
  a.pages = s.count("BeginPage");
  // An EndPage without PageCopies counts as one copy: pages with 2, none and 1 add up to 4.
  for (const pclxl::Operator* end : s.all("EndPage"))
    a.pageCopies += end->has("PageCopies") ? size_t(end->num("PageCopies")) : 1;
  // Only the exact value "ON" means duplex; a missing command yields an empty string and so
  // one-sided printing.
  a.duplex = pjlValue(s.jobCommands, "DUPLEX") == "ON";
  a.jobCopies = pjlValue(s.jobCommands, "QTY");
  // Rounded up, since an odd last page takes a sheet of its own: 5 duplex pages need 3 sheets. The
  // job's QTY is not multiplied in.
  a.sheets = a.duplex ? (a.pages + 1) / 2 : a.pages;
  // The set only filters repeats; the vector keeps the set-ups in the order they first appear in
  // the job.
  std::set<std::string> seen;
  for (const pclxl::Operator* page : s.all("BeginPage")) {
    int orientation = int(page->num("Orientation"));
    // The low bit of Orientation decides: 1 and 3 are landscape, 0 and 2 portrait.
    std::string m = mediaName(*page) + ((orientation & 1) ? " landscape" : " portrait");
    if (seen.insert(m).second) a.media.push_back(m);
  }
  return a;
}

std::string describeAccount(const JobAccount& a, const std::string& documentName, size_t documentPages,
                            const Json::Value& settings, const std::string& output, const Json::Value& printed,
                            const Json::Value& preferences) {
  std::string out;
  auto line = [&](const std::string& text) { out += "  " + text + "\n"; };
  out += "Printed \"" + documentName + "\" to " + output + "\n";
  line("pages:    " + std::to_string(documentPages) + " in the document, " + std::to_string(a.pages) + " printed (" +
       std::to_string(a.pageCopies) + " counting the page copies)");
  line("sheets:   " + std::to_string(a.sheets) + sidesOf(a) +
       (a.jobCopies.empty() ? "" : ", job copies " + a.jobCopies));
  std::string media;
  for (const auto& m : a.media) media += (media.empty() ? "" : ", ") + m;
  line("media:    " + (media.empty() ? std::string("none") : media));
  std::string used;
  for (const auto& name : settings.getMemberNames()) {
    used += (used.empty() ? "" : ", ") + name + "=" + settings[name].asString();
    // A setting that is missing from printed, or is not a string there, gives an empty value, and
    // no difference is reported for it.
    const std::string took = printed.isObject() && printed[name].isString() ? printed[name].asString() : "";
    // Asked "A3" but printed "A4" reads "name=A3 (printed A4)".
    if (!took.empty() && took != settings[name].asString()) used += " (printed " + took + ")";
  }
  // The preferences get the same comparison but a string of their own, so the user can tell them
  // from the settings asked for with the job.
  std::string chosen;
  for (const auto& name : preferences.getMemberNames()) {
    chosen += (chosen.empty() ? "" : ", ") + name + "=" + preferences[name].asString();
    const std::string took = printed.isObject() && printed[name].isString() ? printed[name].asString() : "";
    if (!took.empty() && took != preferences[name].asString()) chosen += " (printed " + took + ")";
  }
  // With nothing asked, the text depends on the preferences: the printer's defaults apply only
  // when those are empty too, otherwise it says "(none asked)" and the next line lists them.
  line("settings: " +
       (used.empty() ? std::string(chosen.empty() ? "(the printer's defaults)" : "(none asked)") : used));
  if (!chosen.empty()) line("          from the printing preferences: " + chosen);
  line("bytes:    " + std::to_string(a.totalBytes) + " (job commands " + std::to_string(a.startCommandBytes) +
       " before and " + std::to_string(a.endCommandBytes) + " after the PCL XL stream, " + std::to_string(a.sessions) +
       " session)");
  if (!a.wellFormed) {
    line("the stream is not well formed:");
    // At most five errors are listed, which keeps the account short for a badly damaged stream.
    for (size_t i = 0; i < std::min<size_t>(a.errors.size(), 5); ++i) line("  " + a.errors[i]);
  }
  return out;
}

std::string notPrintedLine(const std::u32string& characters) {
  std::string line;
  for (char32_t c : characters) {
    std::u16string units;
    // Characters above U+FFFF need a surrogate pair in UTF-16. For U+1F600, 0xF600 >> 10 is 0x3D,
    // giving 0xD83D, and the low ten bits 0x200 give 0xDE00. Those bits can be taken from c
    // itself, because subtracting 0x10000 does not change them.
    if (c >= 0x10000)
      units = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
    else
      units = {static_cast<char16_t>(c)};
    // Room enough for any 32-bit value: "U+", eight hex digits and the terminator take 11 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    line += (line.empty() ? "" : ", ") + ("\"" + tesnav::utf8FromUtf16(units) + "\" ") + code;
  }
  return line.empty() ? line : "not printed (no installed face has them): " + line;
}
