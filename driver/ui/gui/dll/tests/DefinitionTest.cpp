// Screen definitions from text to built objects: value mapping, component
// order and references, function binding, caching and syntax errors.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <vector>

#include "Command.h"
#include "ComponentItem.h"
#include "DefinitionBuilder.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MessageBoxSlotSpy.h"
#include "StorageFileAccess.h"
#include "StringUtil.h"
#include "TypeRegistry.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"

namespace {

// What a test component saw: its name, its parameter set and the links.
struct Widget {
  std::u16string name;
  // The same set that the creator received, not a copy, so a test can inspect the items as the
  // builder has bound them.
  std::shared_ptr<DI::Set::Hash> params;
  int links = 0;
};

// The creator is a free function with no object to keep a count in, hence a global. SetUp zeroes
// it for each test of the fixture.
int g_created = 0;

// Hands out the same widget for as long as it lives. Two different widgets under one name
// therefore prove that the builder made a new agent.
class WidgetAgent : public ComponentAgent {
 public:
  explicit WidgetAgent(std::shared_ptr<Widget> widget) : widget_(std::move(widget)) {}
  AnyRef getComponent() override { return widget_; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override { ++widget_->links; }

 private:
  std::shared_ptr<Widget> widget_;
};

std::shared_ptr<ComponentAgent> createWidget(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ++g_created;
  return std::make_shared<WidgetAgent>(std::make_shared<Widget>(Widget{name, params, 0}));
}

// A function that records the target it was called on.
struct Recorder : RegisteredFunction {
  // Holds the targets strongly, so recorded objects stay alive and can be compared after the
  // build.
  std::vector<AnyRef> targets;
  AnyRef call(const AnyRef& target) override {
    targets.push_back(target);
    // The command does nothing, but a function item needs one to have a value, and the tests use
    // that value to tell a resolved call from an unresolved one.
    return bindCommand(std::make_shared<TargetCommand>([](const AnyRef&) {}), target);
  }
};

class Definitions : public ::testing::Test {
 protected:
  void SetUp() override {
    g_created = 0;
    tesnav::msgbox::reset();
    storage_ = std::make_unique<FolderStorageFileAccess>();
    local_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesnav Driver", u"printer1", storage_.get()));
    repository_ = std::make_shared<LayoutRepository>(local_, u"gui/layout");
    repository_->registerType(u"Test::Widget", &createWidget);
    // A second name for the same creator, used for top modules so that they too can be inspected
    // as widgets.
    repository_->registerType(u"Screen::Page", &createWidget);
  }
  // With a text, that text is the definition; with an empty one the repository reads the file of
  // that name from the layout folder. A definition that cannot be loaded gives a null builder.
  std::shared_ptr<DefinitionBuilder> load(const std::string& text, const std::u16string& name = u"page") {
    auto definition = repository_->getDefinition(name, text);
    return definition ? definition->builder() : nullptr;
  }
  static std::shared_ptr<Widget> widget(const std::shared_ptr<DefinitionBuilder>& builder, const std::u16string& name) {
    return valueAs<Widget>(builder->getObject(name));
  }
  static std::vector<std::u16string> names(const std::shared_ptr<DefinitionBuilder>& builder) {
    std::vector<std::u16string> out;
    for (const auto& component : builder->components()) out.push_back(component->name());
    return out;
  }
  // Returns void because a fatal assertion needs it. Such a failure leaves only this helper, and
  // the calling test goes on.
  void writeLayout(const std::u16string& name, const std::string& text) {
    ASSERT_TRUE(local_->writeFile(std::vector<uint8_t>(text.begin(), text.end()), u"gui/layout", name + u".dij"));
  }

  // LocalStorage receives this object as a plain pointer. Being declared first, it is destroyed
  // last and outlives its user.
  std::unique_ptr<StorageFileAccess> storage_;
  std::shared_ptr<LocalStorage> local_;
  std::shared_ptr<LayoutRepository> repository_;
};

TEST_F(Definitions, ParameterValuesBecomeTypedItems) {
  // Numbers survive only as 32-bit integers: 4294967295 is too large, and 7.0 counts as a fraction
  // because of how it is written. A string is a reference only when it starts with "module::", so
  // "see module::tray" remains text.
  auto builder = load(R"({"type": "Screen::Page", "params": {
      "a": 7, "b": -7, "c": true, "d": "abc", "e": 7.5, "f": null, "g": 4294967295, "h": 7.0,
      "list": [1, "x", [2]], "hash": {}, "ref": "module::tray", "text": "see module::tray"}})");
  ASSERT_TRUE(builder);
  builder->build();
  auto page = widget(builder, u"page");
  ASSERT_TRUE(page);
  struct Case {
    const char16_t* key;
    const char16_t* type;  // null: skipped
  };
  const Case cases[] = {{u"a", u"DI::Integer"},
                        {u"b", u"DI::Integer"},
                        {u"c", u"DI::Boolean"},
                        {u"d", u"DI::String"},
                        {u"e", nullptr},
                        {u"f", nullptr},
                        {u"g", nullptr},
                        {u"h", nullptr},
                        {u"list", u"DI::Set::Array"},
                        {u"hash", u"DI::Set::Hash"},
                        {u"ref", u"#Undefined#"},
                        {u"text", u"DI::String"}};
  for (const Case& c : cases) {
    DataItemRef item = page->params->get(c.key);
    if (!c.type) {
      // A skipped value leaves no entry at all, so reading its key gives null and not an empty
      // item.
      EXPECT_FALSE(item) << WideToUtf8(c.key);
    } else {
      ASSERT_TRUE(item) << WideToUtf8(c.key);
      EXPECT_EQ(std::u16string(c.type), item->type()) << WideToUtf8(c.key);
    }
  }
  EXPECT_EQ(-7, *valueAs<int32_t>(page->params->get(u"b")->value()));
  auto list = std::static_pointer_cast<DI::Set::Array>(page->params->get(u"list"));
  ASSERT_EQ(3u, list->items()->size());
  EXPECT_EQ(u"DI::Set::Array", list->get(u"2")->type());
  EXPECT_FALSE(list->get(u"3"));
  // A position past the end gives null, but a key that is not a number throws. Code that looks up
  // arbitrary keys in an array has to expect both.
  EXPECT_THROW(list->get(u"x"), boost::bad_lexical_cast);
}

TEST_F(Definitions, CallStringsSplitIntoObjectAndFunction) {
  auto recorder = std::make_shared<Recorder>();
  repository_->registerFunction(u"Application", u"setValue", recorder);
  // The first two strings are accepted, a trailing dot being ignored. A doubled dot, a missing
  // function name or a third part drops the string entirely. The unknown name "nobody" has the
  // right form, so its item stays but never gets a value.
  auto builder = load(R"({"type": "Screen::Page", "params": {"actions": [
      "call::application.setValue", "call::application.setValue.", "call::application..setValue",
      "call::application", "call::a.b.c", "call::nobody.setValue"]}})");
  auto app = std::make_shared<int>(1);
  // Set before build, which is when the object name in a call is matched with its target.
  builder->setParameter(makeParameter(u"application", u"Application", app));
  builder->build();
  auto actions = std::static_pointer_cast<DI::Set::Array>(widget(builder, u"page")->params->get(u"actions"));
  // Two well-formed calls of the application, one of a name that is nothing.
  ASSERT_EQ(3u, actions->items()->size());
  EXPECT_TRUE(actions->items()->at(0)->value());
  EXPECT_TRUE(actions->items()->at(1)->value());
  ASSERT_EQ(2u, recorder->targets.size());
  EXPECT_EQ(app, recorder->targets[0]);
  EXPECT_FALSE(actions->items()->at(2)->value());
}

TEST_F(Definitions, ComponentsInDocumentOrderTopLast) {
  // The second "b" only fills gaps: x stays 1 and y is added as 3. The unregistered type is kept
  // in the list of components but is not created.
  auto builder = load(R"({"type": "Screen::Page", "modules": [
      {"type": "Test::Widget", "name": "a", "params": {"next": "module::b"}},
      {"type": "Test::Unknown", "name": "u"},
      {"type": "Test::Widget", "name": "b", "params": {"x": 1}},
      {"type": "Test::Widget", "name": "b", "params": {"x": 2, "y": 3}}]})");
  // "b" is referenced by "a" before it is defined; the top module comes last.
  ASSERT_EQ((std::vector<std::u16string>{u"a", u"b", u"u", u"page"}), names(builder));
  builder->build();
  EXPECT_EQ(3, g_created);  // a, b once, the top module; never "u"
  auto b = widget(builder, u"b");
  EXPECT_EQ(1, *valueAs<int32_t>(b->params->get(u"x")->value()));  // first value per key
  EXPECT_EQ(3, *valueAs<int32_t>(b->params->get(u"y")->value()));
  EXPECT_EQ(1, b->links);
  // The reference leads to the one shared widget, not to a second instance made for "a".
  EXPECT_EQ(b, valueAs<Widget>(widget(builder, u"a")->params->get(u"next")->value()));
  auto children = std::static_pointer_cast<DI::Set::Array>(widget(builder, u"page")->params->get(u"@children"));
  // Four modules give three children, because both definitions of "b" stand for one component.
  EXPECT_EQ(3u, children->items()->size());  // a, u, b (once)
  EXPECT_FALSE(builder->getObject(u"u"));
  // After finish, a component asked for again gets a new agent.
  builder->finish();
  EXPECT_NE(b, widget(builder, u"b"));
}

TEST_F(Definitions, NullModuleIsAnUntypedComponentNamedAfterTheDefinition) {
  auto builder = load(R"({"type": "Screen::Page", "modules": [null]})", u"holder");
  // The name appears twice: first the null module, which borrows the definition's name, then the
  // top module itself.
  ASSERT_EQ((std::vector<std::u16string>{u"holder", u"holder"}), names(builder));
  EXPECT_EQ(u"#Undefined#", builder->components()[0]->type());
}

TEST_F(Definitions, UntypedOrUnknownTopLeavesIndependentComponents) {
  // One top has no type and the other a type that is not registered. Neither becomes a component,
  // but the modules inside them are still built on their own.
  for (const char* top : {R"({"modules": [{"type": "Test::Widget", "name": "a"}]})",
                          R"({"type": "Test::Nothing", "modules": [{"type": "Test::Widget", "name": "a"}]})"}) {
    auto builder = load(top, u"loose");
    ASSERT_TRUE(builder);
    EXPECT_EQ(std::vector<std::u16string>{u"a"}, names(builder)) << top;
    // Both rounds use the same name; forgetting it keeps the second from being answered with the
    // definition of the first.
    repository_->forget(u"loose");
  }
}

TEST_F(Definitions, ParametersAreBoundAgainAfterFinish) {
  auto builder = load(R"({"type": "Screen::Page"})");
  builder->setParameter(makeParameter(u"screen", u"Screen::PropertyPage", std::make_shared<int>(1)));
  builder->build();
  builder->finish();
  auto second = std::make_shared<int>(2);
  // Setting the name again replaces the value but not the type: the item keeps the type of the
  // first call and yields the second object.
  builder->setParameter(makeParameter(u"screen", u"Other", second));
  builder->build();
  DataItemRef screen = widget(builder, u"page")->params->get(u"screen");
  EXPECT_EQ(u"Screen::PropertyPage", screen->type());
  EXPECT_EQ(second, screen->value());
}

TEST_F(Definitions, FilesAreReadOnceAndFailuresAreNotCached) {
  writeLayout(u"cached", R"({"type": "Screen::Page", "params": {"v": 1}})");
  auto first = load("", u"cached");
  ASSERT_TRUE(first);
  // Changes the file after it has been read. The second load still has to give v as 1, which shows
  // that the parsed definition was reused.
  writeLayout(u"cached", R"({"type": "Screen::Page", "params": {"v": 2}})");
  auto second = load("", u"cached");
  second->build();
  EXPECT_EQ(1, *valueAs<int32_t>(widget(second, u"cached")->params->get(u"v")->value()));
  // Each request builds its own objects.
  first->build();
  // The cached definition is shared but the objects are not: each load returns a builder that
  // creates its own widgets.
  EXPECT_NE(widget(first, u"cached"), widget(second, u"cached"));

  EXPECT_FALSE(load("", u"missing"));
  writeLayout(u"broken", "{\"type\": ");
  // Prepares the answer to the message box in advance, so the test does not wait for a user.
  tesnav::msgbox::scriptReplies({IDOK});
  {
    // The inner scope limits the spy to this one load.
    MessageBoxSlotSpy slot;
    EXPECT_FALSE(load("", u"broken"));
    EXPECT_EQ(1, slot.boxes()) << "shown through the module's own import, which its host may redirect";
  }
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(u"JSON Syntax Error", boxes[0].caption);
  EXPECT_NE(std::u16string::npos, boxes[0].text.find(u"broken.dij\n\n"));
  EXPECT_EQ(0x40030u, boxes[0].flags);
  writeLayout(u"broken", R"({"type": "Screen::Page"})");
  EXPECT_TRUE(load("", u"broken"));  // the failure was not remembered

  // Valid JSON that is not an object is no syntax error: the definition loads and simply has no
  // components.
  writeLayout(u"array", "[1, 2]");
  auto array = load("", u"array");
  ASSERT_TRUE(array);
  EXPECT_TRUE(array->components().empty());
}

TEST_F(Definitions, TextDefinitionsNameTheirErrors) {
  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_FALSE(load("{ nope", u"from_text"));
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  // Searching backwards from position 0 can match only at the start, so this checks a prefix. With
  // no file involved, the message begins with the name given to the definition.
  EXPECT_EQ(0u, boxes[0].text.rfind(u"from_text\n\n", 0));
}

TEST(TypeRegistry, ExactTypeWinsThenPatternsInTextOrder) {
  TypeRegistry registry;
  // The three recorders serve only as distinct identities to compare; none of them is called.
  auto exact = std::make_shared<Recorder>(), wide = std::make_shared<Recorder>(), narrow = std::make_shared<Recorder>();
  registry.registerFunction(u"Screen::.*", u"help", wide);
  registry.registerFunction(u"Screen::Sub.*", u"help", narrow);
  registry.registerFunction(u"Screen::Dialog", u"help", exact);
  registry.registerFunction(u"Screen::Dialog", u"help", narrow);  // a second registration is ignored
  struct Case {
    const char16_t* type;
    const char16_t* function;
    RegisteredFunction* expected;
  };
  // Both patterns match "Screen::SubScreen", and the wider one wins because "." sorts before "S";
  // the more specific pattern gets no preference. "XScreen::PropertyPage" finds nothing since a
  // pattern must match the type from its first character, and function names are compared with
  // case.
  const Case cases[] = {{u"Screen::Dialog", u"help", exact.get()},
                        {u"Screen::SubScreen", u"help", wide.get()},  // "Screen::.*" sorts first
                        {u"Screen::PropertyPage", u"help", wide.get()},
                        {u"XScreen::PropertyPage", u"help", nullptr},
                        {u"Screen::Dialog", u"Help", nullptr}};
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, registry.lookupFunction(c.type, c.function).get()) << WideToUtf8(c.type);
  registry.registerType(u"Gui::StaticText", &createWidget);
  EXPECT_TRUE(registry.lookupType(u"Gui::StaticText"));
  EXPECT_FALSE(registry.lookupType(u"gui::StaticText"));
  // Patterns serve only the function entries. A type name is looked up literally, so this text
  // finds nothing although a Gui type is registered.
  EXPECT_FALSE(registry.lookupType(u"Gui::.*"));
}

}  // namespace
