// A number field: an edit box that accepts only the characters of a
// fixed-point number within its range, clamps what the user types, and shows
// values with the locale's decimal separator (125 with 2 decimals: "1.25").
#pragma once
#include <cstdint>

#include "EditBoxComponent.h"

class ValueEditBoxComponent : public EditBoxComponent {
 public:
  static std::shared_ptr<ValueEditBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                       std::weak_ptr<Coordinator> owner,
                                                       const std::shared_ptr<ControlIdPool>& pool,
                                                       MetaDataIF* textSource);
  ValueEditBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                        std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);

  void onCommandNotification(int32_t code) override;
  std::u16string getClassName() const override { return u"ValueEditBoxComponent"; }
  // 1 while the text typed last is incomplete or outside the range.
  int validate() override { return committed_ ? 0 : 1; }
  // Keeps the characters a number in the range can start with; true when
  // the text is a complete number.
  bool filterText(std::u16string& text) override;

  virtual int32_t getValue();
  virtual void setValue(int32_t value);
  // Also sets the length range from the text lengths of the limits.
  virtual void setRange(int32_t minimum, int32_t maximum, int32_t decimals);
  virtual void setSilent(bool flag) { silent_ = flag; }
  virtual int32_t clampValue(int32_t value) const;

  int32_t decimals() const { return decimals_; }
  int32_t minimum() const { return minimum_; }
  int32_t maximum() const { return maximum_; }

 private:
  void onUpdate();
  void notifyOwner();
  void commitValue(int32_t value);
  // MIN x MAX <= 0, the product formed in 64 bits.
  bool rangeHoldsZero() const { return static_cast<int64_t>(minimum_) * maximum_ <= 0; }

  int32_t decimals_ = 0;
  int32_t maximum_ = 100;
  int32_t minimum_ = 0;
  char16_t separator_;
  bool committed_ = false;
  bool silent_ = false;
};
