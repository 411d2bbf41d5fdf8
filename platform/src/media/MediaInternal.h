// What the multimedia stand-in's files share.
#pragma once

namespace tesnav::media {

// Forgets every multimedia timer (part of tesnav::media::reset).
void resetTimers();

}  // namespace tesnav::media
