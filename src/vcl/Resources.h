#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Data compiled into the program (stored form definitions, pictures, icons).
using TResourceData = std::span<const unsigned char>;

bool RegisterResource(std::string_view name, TResourceData data);
// Empty when no resource of that name was compiled in; names ignore case.
TResourceData FindResource(std::string_view name);
