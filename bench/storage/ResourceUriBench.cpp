// Per call: one resource URI parsed (each form tried in turn until one
// matches), and the same with a pattern compiled at the call for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ResourceUri.h"
#include "StringUtil.h"

namespace {

const std::u16string kTexts[] = {u"temp:a.b", u"local:ui/settings/doc?path=x.y", u"layout:main/mod?path=p.q",
                                 u"plain text"};

void ParseResourceUri(benchmark::State& state) {
  const std::u16string& text = kTexts[state.range(0)];
  std::vector<std::u16string> parts;
  std::u16string path;
  for (auto _ : state) benchmark::DoNotOptimize(ResourceUriResolver::parse(text, parts, path));
}
BENCHMARK(ParseResourceUri)->DenseRange(0, 3);

void MatchWithPatternCompiledPerCall(benchmark::State& state) {
  WideStringList groups;
  for (auto _ : state)
    benchmark::DoNotOptimize(RegexMatchGroups(kTexts[1], u"^local:(?:(.+)/)?([^/^?]+)(?:[?]path=(.+))?$", groups));
}
BENCHMARK(MatchWithPatternCompiledPerCall);

}  // namespace
