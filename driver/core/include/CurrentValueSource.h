// The part of the capabilities database client that the paper database needs
// for custom paper sizes: the current value text of an item, released by the
// same source. The capabilities database client answers these two calls; a
// metadata interface hands its client over through a small adapter.
#pragma once

class CurrentValueSource {
 public:
  virtual ~CurrentValueSource() = default;
  // The item's current value as a text the caller gives back to releaseStream; null when none.
  virtual char16_t* getItemCurrentValue(const char16_t* name) = 0;
  virtual bool releaseStream(char16_t* text) = 0;
};
