#pragma once

#include "vcl/Menus.h"

#include <string>
#include <vector>

// The captions of a menu item's children, in order.
inline std::vector<std::string> Captions(const TMenuItem* item)
{
  std::vector<std::string> captions;
  for (int i = 0; i < item->Count(); ++i)
    captions.push_back(item->Items(i)->Caption());
  return captions;
}
