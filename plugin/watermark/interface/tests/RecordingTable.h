// A drawing table that records what a plug-in draws and answers its
// settings from a map (per page; page 0 is the job's value).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TdApi.h"

struct DrawCall {
  std::string what;
  std::vector<double> numbers;
  std::u16string text;
  void* object = nullptr;
};

struct DrawRecorder {
  std::vector<DrawCall> calls;
  std::map<std::u16string, std::u16string> settings;
  int32_t textResult = 1;
  bool fontFails = false;
  int live = 0;  // objects made and not yet deleted
  int next = 1;
  float resolution = 600;

  TdApi table() const;
  std::vector<const DrawCall*> named(const std::string& what) const {
    std::vector<const DrawCall*> out;
    for (const DrawCall& c : calls)
      if (c.what == what) out.push_back(&c);
    return out;
  }
};

// The recorder the table's functions write to.
extern DrawRecorder* g_draw;
