// The job's shared environment.
#include "Encrypt.h"
#include "JobCore.h"
#include "PrintModeRecords.h"
#include "TrackIDWrapper.h"

TESCoreSettingInfo::TESCoreSettingInfo(HMODULE m, CriticalSection* l, PaperDB* paper, MediaTypeDB* mediaType)
    : module(m), lock(l), paperDB(paper), mediaTypeDB(mediaType), environment(m, l) {
  setDatabases(paper, mediaType);
}

TESCoreSettingInfo::~TESCoreSettingInfo() { releaseClients(); }

// The size table is rebuilt because it was made from the previous paper database. Raising
// sizesGeneration lets a holder of the old sizes notice the change.
void TESCoreSettingInfo::setDatabases(PaperDB* paper, MediaTypeDB* mediaType) {
  paperDB = paper;
  mediaTypeDB = mediaType;
  environment.setDatabases(paper, mediaType);
  sizes = std::make_unique<PaperDBSizes>(paper);
  ++sizesGeneration;
}

// The clients stay owned here; the environment receives raw pointers only.
void TESCoreSettingInfo::setClients(std::unique_ptr<Encrypt> e, std::unique_ptr<TrackIDWrapper> t) {
  encrypt = std::move(e);
  trackId = std::move(t);
  environment.setClients(encrypt.get(), trackId.get());
}

// The environment drops its raw pointers first, so it never refers to a client already freed.
void TESCoreSettingInfo::releaseClients() {
  environment.setClients(nullptr, nullptr);
  trackId.reset();
  encrypt.reset();
}
