// A screen definition of 300 modules read and built (parse, walk into the
// builder, bind the parameters, create and link every component) beside a
// plain JSON parse of the same text. "ratio" is the build's time over the
// parse's, measured in the same run; the goal is at most 3.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <string>

#include "ComponentAgent.h"
#include "LayoutRepository.h"

namespace {

// Compares building a screen from its JSON definition with merely parsing that JSON.
// definitionText() generates the text, sample() keeps one copy of 300 modules, and both parse()
// and readAndBuild() start from that copy. The component types are registered with a stub agent,
// so the build time covers reading, binding, creating and linking but no real controls. Two
// benchmarks report each side alone, and the last times both in turn and reports their ratio.
std::string definitionText(int modules) {
  std::string text = R"({"type": "Screen::PropertyPage", "name": "page", "params": {"width": 300, "height": 280},
  "modules": [)";
  for (int i = 0; i < modules; ++i) {
    const std::string n = std::to_string(i);
    // The comma goes before every module but the first, which keeps the array valid JSON. Each
    // module's action names the next module, and the modulo closes the ring: with 300 modules,
    // feature_299 refers to feature_0.
    text += std::string(i ? "," : "") + R"(
    {"type": "Gui::RadioButtons::Feature", "name": "feature_)" +
            n + R"(",
     "params": {"x": 10, "y": )" +
            std::to_string(10 + i * 20) + R"(, "width": 180, "height": 40,
                "label": {"text": "Feature )" +
            n + R"(", "mode": 2},
                "members": {"on": {"x": 10, "y": 10}, "off": {"x": 90, "y": 10}},
                "actions": ["call::application.setValue", "feature_)" +
            n + R"(", "on", "module::feature_)" + std::to_string((i + 1) % modules) + R"("]}})";
  }
  return text + "]}";
}

// Stands in for a real component: a shared integer as the object, and nothing to do when linked.
struct Agent : ComponentAgent {
  std::shared_ptr<int> component = std::make_shared<int>(0);
  AnyRef getComponent() override { return component; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override {}
};

std::shared_ptr<ComponentAgent> createAgent(const std::u16string&, const std::shared_ptr<DI::Set::Hash>&) {
  return std::make_shared<Agent>();
}

const std::string& sample() {
  // Generated at the first call; later calls return the same string, so generating it is not
  // repeated per iteration.
  static const std::string text = definitionText(300);
  return text;
}

void parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value document;
  std::string errors;
  reader->parse(text.data(), text.data() + text.size(), &document, &errors);
  benchmark::DoNotOptimize(document);
}

void readAndBuild(const std::string& text) {
  // A new repository in each call, so no definition read earlier can be reused and every iteration
  // pays for the whole path. Both types used in the text are registered before it is read.
  LayoutRepository repository(nullptr, u"gui/layout");
  repository.registerType(u"Screen::PropertyPage", &createAgent);
  repository.registerType(u"Gui::RadioButtons::Feature", &createAgent);
  auto definition = repository.getDefinition(u"page", text);
  // A reference into what definition provides, so definition has to stay in scope until finish().
  auto& builder = *definition->builder();
  for (const char16_t* name : {u"screen", u"context", u"application"})
    builder.setParameter(makeParameter(name, u"Application", std::make_shared<int>(1)));
  // The three parameters are set before this call because the build binds them.
  builder.build();
  benchmark::DoNotOptimize(builder.getObject(u"page"));
  builder.finish();
}

void BM_PlainJsonParse(benchmark::State& state) {
  for (auto _ : state) parse(sample());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample().size()));
}
BENCHMARK(BM_PlainJsonParse);

void BM_ReadAndBuildDefinition(benchmark::State& state) {
  for (auto _ : state) readAndBuild(sample());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample().size()));
}
BENCHMARK(BM_ReadAndBuildDefinition);

// Both in the same loop, so that the ratio compares like with like.
void BM_BuildOverParse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  // The braces matter: a duration without an initializer would start with an indeterminate value.
  Clock::duration parsing{}, building{};
  for (auto _ : state) {
    const auto start = Clock::now();
    parse(sample());
    const auto middle = Clock::now();
    readAndBuild(sample());
    // The one reading in middle ends the parse and starts the build, so no time falls between
    // them. The build's end is read before either sum is updated.
    building += Clock::now() - middle;
    parsing += middle - start;
  }
  // If the parse total is zero ticks, 1 is used to avoid dividing by zero.
  state.counters["ratio"] = double(building.count()) / double(parsing.count() ? parsing.count() : 1);
}
BENCHMARK(BM_BuildOverParse);

}  // namespace

BENCHMARK_MAIN();
