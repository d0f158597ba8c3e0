#pragma once

// The stored definition's text as a tree, before any component exists.
// Private to the layer: the reader parses the whole text, then builds.

#include "vcl/TypInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace Definition {

struct Location {
  int line = 0;
  std::string path;
  std::string property;

  std::string Message(std::string_view what) const
  {
    std::string message = "Line " + std::to_string(line) + ": ";
    if (!path.empty())
      message += path + (property.empty() ? "" : "." + property) + ": ";
    return message.append(what);
  }
};

struct PropertyNode {
  std::string name;
  int line = 0;
  TValue value;
};

struct ObjectNode {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<PropertyNode> properties;
  std::vector<ObjectNode> children;
};

// Parses a whole definition; syntax errors raise EReadError naming the line.
ObjectNode Parse(std::string_view text);

}
