/*
 * Turns a fixed table of rows into the feature objects of the watermark plugin. For each row a
 * RowBuilder copies the fixed fields into a definition, adds limits, start value and font choices,
 * and finally wraps it in the class the row selects. Start values come from the store, from the
 * user's locale or from the row itself. The resulting list follows the order of the table, and a
 * missing store or paper database gives an empty list.
 */
#include "WatermarkFeatureBuilders.h"

#include <new>

#include "FontList.h"
#include "PrinterHandle.h"
#include "WatermarkConstraint.h"
#include "WatermarkPositionFeature.h"
#include "WatermarkRenderFontFeatures.h"
#include "WatermarkSelectionFeatures.h"
#include "WatermarkStore.h"

namespace {

// Where a feature's first value comes from.
enum class Start {
  Fixed,         // initial = the row's value
  Stored,        // the store's current watermark, else empty
  StoredOrZero,  // the store's current watermark, else "0"
  CurrentName,   // the store's current name; default = its first name
  Locale,        // the user's measurement system
};

// Selects the class that makeFeature creates. It is independent of the kind text: wmk_renderfont
// and wmk_text are both of kind "string" but become different classes.
enum class Class { PickOne, Simple, Print, NameList, NameString, Position, RenderFont, RenderStyle };

// One line of the feature table. The text members are bare pointers that the row does not own, so
// they must refer to literals or other storage that lives as long as the table. Rows without
// limits leave low, high and decimals null.
struct FeatureRow {
  FeatureRow(const char16_t* name, const char16_t* kind, Class type, int32_t priority, bool hostAttributeB,
             bool constrainedByPrint, Start start, const char16_t* defaultValue, const char16_t* initial,
             std::vector<const char16_t*> options, const char16_t* low = nullptr, const char16_t* high = nullptr,
             const char16_t* decimals = nullptr)
      : name(name),
        kind(kind),
        type(type),
        priority(priority),
        hostAttributeB(hostAttributeB),
        constrainedByPrint(constrainedByPrint),
        start(start),
        defaultValue(defaultValue),
        initial(initial),
        options(std::move(options)),
        low(low),
        high(high),
        decimals(decimals) {}
  const char16_t* name;
  const char16_t* kind;
  Class type;
  int32_t priority;
  bool hostAttributeB;
  bool constrainedByPrint;
  Start start;
  const char16_t* defaultValue;
  const char16_t* initial;
  std::vector<const char16_t*> options;
  // Range: min, max, decimals; string: min length, max length.
  const char16_t* low;
  const char16_t* high;
  // Used only for kind "range". fillLimits tests low alone, so a row that gives low must give high
  // as well, and a range row also this. With 2 decimals the limit 414 stands for 4.14 inches; 4.14
  // * 25.4 is 105.156 mm, which at 1 decimal rounds to the 1052 of the millimetre row.
  const char16_t* decimals;
};

// Must stay above kFeatures: the rows copy this vector while they are constructed, and objects of
// one source file are initialised in the order of their definitions.
const std::vector<const char16_t*> kOffOn = {u"off", u"on"};

// The initial millimetre limits follow their inch twins (414 and 585
// hundredths of an inch) until a paper is known.
const FeatureRow kFeatures[] = {
    {u"wmk_editbtn", u"pickone", Class::PickOne, 1200, false, true, Start::Fixed, u"off", u"off", kOffOn},
    {u"wmk_print", u"pickone", Class::Print, 1060, true, false, Start::Fixed, u"off", u"off", kOffOn},
    {u"wmk_namelist", u"pickone", Class::NameList, 1080, true, true, Start::CurrentName, u"", u"", {}},
    {u"wmk_namestring",
     u"string",
     Class::NameString,
     1100,
     false,
     false,
     Start::CurrentName,
     u"",
     u"",
     {},
     u"0",
     u"31"},
    {u"wmk_text", u"string", Class::Simple, 1200, false, false, Start::Stored, u"", u"", {}, u"0", u"31"},
    {u"wmk_color",
     u"pickone",
     Class::PickOne,
     1200,
     false,
     false,
     Start::Stored,
     u"wmk_color_black",
     u"",
     {u"wmk_color_black", u"wmk_color_red", u"wmk_color_green", u"wmk_color_blue", u"wmk_color_lightblue",
      u"wmk_color_purple", u"wmk_color_yellow"}},
    {u"wmk_angle", u"range", Class::Simple, 1200, false, false, Start::Stored, u"0", u"", {}, u"-180", u"180", u"0"},
    {u"wmk_density", u"range", Class::Simple, 1200, false, false, Start::Stored, u"50", u"", {}, u"0", u"100", u"0"},
    {u"wmk_positionx_inch",
     u"range",
     Class::Position,
     1200,
     false,
     false,
     Start::StoredOrZero,
     u"0",
     u"",
     {},
     u"-414",
     u"414",
     u"2"},
    {u"wmk_positiony_inch",
     u"range",
     Class::Position,
     1200,
     false,
     false,
     Start::StoredOrZero,
     u"0",
     u"",
     {},
     u"-585",
     u"585",
     u"2"},
    {u"wmk_firstpageonly", u"pickone", Class::PickOne, 1200, false, false, Start::Stored, u"off", u"", kOffOn},
    {u"wmk_opaque", u"pickone", Class::PickOne, 1200, false, false, Start::Stored, u"off", u"", kOffOn},
    {u"wmk_font", u"pickone", Class::PickOne, 1140, false, false, Start::Stored, u"", u"", {}},
    {u"wmk_fontstyle",
     u"pickone",
     Class::PickOne,
     1140,
     false,
     false,
     Start::Stored,
     u"wmk_fontstyle_regular",
     u"",
     {u"wmk_fontstyle_regular", u"wmk_fontstyle_bold", u"wmk_fontstyle_italic", u"wmk_fontstyle_bolditalic"}},
    {u"wmk_fontsize", u"range", Class::Simple, 1200, false, false, Start::Stored, u"72", u"", {}, u"6", u"300", u"0"},
    {u"wmk_measurementunit",
     u"pickone",
     Class::PickOne,
     1200,
     false,
     false,
     Start::Locale,
     u"wmk_measurementunit_inch",
     u"wmk_measurementunit_inch",
     {u"wmk_measurementunit_inch", u"wmk_measurementunit_mm"}},
    {u"wmk_positionx_mm",
     u"range",
     Class::Position,
     1200,
     false,
     false,
     Start::StoredOrZero,
     u"0",
     u"",
     {},
     u"-1052",
     u"1052",
     u"1"},
    {u"wmk_positiony_mm",
     u"range",
     Class::Position,
     1200,
     false,
     false,
     Start::StoredOrZero,
     u"0",
     u"",
     {},
     u"-1486",
     u"1486",
     u"1"},
    {u"wmk_renderfont", u"string", Class::RenderFont, 1160, false, false, Start::Fixed, u"", u"", {}, u"0", u"256"},
    {u"wmk_renderfontstyle",
     u"string",
     Class::RenderStyle,
     1160,
     false,
     false,
     Start::Fixed,
     u"wmk_fontstyle_regular",
     u"wmk_fontstyle_regular",
     {},
     u"0",
     u"256"},
};

// Gives a position feature its unit, its axis (0 for x, 1 for y) and the name of the feature for
// the same axis in the other unit. The twins name each other, so a new position needs two rows
// here as well as two in kFeatures.
struct PositionRow {
  const char16_t* name;
  int32_t isInch;
  int32_t axis;
  const char16_t* twin;
};
const PositionRow kPositions[] = {
    {u"wmk_positionx_inch", 1, 0, u"wmk_positionx_mm"},
    {u"wmk_positiony_inch", 1, 1, u"wmk_positiony_mm"},
    {u"wmk_positionx_mm", 0, 0, u"wmk_positionx_inch"},
    {u"wmk_positiony_mm", 0, 1, u"wmk_positiony_inch"},
};

// Windows reports the measurement system as the text "0" for metric and "1" for U.S. units. A
// failed call counts as not metric, which leaves the inch values of the row in place.
bool metricLocale() {
  WCHAR buffer[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buffer, 4) == 0) return false;
  return std::u16string(buffer) == u"0";
}

class RowBuilder : public WatermarkFeatureBuilder {
 public:
  RowBuilder(const FeatureRow& row, const WatermarkBuildInputs& inputs) : row_(row), inputs_(inputs) {}

  // The order matters: fillLimits and fillStart look at the name and kind copied from the row,
  // fillStart and fillFontChoices overwrite row values, and makeFeature comes last so that the
  // feature receives a finished definition.
  void build() override {
    std::shared_ptr<WatermarkConstraint> constraint;
    // The condition compares wmk_print with "off"; WatermarkFeature::update evaluates it through
    // isConstrained.
    if (row_.constrainedByPrint)
      constraint =
          std::make_shared<WatermarkConstraint>(std::make_shared<WatermarkCondition>(u"wmk_print", u"off", u"=="));
    auto definition = std::make_shared<WatermarkFeatureDef>(constraint);
    definition->name = row_.name;
    definition->kind = row_.kind;
    definition->defaultValue = row_.defaultValue;
    definition->currentValue = row_.initial;
    definition->hostAttributeA = false;
    definition->hostAttributeB = row_.hostAttributeB;
    definition->priority = row_.priority;
    definition->options.assign(row_.options.begin(), row_.options.end());
    fillLimits(*definition);
    fillStart(*definition);
    if (definition->name == u"wmk_font") fillFontChoices(*definition);
    feature_ = makeFeature(definition);
  }

 private:
  void fillLimits(WatermarkFeatureDef& d) const {
    if (!row_.low) return;
    if (d.kind == u"range") {
      d.rangeMin = row_.low;
      d.rangeMax = row_.high;
      d.rangeDecimals = row_.decimals;
    } else {
      // For text the same two row members are lengths, so wmk_text with "0" and "31" may be empty
      // and has 31 as its maximum length.
      d.stringMinLength = row_.low;
      d.stringMaxLength = row_.high;
    }
  }

  void fillStart(WatermarkFeatureDef& d) const {
    const std::shared_ptr<WatermarkStore>& store = inputs_.store;
    switch (row_.start) {
      case Start::Fixed:
        break;
      // Both name features start on the store's current name, but only wmk_namelist, being a
      // pickone, also offers the names as options. With names A and B and B current, the default
      // is A and the value B. No names at all give an empty default.
      case Start::CurrentName: {
        const WatermarkNameList names = store->getNames();
        d.defaultValue = names.empty() ? std::u16string() : names.front();
        d.currentValue = store->getCurrentName();
        if (d.kind == u"pickone") d.options = names;
        break;
      }
      // Only the current value is taken from the store; the default stays that of the row. A
      // missing position starts as "0", while another missing value starts empty, which
      // WatermarkPickOneFeature::refresh replaces by the default when empty is not among the
      // options.
      case Start::Stored:
      case Start::StoredOrZero: {
        std::u16string stored;
        d.currentValue = store->findCurrentValue(d.name, stored)
                             ? std::move(stored)
                             : std::u16string(row_.start == Start::StoredOrZero ? u"0" : u"");
        break;
      }
      case Start::Locale:
        // The row already says inch for both default and value, so only a metric locale has to
        // change them, and it changes both together.
        if (metricLocale()) d.defaultValue = d.currentValue = u"wmk_measurementunit_mm";
        break;
    }
  }

  // The printer's faces, and the screen's default dialog face as default.
  void fillFontChoices(WatermarkFeatureDef& d) const {
    d.defaultValue.clear();
    d.options.clear();
    // In other creation modes the font feature keeps an empty default and no options.
    if (inputs_.creationMode != 1) return;
    if (!inputs_.printerName.empty()) {
      // Without a printer name or a device context the options stay empty, yet the default face is
      // still set below. The context is created here, so it is deleted here once the faces have
      // been collected.
      if (HDC dc = CreateDCW(nullptr, inputs_.printerName.c_str(), nullptr, nullptr)) {
        SetGraphicsMode(dc, GM_ADVANCED);
        d.options = FontList::filterForDC(dc);
        DeleteDC(dc);
      }
    }
    d.defaultValue = defaultGuiFaceName();
  }

  WatermarkFeatureRef makeFeature(const WatermarkFeatureDefRef& d) const {
    const std::shared_ptr<WatermarkStore>& store = inputs_.store;
    switch (row_.type) {
      case Class::PickOne:
        return MakeWatermarkFeature<WatermarkPickOneFeature>(d, store);
      case Class::Simple:
        return MakeWatermarkFeature<WatermarkSimpleFeature>(d, store);
      case Class::Print:
        return MakeWatermarkFeature<WatermarkPrintFeature>(d, store);
      case Class::NameList:
        return MakeWatermarkFeature<WatermarkNameListFeature>(d, store);
      case Class::NameString:
        return MakeWatermarkFeature<WatermarkNameStringFeature>(d, store);
      case Class::Position:
        // The name links the feature row to its row in kPositions. A Position row with no match
        // there yields a null feature.
        for (const PositionRow& p : kPositions)
          if (d->name == p.name)
            return WatermarkPositionFeature::create(d, store, inputs_.paperDatabase, p.isInch, p.axis, p.twin);
        return nullptr;
      case Class::RenderFont:
        return WatermarkRenderFontFeature::create(d, store, inputs_.printerName, inputs_.creationMode);
      case Class::RenderStyle:
        return WatermarkRenderStyleFeature::create(d, store);
    }
    return nullptr;
  }

  // Held by reference, so the row must outlive the builder; the rows of kFeatures do, as they are
  // static. The inputs are copied instead, and their shared pointers keep the store and paper
  // database alive.
  const FeatureRow& row_;
  WatermarkBuildInputs inputs_;
};

}  // namespace

// Taken from the table itself, so an added row is counted and built without a change here.
size_t WatermarkFeatureCount() { return sizeof(kFeatures) / sizeof(kFeatures[0]); }

// An index past the table gives null. Running out of memory is passed on to the caller, while
// another exception ends only this row's build: the builder is still returned, and the remaining
// rows can be built.
std::shared_ptr<WatermarkFeatureBuilder> CreateWatermarkFeatureBuilder(size_t index,
                                                                       const WatermarkBuildInputs& inputs) {
  if (index >= WatermarkFeatureCount()) return nullptr;
  auto builder = std::make_shared<RowBuilder>(kFeatures[index], inputs);
  try {
    builder->build();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return builder;
}

std::vector<WatermarkFeatureRef> buildWatermarkFeatures(std::shared_ptr<WatermarkStore> store,
                                                        std::shared_ptr<PluginPaperDB> paperDatabase,
                                                        PrinterHandle* printer, int32_t creationMode) {
  std::vector<WatermarkFeatureRef> features;
  // Checked before the pointers are moved into the inputs, because fillStart uses the store
  // without a test of its own.
  if (!store || !paperDatabase) return features;
  WatermarkBuildInputs inputs{std::move(store), std::move(paperDatabase),
                              printer ? printer->getPrinterName() : std::u16string(), creationMode};
  for (size_t i = 0; i < WatermarkFeatureCount(); ++i)
    features.push_back(CreateWatermarkFeatureBuilder(i, inputs)->getFeature());
  return features;
}
