/*
 * Makes random ids of up to six base-36 digits. generate() seeds one Mersenne Twister at its first
 * call and draws from it afterwards. If that throws, the clock supplies the value directly.
 */
#include "RandomIdGenerator.h"

#include <ctime>
#include <random>

#include "MakeShared.h"
#include "StringUtil.h"

namespace {
// The largest value drawn is 36^6 - 1 = 2176782335, six digits of 35 each; 36^6 itself would need
// a seventh.
constexpr uint32_t kIdRange = 2176782336u;  // 36^6

uint32_t clockTimesTime() {
  return static_cast<uint32_t>(static_cast<uint64_t>(std::clock()) * static_cast<uint64_t>(std::time(nullptr)));
}

std::u16string nonEmptyId(uint32_t value) {
  const std::u16string id = ToBase36(value);
  return id.empty() ? std::u16string(u"0") : id;
}
}  // namespace

struct RandomIdGenerator::Engine {
  explicit Engine(uint32_t seed) : twister(seed), distribution(0, kIdRange - 1) {}
  std::mt19937 twister;
  std::uniform_int_distribution<uint32_t> distribution;
};

RandomIdGenerator::RandomIdGenerator() = default;
RandomIdGenerator::~RandomIdGenerator() = default;

std::u16string RandomIdGenerator::generate() {
  try {
    if (!engine_) engine_ = makeShared(new (std::nothrow) Engine(clockTimesTime()));
    return nonEmptyId(engine_->distribution(engine_->twister));
  } catch (...) {
    // The modulo keeps the fallback in the same range as the distribution.
    return nonEmptyId(clockTimesTime() % kIdRange);
  }
}
