// Why the store refused an addition or a change; the dialog turns the flags
// into the wordings of its warning. Every check clears all four first.
#pragma once

class WatermarkEntryCheck {
 public:
  virtual ~WatermarkEntryCheck() = default;
  void clear() { preset = nameBlank = nameOverlap = textBlank = false; }
  bool any() const { return preset || nameBlank || nameOverlap || textBlank; }

  bool preset = false;       // the current entry is a preset
  bool nameBlank = false;    // the new name is empty
  bool nameOverlap = false;  // the new name is another entry's, or nothing would change
  bool textBlank = false;    // the text is empty
};
