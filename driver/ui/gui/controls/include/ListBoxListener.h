// The list box as coordinators drive it.
#pragma once
#include "ChoiceListAdapter.h"
#include "ListBoxComponent.h"

class ListBoxListener : public ChoiceListAdapter<ListBoxComponent> {
 public:
  using ChoiceListAdapter<ListBoxComponent>::ChoiceListAdapter;
};
