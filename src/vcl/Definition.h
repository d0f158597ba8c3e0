#pragma once

// The stored definition as a tree, before any component exists, in either
// of its forms: the text syntax or the classic binary stream. Private to the
// layer and its tools: the reader parses the whole definition, then builds;
// the writer prints a tree as the text syntax.

#include "vcl/TypInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Definition {

// Where an error lies: a line of a text definition, or a byte offset of a
// binary one.
struct Location {
  int line = 0;
  std::string path;
  std::string property;
  bool offset = false;

  std::string Message(std::string_view what) const
  {
    std::string message = (offset ? "Offset " : "Line ") + std::to_string(line) + ": ";
    if (!path.empty())
      message += path + (property.empty() ? "" : "." + property) + ": ";
    return message.append(what);
  }
};

using PropertyNode = TStoredProperty;

// `object` creates a component; `inherited` reads over one that the
// ancestor's definition made; `inline` places a frame.
enum class ObjectKind { Object, Inherited, Inline };

struct ObjectNode {
  ObjectKind kind = ObjectKind::Object;
  std::string name; // empty for an object written without a name
  std::string className;
  std::optional<long long> index; // the creation-order index, "[N]"
  int line = 0; // the line of its header, or its offset in a binary stream
  bool binary = false; // on the root: the lines of the tree are byte offsets
  std::vector<PropertyNode> properties;
  std::vector<ObjectNode> children;
};

// True for the binary form: "TPF0", with or without a resource header.
bool IsBinary(std::string_view data);

// Parses a whole definition, text or binary; errors raise EReadError naming
// the line (the offset for a binary stream) and the object's path.
ObjectNode Parse(std::string_view data);

// The binary form alone.
ObjectNode ParseBinary(std::string_view data);

// The tree as the text syntax, the way the library writes it, lines ending
// in LF. A tree the syntax cannot hold (a name that is no identifier, a float
// that is no number, a string that is no UTF-8) raises EWriteError naming
// where it lies.
std::string Write(const ObjectNode& root);

// One value as the text syntax writes it after "Name = ".
std::string WriteValue(const TValue& value);

// Two trees alike in all but their lines.
bool SameTree(const ObjectNode& a, const ObjectNode& b);

}
