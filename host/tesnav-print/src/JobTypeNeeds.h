// What a job of a special job type needs from the job codes before it can
// start, as the job's commands need it: a user ID for every type but the
// normal one, which the job is filed under, and a password for a locked
// or stored job, which is never printed unprotected.
#pragma once

#include <json/json.h>

#include <string>

// The first job-code setting ("userid", "password") that the job type of
// `codes` (the printer interface's job-code names: "jobtype" and "given")
// needs and `codes` does not give; empty when it gives all, or the job
// type needs none.
std::string JobTypeLack(const Json::Value& codes);
