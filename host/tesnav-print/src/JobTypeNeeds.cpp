/*
 * Looks the job type up in a fixed table and returns the first setting listed there that is absent
 * from the `given` names.
 */
#include "JobTypeNeeds.h"

#include <vector>

namespace {

struct Needs {
  const char* jobType;
  std::vector<const char*> settings;
};

// The order within a row decides which lack is reported: a "lockedprint" with neither setting
// given yields "userid".
const Needs kNeeds[] = {
    {"sampleprint", {"userid"}},    {"lockedprint", {"userid", "password"}}, {"holdprint", {"userid"}},
    {"storedprint", {"userid", "password"}}, {"documentserver", {"userid"}},          {"documentserverrgb", {"userid"}},
};

}  // namespace

std::string JobTypeLack(const Json::Value& codes) {
  const std::string jobType = codes.get("jobtype", "").asString();
  for (const Needs& needs : kNeeds) {
    if (jobType != needs.jobType) continue;
    for (const char* setting : needs.settings) {
      bool given = false;
      for (const Json::Value& name : codes["given"]) given = given || name.asString() == setting;
      if (!given) return setting;
    }
  }
  return std::string();
}
