// Random identifiers: base-36 texts of one to six characters.
#pragma once

#include <memory>
#include <string>

class RandomIdGenerator {
 public:
  RandomIdGenerator();
  ~RandomIdGenerator();
  // A new identifier: ToBase36 of a number drawn uniformly from 0 to 36^6 - 1
  // by a Mersenne twister seeded on the first call (clock x time). Never
  // empty: a drawn 0 gives "0".
  std::u16string generate();

 private:
  struct Engine;
  std::shared_ptr<Engine> engine_;
};
