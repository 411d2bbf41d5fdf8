// One input is the settings text the graphics module hands the job ticket
// generator with each command: it is parsed, converted over small host
// databases and a job-code client, its secrets taken out and its values
// filtered, as the command pipeline does before a script sees them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChapterPageList.h"
#include "JobInfoReader.h"
#include "JobSettingConverter.h"
#include "JobTicketHandle.h"

namespace {

class PaperDB : public JobPaperDB {
 public:
  bool getPaperSize(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return answer(values, paper, unit, 210, 297);
  }
  bool getPrintableArea(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return answer(values, paper, unit, 202, 289);
  }
  bool getPrintOffset(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t) override {
    return answer(values, paper, unit, 4, 4);
  }
  const WCHAR* getPaperJobCommand(const WCHAR* paper) override {
    return std::u16string(paper) == u"a4" ? u"A4" : nullptr;
  }

 private:
  static bool answer(int32_t values[2], const WCHAR* paper, int32_t unit, int32_t w, int32_t h) {
    const std::u16string name(paper);
    if (name != u"a4" && name != u"letter") return false;
    const int32_t scale = unit == 2 ? 24 : 1;
    values[0] = w * scale;
    values[1] = h * scale;
    return true;
  }
};

class MediaTypeDB : public JobMediaTypeDB {
 public:
  const WCHAR* getMediaTypeJobCommand(const WCHAR* mediaType) override {
    return std::u16string(mediaType) == u"plain" ? u"PLAIN" : nullptr;
  }
};

class TrackId : public TrackIDProvider {
 public:
  const char* getTrackID() override { return "TR-1"; }
};

// Reversible codings standing in for the job-code library.
class Client : public JobCodeClient {
 public:
  bool translateA(const std::vector<uint8_t>& source, std::vector<uint8_t>& output) override {
    output.clear();
    for (uint8_t b : source) output.push_back(static_cast<uint8_t>(b ^ 0x5A));
    output.push_back(0);
    return true;
  }
  bool translateB(const std::string& source, std::vector<uint8_t>& output) override {
    output.assign(source.rbegin(), source.rend());
    return true;
  }
  bool translateC(const std::u16string& user, const std::string& source, const std::u16string& key,
                  std::vector<uint8_t>& output) override {
    if (user.size() > 128 || key.size() > 128) return false;
    output.assign(source.begin(), source.end());
    for (size_t i = 0; i < output.size() && !key.empty(); ++i)
      output[i] = static_cast<uint8_t>(output[i] ^ (key[i % key.size()] & 0xFF));
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text reaches the generator NUL-terminated.
  const std::string text(reinterpret_cast<const char*>(data), size);
  JobTicketHandle handle;
  JobSettingsMap settings;
  if (!handle.parseSettings(text.c_str(), settings)) return 0;

  static PaperDB paperDB;
  static MediaTypeDB mediaDB;
  static TrackId trackId;
  const JobExtraRecord extra{&paperDB, &mediaDB, &trackId, nullptr};
  std::unique_ptr<JobSettingConverter> converter =
      JobSettingConverter::createWith(std::unique_ptr<JobCodeClient>(new Client));
  converter->run(&extra, settings);
  JobTicketHandle::takeEncryptIdentity(settings);
  JobInfoReader filters;
  filters.apply(settings);
  ScriptSettingsMap script;
  handle.toScriptSettings(settings, script);

  // The chapter page list as the chapter steps read it, from any value.
  for (const auto& entry : settings) ParseChapterPages(entry.second);
  return 0;
}
