/*
 * Turns the database's answers into plain C records that the host can walk and later hand back in
 * one call. Each make function builds its tree inside buildOrRelease, hanging every record into
 * the tree before filling it, so that a failure at any step can free what exists so far. Each
 * record begins with a tag, and releaseRecordList reads the tag of the root to choose how to free
 * the rest. Building and freeing must therefore change together: a new pointer field needs its
 * place in both.
 */
#include "CdbRecordBuilder.h"

#include <cstdlib>

#include "CapsDbBase.h"
#include "ModuleSupport.h"

namespace capsdb {

namespace {

template <typename T>
T* allocate(uint32_t tag) {
  // Zeroed memory is what makes a half-filled record freeable: its pointers are null and its chain
  // ends. It comes from calloc, so records are given back with std::free and not with delete.
  T* p = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (!p) throw AllocationError();
  p->tag = tag;
  return p;
}

// Kinds are compared exactly, whole text.
enum class Kind { Other, PickOne, Range, String, Table };
// A null kind is what a record has before its kind text was made; it counts as Other, for which no
// kind record is freed.
Kind kindOf(const char16_t* kind) {
  if (!kind) return Kind::Other;
  Text k(kind);
  if (k == u"pickone") return Kind::PickOne;
  if (k == u"range") return Kind::Range;
  if (k == u"string") return Kind::String;
  if (k == u"table") return Kind::Table;
  return Kind::Other;
}

// Appends records at the end of a chain that stays valid (and freeable)
// after every step.
template <typename T>
struct ChainTail {
  // The slot is the place where the next record's address goes: first the head, then the next
  // field of the last record. Appending needs no walk and no special case for the first record.
  explicit ChainTail(T** head) : slot(head) {}
  void append(T* record) {
    *slot = record;
    slot = &record->next;
  }
  T** slot;
};

void freeDataValues(CdbDataValueRecord* r) {
  while (r) {
    // The link is read before the record is freed, as it cannot be read afterwards.
    CdbDataValueRecord* next = r->next;
    freeHeapText(r->text);
    std::free(r);
    r = next;
  }
}

void freeConstraints(CdbConstraintRecord* r) {
  while (r) {
    CdbConstraintRecord* next = r->next;
    for (CdbConditionRecord* c = r->conditions; c;) {
      CdbConditionRecord* n = c->next;
      freeHeapText(c->name);
      freeHeapText(c->value);
      freeHeapText(c->op);
      std::free(c);
      c = n;
    }
    std::free(r);
    r = next;
  }
}

void freePicks(CdbPickOneRecord* r) {
  while (r) {
    CdbPickOneRecord* next = r->next;
    freeHeapText(r->name);
    freeHeapText(r->displayText);
    freeDataValues(r->dataValues);
    freeConstraints(r->constraints);
    std::free(r);
    r = next;
  }
}

void appendDataValues(CdbDataValueRecord** head, const TextList& texts) {
  ChainTail<CdbDataValueRecord> tail(head);
  for (const Text& t : texts) {
    auto* r = allocate<CdbDataValueRecord>(kTagDtvl);
    // Linked before its text is made: if makeText throws, the record is already in the chain and
    // is freed with it.
    tail.append(r);
    r->text = makeText(t);
  }
}

void appendConstraint(ChainTail<CdbConstraintRecord>& tail, const ConditionSetResult& result, bool filtered) {
  auto* r = allocate<CdbConstraintRecord>(kTagCsrl);
  tail.append(r);
  r->held = result.held ? 1 : 0;
  ChainTail<CdbConditionRecord> conditions(&r->conditions);
  for (auto& term : result.terms) {
    if (!term) continue;
    // Only the condition is dropped; its constraint record stays, possibly without any conditions.
    if (filtered && containsText(term->name, u"geneinneritem_")) continue;
    auto* c = allocate<CdbConditionRecord>(kTagCndl);
    conditions.append(c);
    c->name = makeText(term->name);
    c->value = makeText(term->value);
    c->op = makeText(term->op);
  }
}

void appendPicks(CdbPickOneRecord** head, const ItemValueSetList& options) {
  ChainTail<CdbPickOneRecord> tail(head);
  for (auto& option : options) {
    if (!option) continue;
    // Constraints without the conditions on generated items; an option
    // disabled only by generated items is left out.
    bool emptied = false;
    for (auto& c : option->constraintDescriptions) {
      if (!c) continue;
      bool any = false;
      for (auto& term : c->terms)
        if (term && !containsText(term->name, u"geneinneritem_")) any = true;
      // One constraint with nothing left is enough, and one that had no terms to begin with counts
      // too.
      if (!any) emptied = true;
    }
    // Only disabled options are left out. An enabled one stays in the list even when its
    // constraints have lost all conditions.
    if (option->disabled && emptied) continue;
    auto* r = allocate<CdbPickOneRecord>(kTagPick);
    tail.append(r);
    r->name = makeText(option->name);
    r->displayText = makeText(option->displayText);
    r->disabled = option->disabled ? 1 : 0;
    r->locked = option->locked ? 1 : 0;
    r->reservedFlag = option->reservedFlag ? 1 : 0;
    appendDataValues(&r->dataValues, option->dataValueTexts);
    ChainTail<CdbConstraintRecord> constraints(&r->constraints);
    for (auto& c : option->constraintDescriptions)
      if (c) appendConstraint(constraints, *c, true);
  }
}

void releaseItem(CdbItemRecord* r) {
  // The kind text tells the type of kindRecord, so it has to be read here and freed only after the
  // switch.
  switch (kindOf(r->kind)) {
    case Kind::PickOne:
      freePicks(static_cast<CdbPickOneRecord*>(r->kindRecord));
      break;
    case Kind::Range:
      std::free(r->kindRecord);
      break;
    case Kind::String:
      // An item without a limit has no such record; the test guards the field access, and freeing
      // null does nothing.
      if (auto* s = static_cast<CdbStringRecord*>(r->kindRecord)) freeHeapText(s->charType);
      std::free(r->kindRecord);
      break;
    case Kind::Table:
      if (auto* t = static_cast<CdbTableRecord*>(r->kindRecord)) freeHeapText(t->columns);
      std::free(r->kindRecord);
      break;
    case Kind::Other:
      break;
  }
  freeHeapText(r->name);
  freeHeapText(r->text);
  freeHeapText(r->currentValue);
  freeHeapText(r->defaultValue);
  freeHeapText(r->kind);
  freeConstraints(r->constraints);
  std::free(r);
}

void releaseStaticInfo(CdbItemStaticInfoRecord* r) {
  freeHeapText(r->name);
  freeHeapText(r->reservedText);
  for (CdbDataInfoRecord* d = r->dataInfos; d;) {
    CdbDataInfoRecord* n = d->next;
    freeHeapText(d->type);
    std::free(d);
    d = n;
  }
  // Options are built for the kind "pickone" only, and the same test decides here, so the kind
  // text must still be there and is freed after it.
  if (kindOf(r->kind) == Kind::PickOne) {
    for (CdbPickOneElementRecord* e = r->options; e;) {
      CdbPickOneElementRecord* n = e->next;
      freeHeapText(e->name);
      freeHeapText(e->displayText);
      freeDataValues(e->dataValues);
      std::free(e);
      e = n;
    }
  }
  freeHeapText(r->kind);
  std::free(r);
}

// Frees a partly built answer and passes the error on.
template <typename T, typename Build>
T* buildOrRelease(T*& root, Build build) {
  // The root comes by reference because the list builders set it while running; a copy would still
  // be null in the handler and the records would leak.
  try {
    build();
  } catch (...) {
    releaseRecordList(root);
    root = nullptr;
    throw;
  }
  return root;
}

}  // namespace

char16_t* makeText(const Text& text) {
  // Running out of memory becomes an exception, so no finished answer lacks a text and the
  // caller's handler frees the rest.
  char16_t* p = copyToHeapText(text);
  if (!p) throw AllocationError();
  return p;
}

CdbNameRecord* makeNameList(const TextList& names) {
  CdbNameRecord* root = nullptr;
  return buildOrRelease(root, [&] {
    // With no names the root is never set and the answer is null.
    ChainTail<CdbNameRecord> tail(&root);
    for (const Text& name : names) {
      auto* r = allocate<CdbNameRecord>(kTagName);
      tail.append(r);
      r->text = makeText(name);
    }
  });
}

CdbItemRecord* makeItemRecord(const ItemDescription& d) {
  // Allocated outside the guarded part: if this fails there is nothing to free yet.
  CdbItemRecord* root = allocate<CdbItemRecord>(kTagItem);
  return buildOrRelease(root, [&] {
    root->name = makeText(d.name);
    root->text = makeText(Text());
    root->currentValue = makeText(d.currentValue);
    root->defaultValue = makeText(d.defaultValue);
    root->disabled = d.disabled ? 1 : 0;
    root->hidden = d.hidden ? 1 : 0;
    root->kind = makeText(d.kind);
    root->optionCount = d.optionCount;
    root->locked = d.locked ? 1 : 0;
    // Judged from the copied text, the very one that releaseItem will look at, so both choose the
    // same record type.
    switch (kindOf(root->kind)) {
      case Kind::PickOne: {
        // The picks grow in a local chain, because kindRecord is untyped and cannot serve as the
        // head. Until they are handed over the root does not know them, so a failure frees them
        // here; kindRecord is still null then and nothing is freed twice.
        CdbPickOneRecord* picks = nullptr;
        root->kindRecord = nullptr;
        try {
          appendPicks(&picks, d.kindData.options);
        } catch (...) {
          freePicks(picks);
          throw;
        }
        root->kindRecord = picks;
        break;
      }
      case Kind::Range:
        if (d.kindData.hasRange) {
          auto* r = allocate<CdbRangeRecord>(kTagRang);
          r->minValue = d.kindData.range.minValue;
          r->maxValue = d.kindData.range.maxValue;
          r->step = d.kindData.range.step;
          r->magnification = d.kindData.range.magnification;
          root->kindRecord = r;
        }
        break;
      case Kind::String:
        if (d.kindData.hasLimit) {
          auto* s = allocate<CdbStringRecord>(kTagStrn);
          // Set before charType is made, so a failure there still finds this record through the
          // root.
          root->kindRecord = s;
          s->minLength = int32_t(d.kindData.limit.minLength);
          s->maxLength = int32_t(d.kindData.limit.maxLength);
          s->charType = makeText(d.kindData.limit.charType);
          s->extraFlag = d.kindData.limit.extraFlag ? 1 : 0;
          s->required = d.kindData.limit.required ? 1 : 0;
        }
        break;
      case Kind::Table:
        if (d.kindData.hasLimit) {
          auto* t = allocate<CdbTableRecord>(kTagTabl);
          root->kindRecord = t;
          // A table reuses the limit fields of a string: charType holds the columns, and the
          // lengths are the least and greatest number of rows.
          t->columns = makeText(d.kindData.limit.charType);
          t->minRows = int32_t(d.kindData.limit.minLength);
          t->maxRows = int32_t(d.kindData.limit.maxLength);
          t->flag = d.kindData.limit.extraFlag ? 1 : 0;
        }
        break;
      case Kind::Other:
        break;
    }
    ChainTail<CdbConstraintRecord> constraints(&root->constraints);
    // Unlike those of the options, the item's own constraints keep the conditions on generated
    // items.
    for (auto& c : d.constraintResults)
      if (c) appendConstraint(constraints, *c, false);
  });
}

CdbItemStaticInfoRecord* makeStaticInfoRecord(const ItemStaticInfo& info) {
  CdbItemStaticInfoRecord* root = allocate<CdbItemStaticInfoRecord>(kTagItin);
  return buildOrRelease(root, [&] {
    root->name = makeText(info.name);
    root->reservedText = makeText(info.reservedText);
    root->kind = makeText(info.kind);
    ChainTail<CdbDataInfoRecord> infos(&root->dataInfos);
    for (const DataInfo& di : info.dataInfos) {
      auto* r = allocate<CdbDataInfoRecord>(kTagDtin);
      infos.append(r);
      r->offset = di.offset;
      r->type = makeText(di.type);
      r->size = di.size;
    }
    if (kindOf(root->kind) == Kind::PickOne) {
      // Hung on the root from the start, so a failure between two options leaves a chain that
      // releaseStaticInfo can free.
      ChainTail<CdbPickOneElementRecord> options(&root->options);
      for (auto& entry : info.options) {
        if (!entry) continue;
        auto* r = allocate<CdbPickOneElementRecord>(kTagPoei);
        options.append(r);
        r->name = makeText(entry->name);
        r->displayText = makeText(entry->displayText);
        appendDataValues(&r->dataValues, entry->dataValueTexts);
      }
    }
  });
}

CdbDataItemRecord* makeDataItemList(const DataValueList& values) {
  CdbDataItemRecord* root = nullptr;
  return buildOrRelease(root, [&] {
    ChainTail<CdbDataItemRecord> tail(&root);
    for (const DataValue& v : values) {
      auto* r = allocate<CdbDataItemRecord>(kTagDtit);
      // Type and value are made after the link, so either may be null when an unfinished list is
      // freed.
      tail.append(r);
      r->reserved = v.reserved;
      r->type = makeText(v.type);
      r->size = v.size;
      r->value = makeText(v.value);
    }
  });
}

void releaseRecordList(void* record) {
  if (!record) return;
  // The tag is the first field of every root record, so it can be read before the type is known.
  // Pass the root or head that a make function returned: from a later record on, only the rest of
  // the chain would be freed, and an unknown tag frees nothing.
  uint32_t tag = *static_cast<uint32_t*>(record);
  if (tag == kTagName) {
    for (auto* r = static_cast<CdbNameRecord*>(record); r;) {
      CdbNameRecord* next = r->next;
      freeHeapText(r->text);
      std::free(r);
      r = next;
    }
  } else if (tag == kTagItem) {
    releaseItem(static_cast<CdbItemRecord*>(record));
  } else if (tag == kTagDtit) {
    for (auto* r = static_cast<CdbDataItemRecord*>(record); r;) {
      CdbDataItemRecord* next = r->next;
      freeHeapText(r->type);
      freeHeapText(r->value);
      std::free(r);
      r = next;
    }
  } else if (tag == kTagItin) {
    releaseStaticInfo(static_cast<CdbItemStaticInfoRecord*>(record));
  }
}

}  // namespace capsdb
