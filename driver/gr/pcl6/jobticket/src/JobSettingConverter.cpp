/*
 * Derives the jt_ settings from a job's plain settings and from the paper, media type and track id
 * objects of the host. run passes one map through all the steps; each looks up its source keys and
 * adds its results through addSetting, which keeps values already there. A source or host object
 * that is absent makes its step leave the keys out, though the character set and the custom media
 * names have defaults. The password steps encode through the job-code client and then erase the
 * plain text.
 */
#include "JobSettingConverter.h"

#include <vector>

#include "BookletSheet.h"
#include "ChapterPageList.h"
#include "StringUtil.h"

namespace {

// Every key is added only when absent.
void addSetting(JobSettingsMap& settings, const std::u16string& key, const std::u16string& value) {
  // emplace does nothing for a key that exists, so a jt_ value that came with the job wins over
  // the derived one.
  settings.emplace(key, value);
}

// An empty value counts as missing here, unlike in findSetting.
bool hasValue(const JobSettingsMap& settings, const std::u16string& name, std::u16string& value) {
  return JobSettingConverter::findSetting(settings, name, value) && !value.empty();
}

using PaperLookup = bool (JobPaperDB::*)(int32_t[2], const WCHAR*, int32_t, uint16_t);

// One row of the table below: the lookup to call, the unit passed to it and the stems of the two
// keys it fills. Unit 0 goes with the mm keys and unit 2 with the pixel keys.
struct PaperKeys {
  PaperLookup lookup;
  int32_t unit;
  const char16_t* width;
  const char16_t* height;
};

// The six lookups in their order, with the key stems after the prefix.
const PaperKeys kPaperKeys[] = {
    {&JobPaperDB::getPaperSize, 0, u"paperwidth_mm", u"paperheight_mm"},
    {&JobPaperDB::getPaperSize, 2, u"paperwidth_pixel", u"paperheight_pixel"},
    {&JobPaperDB::getPrintableArea, 0, u"printablearea_width_mm", u"printablearea_height_mm"},
    {&JobPaperDB::getPrintableArea, 2, u"printablearea_width_pixel", u"printablearea_height_pixel"},
    {&JobPaperDB::getPrintOffset, 0, u"printoffset_width_mm", u"printoffset_height_mm"},
    {&JobPaperDB::getPrintOffset, 2, u"printoffset_width_pixel", u"printoffset_height_pixel"},
};

void writePaperKeys(JobPaperDB& paperDB, const std::u16string& paper, const std::u16string& prefix,
                    JobSettingsMap& settings) {
  for (const PaperKeys& keys : kPaperKeys) {
    int32_t values[2] = {0, 0};
    // A failed lookup leaves out both keys of its pair, and the other rows still run.
    if (!(paperDB.*keys.lookup)(values, paper.c_str(), keys.unit, 0)) continue;
    // The first value is the width and the second the height; prefix jt_print_ and stem
    // paperwidth_mm make jt_print_paperwidth_mm.
    addSetting(settings, prefix + keys.width, FormatInt(values[0]));
    addSetting(settings, prefix + keys.height, FormatInt(values[1]));
  }
}

// Null means there is no command for the name; the key is then left out, not set to empty text.
void addCommand(JobSettingsMap& settings, const std::u16string& key, const WCHAR* command) {
  if (command) addSetting(settings, key, std::u16string(command));
}

// The six white space characters of the C locale, which end a word in a stream read.
bool isSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r';
}

struct CustomMedia {
  std::u16string name;
  std::u16string charset;
};

// "name\n<charset>\n\n" per entry, read as a stream: a line, a word, two
// characters, for as long as reading does not fail.
std::vector<CustomMedia> parseCustomMedia(const std::u16string& text) {
  std::vector<CustomMedia> list;
  size_t pos = 0;
  const size_t end = text.size();
  bool failed = false;
  while (!failed && pos < end) {
    // The charset 0 stands when the text ends before a word is found.
    CustomMedia media{std::u16string(), u"0"};
    size_t lineEnd = text.find(u'\n', pos);
    if (lineEnd == std::u16string::npos) {
      media.name = text.substr(pos);
      pos = end;
    } else {
      media.name = text.substr(pos, lineEnd - pos);
      pos = lineEnd + 1;
    }
    while (pos < end && isSpace(text[pos])) ++pos;
    // Nothing but white space followed the name: the entry is still kept, with charset 0, and
    // reading stops.
    if (pos >= end) {
      failed = true;
    } else {
      size_t wordEnd = pos;
      while (wordEnd < end && !isSpace(text[wordEnd])) ++wordEnd;
      media.charset = text.substr(pos, wordEnd - pos);
      pos = wordEnd;
      // A last entry with fewer than two characters behind its charset is kept too; only the
      // reading ends.
      if (end - pos < 2) failed = true;
      // Clamped so that the position never passes the end, which the subtraction above relies on.
      pos = pos + 2 < end ? pos + 2 : end;
    }
    // An entry without a name is dropped and leaves no gap, so the entries after it move up by one
    // number.
    if (!media.name.empty()) list.push_back(media);
  }
  return list;
}

}  // namespace

std::unique_ptr<JobSettingConverter> JobSettingConverter::create(HMODULE hostModule) {
  try {
    std::unique_ptr<JobCodeClient> client = JobCodeClient::create(hostModule);
    if (!client) return nullptr;
    return createWith(std::move(client));
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<JobSettingConverter> JobSettingConverter::createWith(std::unique_ptr<JobCodeClient> client) {
  std::unique_ptr<JobSettingConverter> converter(new JobSettingConverter);
  converter->client_ = std::move(client);
  return converter;
}

bool JobSettingConverter::run(const JobExtraRecord* extra, JobSettingsMap& settings) {
  if (!extra) return false;
  try {
    // No step reads a key that another one writes or erases, so the order does not change the
    // results. It only decides what is already in the map when a step throws.
    convertPaperSizes(*extra, settings);
    convertPaperJobCommands(*extra, settings);
    convertMediaTypeJobCommands(*extra, settings);
    addTrackId(*extra, settings);
    addCharset(settings);
    convertChapterPages(settings);
    convertCustomMediaTypes(settings);
    convertJobPassword(settings);
    convertDocumentServerPassword(settings);
    convertLoginPassword(settings);
    return true;
  } catch (...) {
    return false;
  }
}

// The value is left untouched when the name is missing, and an empty value still counts as found.
bool JobSettingConverter::findSetting(const JobSettingsMap& settings, const std::u16string& name,
                                      std::u16string& value) {
  auto found = settings.find(name);
  if (found == settings.end()) return false;
  value = found->second;
  return true;
}

void JobSettingConverter::convertPaperSizes(const JobExtraRecord& extra, JobSettingsMap& settings) {
  if (!extra.paperDB) return;
  std::u16string document, print;
  const bool haveDocument = hasValue(settings, u"documentsize", document);
  if (haveDocument) writePaperKeys(*extra.paperDB, document, u"jt_document_", settings);
  // A non-reduction booklet prints on the sheet of two document pages,
  // whatever the printing size says.
  auto booklet = settings.find(u"booklet");
  if (haveDocument && booklet != settings.end() && booklet->second == u"nonreductionbooklet") {
    writePaperKeys(*extra.paperDB, NonReductionBookletSheet(document), u"jt_print_", settings);
    // Leaving here matters even though keys are never replaced: going on would fill a pair whose
    // lookup failed with numbers of the printing size.
    return;
  }
  if (!hasValue(settings, u"printsize", print)) return;
  // This value names no paper of its own but points to the document size; without one, no print
  // keys are written.
  if (print == u"sameasoriginalsize") {
    if (haveDocument) writePaperKeys(*extra.paperDB, document, u"jt_print_", settings);
  } else {
    writePaperKeys(*extra.paperDB, print, u"jt_print_", settings);
  }
}

// Goes by findSetting, so an empty paper name is looked up as well, and a null answer adds
// nothing.
void JobSettingConverter::convertPaperJobCommands(const JobExtraRecord& extra, JobSettingsMap& settings) {
  if (!extra.paperDB) return;
  std::u16string paper;
  if (findSetting(settings, u"printsize", paper))
    addCommand(settings, u"jt_paper_jobcommand", extra.paperDB->getPaperJobCommand(paper.c_str()));
  if (findSetting(settings, u"perfectbinding_printsize", paper)) {
    addCommand(settings, u"jt_prefectbind_paper_jobcommand", extra.paperDB->getPaperJobCommand(paper.c_str()));
    addCommand(settings, u"jt_prefectbind_cutpos_paper_jobcommand", extra.paperDB->getPaperJobCommand(paper.c_str()));
  }
}

void JobSettingConverter::convertMediaTypeJobCommands(const JobExtraRecord& extra, JobSettingsMap& settings) {
  if (!extra.mediaTypeDB) return;
  std::u16string media;
  if (findSetting(settings, u"standardpages_mediatype", media))
    addCommand(settings, u"jt_standardpages_mediatype_jobcommand",
               extra.mediaTypeDB->getMediaTypeJobCommand(media.c_str()));
  if (findSetting(settings, u"transparency_mediatype", media))
    addCommand(settings, u"jt_transparency_mediatype_jobcommand",
               extra.mediaTypeDB->getMediaTypeJobCommand(media.c_str()));
}

void JobSettingConverter::addTrackId(const JobExtraRecord& extra, JobSettingsMap& settings) {
  if (!extra.trackId) return;
  // Caught here so that a throw from the host's object costs the track id only; in run it would
  // skip all the steps that follow.
  try {
    const char* id = extra.trackId->getTrackID();
    // The id is added as it came, converted from UTF-8; JobInfoReader later cuts it down to
    // visible ASCII.
    if (id) addSetting(settings, u"jt_trackid", Utf8ToWide(std::string(id)));
  } catch (...) {
  }
}

// Compares the whole id, sublanguage included: 0x0804 gives 8 and 0x0404 gives 9, though both have
// the primary language 0x04. An id that is not listed gets 2, and so does the 0 that GetUILanguage
// returns after a throw.
std::u16string JobSettingConverter::charsetOf(LANGID language) {
  switch (language) {
    case 0x0411:
      return u"1";
    case 0x0415:
    case 0x040E:
    case 0x0405:
      return u"3";
    case 0x0419:
    case 0x0819:
      return u"5";
    case 0x041F:
      return u"6";
    case 0x0804:
    case 0x1004:
      return u"8";
    case 0x0C04:
    case 0x0404:
    case 0x1404:
      return u"9";
    case 0x0412:
      return u"13";
    default:
      return u"2";
  }
}

void JobSettingConverter::addCharset(JobSettingsMap& settings) {
  addSetting(settings, u"jt_charset", charsetOf(GetUILanguage()));
}

void JobSettingConverter::convertChapterPages(JobSettingsMap& settings) {
  try {
    std::u16string text;
    if (!findSetting(settings, u"chapterpages_setting", text)) return;
    // The same list the PCL XL side numbers its chapter trays by.
    std::unique_ptr<ChapterPageList> list = ParseChapterPages(text);
    if (!list) return;
    TableValue& index = *list->index();
    for (int32_t i = 1; i <= 8; ++i) {
      const std::u16string number = FormatInt(i);
      // Chapters must be numbered without a gap: with rows 1, 2 and 4 only the keys of 1 and 2 are
      // added.
      if (index.findRow(number) == 0xFFFF) return;
      addSetting(settings, u"jt_chaptertray" + number, index.getCell(u"trayname", number));
      addSetting(settings, u"jt_chaptermode" + number, index.getCell(u"chapterprintmode", number));
    }
  } catch (...) {
  }
}

void JobSettingConverter::convertCustomMediaTypes(JobSettingsMap& settings) {
  try {
    std::u16string text;
    std::vector<CustomMedia> list;
    if (findSetting(settings, u"custommediatype_info", text)) list = parseCustomMedia(text);
    if (!list.empty()) {
      // The count has no upper limit here, so a ninth entry becomes jt_custommedianame9.
      // JobInfoReader lists the names up to 8, and those beyond pass its guard alone.
      for (size_t n = 0; n < list.size(); ++n) {
        const std::u16string number = FormatInt(static_cast<int64_t>(n + 1));
        addSetting(settings, u"jt_custommedianame" + number, list[n].name);
        addSetting(settings, u"jt_custommediacharset" + number, list[n].charset);
      }
      return;
    }
    // Without a list all eight pairs are still written, empty and with charset 0. A list of two
    // entries, in contrast, writes pairs 1 and 2 and no defaults for the rest.
    for (int n = 1; n <= 8; ++n) {
      addSetting(settings, u"jt_custommedianame" + FormatInt(n), u"");
      addSetting(settings, u"jt_custommediacharset" + FormatInt(n), u"0");
    }
  } catch (...) {
  }
}

// --- passwords ---------------------------------------------------------------

bool JobSettingConverter::encodePassword(const std::u16string& generation, const std::u16string& password,
                                         const std::u16string& loginUserName, const std::u16string& key,
                                         std::u16string& result) {
  if (!client_ || generation.empty()) return false;
  // The translations work on bytes, so the password is narrowed to the ANSI code page first and
  // the result widened again at the end.
  const std::string bytes = WideToAnsi(password);
  std::vector<uint8_t> first;
  std::vector<uint8_t> output;
  // Translation A comes last in every chain because its output is readable text; the raw bytes of
  // B or C could not be kept in a setting.
  if (generation == u"2") {
    if (!client_->translateA(std::vector<uint8_t>(bytes.begin(), bytes.end()), output)) return false;
  } else if (generation == u"3") {
    if (!client_->translateB(bytes, first) || !client_->translateA(first, output)) return false;
  } else if (generation == u"4") {
    if (!client_->translateC(loginUserName, bytes, key, first) || !client_->translateA(first, output)) return false;
  } else {
    return false;
  }
  std::string text(output.begin(), output.end());
  // Cuts off the zero byte that translateA adds, so that it does not end up in the setting.
  result = AnsiToWide(text.substr(0, text.find('\0')));
  return true;
}

// The generation becomes the last digit of the key: a job password under generation 3 is stored as
// jt_jobpassword3. An unknown generation or a failed encoding adds no key.
void JobSettingConverter::convertPassword(JobSettingsMap& settings, const std::u16string& source,
                                          const std::u16string& resultKey) {
  try {
    std::u16string generation, password;
    if (findSetting(settings, u"jobpasswordgeneration", generation) && findSetting(settings, source, password)) {
      std::u16string login, key, result;
      if (generation == u"4") {
        // An empty password gives an empty result without any encoding, even when the login name
        // or the key is missing.
        if (password.empty()) {
          addSetting(settings, resultKey + generation, u"");
        } else if (findSetting(settings, u"loginusername", login) &&
                   findSetting(settings, u"driverencryptionkey", key) &&
                   encodePassword(generation, password, login, key, result)) {
          addSetting(settings, resultKey + generation, result);
        }
      } else if (generation == u"3" || generation == u"2") {
        if (password.empty()) {
          addSetting(settings, resultKey + generation, u"");
        } else if (encodePassword(generation, password, u"", u"", result)) {
          addSetting(settings, resultKey + generation, result);
        }
      }
    }
  } catch (...) {
  }
  // Stands outside the try block so that the plain password leaves the map on every path, also
  // after a throw or when no generation is set.
  settings.erase(source);
}

void JobSettingConverter::convertJobPassword(JobSettingsMap& settings) {
  convertPassword(settings, u"password", u"jt_jobpassword");
}

void JobSettingConverter::convertDocumentServerPassword(JobSettingsMap& settings) {
  convertPassword(settings, u"documentserver_password", u"jt_documentserver_password");
}

// Does not look at jobpasswordgeneration: encryption on means generation 4 and off means 3, and
// any other value adds nothing. Unlike in convertPassword, an empty password is encoded like any
// other.
void JobSettingConverter::convertLoginPassword(JobSettingsMap& settings) {
  try {
    std::u16string authentication, encryption, password;
    if (findSetting(settings, u"userauthentication", authentication) &&
        findSetting(settings, u"withencryption", encryption) && findSetting(settings, u"loginpassword", password) &&
        authentication == u"on") {
      std::u16string login, key, result;
      if (encryption == u"on") {
        if (findSetting(settings, u"loginusername", login) && findSetting(settings, u"driverencryptionkey", key) &&
            encodePassword(u"4", password, login, key, result))
          addSetting(settings, u"jt_loginpassword4", result);
      } else if (encryption == u"off") {
        if (encodePassword(u"3", password, u"", u"", result)) addSetting(settings, u"jt_loginpassword3", result);
      }
    }
  } catch (...) {
  }
  // Done even when user authentication is off, so that no script gets the plain login password.
  settings.erase(u"loginpassword");
}

// --- neighbours ----------------------------------------------------------------

namespace {

// Called once for each installed language; the parameter carries the address of the counter, and
// TRUE keeps the enumeration going.
BOOL countLanguage(LPWSTR, LONG_PTR param) {
  ++*reinterpret_cast<int32_t*>(param);
  return TRUE;
}

}  // namespace

LANGID GetUILanguage() {
  try {
    int32_t count = 0;
    // The calls are made before this returns, so the local counter is complete on the next line.
    // If the enumeration fails at once it stays 0 and the user default language is taken.
    EnumUILanguagesW(countLanguage, 0, reinterpret_cast<LONG_PTR>(&count));
    return count < 2 ? GetUserDefaultLangID() : GetUserDefaultUILanguage();
  } catch (...) {
    return 0;
  }
}
