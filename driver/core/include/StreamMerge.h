// Settings streams a session writes back to a store that another session
// may have written since it loaded from it (two printing-preferences sheets
// of one printer open at once).
#pragma once
#include <cstdint>
#include <vector>

// The packed stream `written`, which a session collected after it loaded
// `loaded` from the store, merged over `current` (what the store holds
// now): a member the session left as it loaded it keeps the store's value,
// every member it changed takes its own. `written` as it is when there is
// nothing to merge (nothing loaded, the store unchanged since) or a stream
// does not read.
std::vector<uint8_t> MergeStreamChanges(const std::vector<uint8_t>& loaded, const std::vector<uint8_t>& written,
                                        const std::vector<uint8_t>& current);
