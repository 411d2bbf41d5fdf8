/*
 * Cleans the values of a job's settings in place. apply sends four lists of keys each through its
 * own filter and then every value through guardValue. A filter answers true when the value must
 * change, and only then is its result stored. Since the guard comes last, a successful run leaves
 * no unit below 0x20, no DEL and no double quote in any value.
 */
#include "JobInfoReader.h"

namespace {

constexpr char16_t kTab = 0x09;
constexpr char16_t kQuote = 0x22;
constexpr char16_t kApostrophe = 0x27;

bool isVisibleAscii(char16_t unit) { return unit >= 0x21 && unit <= 0x7E; }
// Tab is let through here, so keepPrintable and clearIfControl accept it; within apply the guard
// still drops it afterwards.
bool isControl(char16_t unit) { return unit < 0x20 && unit != kTab; }

using Filter = bool (JobInfoReader::*)(const std::u16string&, std::u16string&);

// Calling through the member pointer still reaches an override in a derived class. A key the
// settings lack is skipped, never added.
void filterKeys(JobInfoReader& reader, JobSettingsMap& settings, const std::vector<std::u16string>& keys,
                Filter filter) {
  for (const std::u16string& key : keys) {
    auto found = settings.find(key);
    if (found == settings.end()) continue;
    std::u16string result;
    if ((reader.*filter)(found->second, result)) found->second = result;
  }
}

}  // namespace

// Values are replaced one by one, so after false the map may be only partly filtered.
bool JobInfoReader::apply(JobSettingsMap& settings) {
  try {
    filterKeys(*this, settings, printableKeys(), &JobInfoReader::keepPrintable);
    filterKeys(*this, settings, visibleAsciiKeys(), &JobInfoReader::keepVisibleAscii);
    filterKeys(*this, settings, controlFreeKeys(), &JobInfoReader::clearIfControl);
    filterKeys(*this, settings, visibleAsciiOnlyKeys(), &JobInfoReader::clearIfNotVisibleAscii);
    // A value of any other key (custom media names from 9 on, free-text
    // settings, host job commands) is pasted into commands all the same.
    for (auto& entry : settings) {
      std::u16string result;
      if (guardValue(entry.second, result)) entry.second = result;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The value a"b followed by a line feed becomes a'b with true. For a value that needs no change
// the result is a full copy and the answer false.
bool JobInfoReader::keepPrintable(const std::u16string& value, std::u16string& result) {
  result.clear();
  bool changed = false;
  for (char16_t unit : value) {
    if (isControl(unit)) {
      changed = true;
    } else if (unit == kQuote) {
      result.push_back(kApostrophe);
      changed = true;
    } else {
      result.push_back(unit);
    }
  }
  return changed;
}

bool JobInfoReader::keepVisibleAscii(const std::u16string& value, std::u16string& result) {
  result.clear();
  bool changed = false;
  for (char16_t unit : value) {
    // The quote lies inside the visible range, so it must be tested first or it would be kept. A
    // space lies outside: AB 12 becomes AB12.
    if (unit == kQuote) {
      result.push_back(kApostrophe);
      changed = true;
    } else if (isVisibleAscii(unit)) {
      result.push_back(unit);
    } else {
      changed = true;
    }
  }
  return changed;
}

// The result stays empty on purpose: with true the whole value is given up, not shortened to a
// different name or password.
bool JobInfoReader::clearIfControl(const std::u16string& value, std::u16string& result) {
  result.clear();
  for (char16_t unit : value)
    if (isControl(unit) || unit == kQuote) return true;
  return false;
}

// A space is enough to empty the value, so 12 34 is lost as a whole while 1234 stays. An empty
// value answers false.
bool JobInfoReader::clearIfNotVisibleAscii(const std::u16string& value, std::u16string& result) {
  result.clear();
  for (char16_t unit : value)
    if (!isVisibleAscii(unit) || unit == kQuote) return true;
  return false;
}

bool JobInfoReader::guardValue(const std::u16string& value, std::u16string& result) {
  result.clear();
  bool changed = false;
  for (char16_t unit : value) {
    // Units from 0x80 up pass, so names in non-Latin scripts survive the guard.
    if (unit < 0x20 || unit == 0x7F) {
      changed = true;
    } else if (unit == kQuote) {
      result.push_back(kApostrophe);
      changed = true;
    } else {
      result.push_back(unit);
    }
  }
  return changed;
}

std::vector<std::u16string> JobInfoReader::printableKeys() {
  return {u"jobname",
          u"portname",
          u"printericonname",
          u"hostmachinename",
          u"windowslogonusername",
          u"jt_custommedianame1",
          u"jt_custommedianame2",
          u"jt_custommedianame3",
          u"jt_custommedianame4",
          u"jt_custommedianame5",
          u"jt_custommedianame6",
          u"jt_custommedianame7",
          u"jt_custommedianame8"};
}

std::vector<std::u16string> JobInfoReader::visibleAsciiKeys() { return {u"jt_trackid"}; }

// The jt_ password keys are written by JobSettingConverter with the generation as last digit, so
// the filters have to run after the conversion to reach them.
std::vector<std::u16string> JobInfoReader::controlFreeKeys() {
  return {u"billingcode",
          u"jt_documentserver_password2",
          u"jt_documentserver_password3",
          u"jt_documentserver_password4",
          u"jt_loginpassword2",
          u"jt_loginpassword3",
          u"jt_loginpassword4",
          u"jt_jobpassword2",
          u"jt_jobpassword3",
          u"jt_jobpassword4",
          u"loginusername",
          u"documentserver_filename",
          u"filename",
          u"username"};
}

std::vector<std::u16string> JobInfoReader::visibleAsciiOnlyKeys() { return {u"userid", u"usercode"}; }
