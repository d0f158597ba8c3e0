#pragma once

#include "vcl/Controls.h"

#include <string>

// A named control owned by and placed on `parent`.
template <typename T>
T* Make(TWinControl* parent, const std::string& name)
{
  auto* control = new T(parent);
  control->SetName(name);
  control->SetParent(parent);
  return control;
}
