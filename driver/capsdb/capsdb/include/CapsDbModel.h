// The model of the capabilities database, for the database object.
//
// Loading a model:
//   ItemTable items;
//   PsdLoader loader(PrinterDataAccessor(dataAccess), importNameFetcher);
//   loader.setModulePath(<full path of tesnavcd.dll>);   // package: tesnavcd.psz
//   bool customized = false;
//   std::vector<PluginItemSource*> plugins = {&pluginAccess, ...};
//   if (!loader.load(modelName, items, customized, plugins)) -> no model (items empty)
// The load reads the cached model "CDB_SERIALIZEDPSD" when it matches the
// package, else the package (and rewrites the cache), adds the built-in
// items and the plug-in items, and runs the post-load repairs.
//
// Values:
//   items.recomputeAll();                      // every item refreshed in order
//   item->setValue(value, mode);               // mode 0 ordinary, 1 forced, 2 lenient
//   items.recomputeAfterChange({name});        // the same state as recomputeAll,
//                                              // refreshing only what depends on name
// Descriptions (ItemDescription), static information (ItemStaticInfo) and
// data values (DataValue) are the sources of the exported records.
#pragma once

#include "BuiltInItems.h"
#include "CapsItem.h"
#include "ForwardingItem.h"
#include "ItemTable.h"
#include "ListValueItem.h"
#include "PickOneItem.h"
#include "PluginItems.h"
#include "PrinterDataAccessor.h"
#include "PsdLoader.h"
#include "RangeItem.h"
#include "References.h"
#include "StringLimitItem.h"
#include "XmlReader.h"
