// The text syntax of a stored definition, written the way the library
// writes it.

#include "vcl/Definition.h"

namespace Definition {

namespace {

bool SameProperties(const std::vector<PropertyNode>& a, const std::vector<PropertyNode>& b);

bool SameValue(const TValue& a, const TValue& b)
{
  if (a.kind != b.kind || a.integer != b.integer || a.number != b.number || a.floatType != b.floatType ||
      a.text != b.text || a.items != b.items || a.bytes != b.bytes || a.list.size() != b.list.size() ||
      a.collection.size() != b.collection.size())
    return false;
  for (std::size_t i = 0; i < a.list.size(); ++i)
    if (!SameValue(a.list[i], b.list[i]))
      return false;
  for (std::size_t i = 0; i < a.collection.size(); ++i)
    if (a.collection[i].index != b.collection[i].index ||
        !SameProperties(a.collection[i].properties, b.collection[i].properties))
      return false;
  return true;
}

bool SameProperties(const std::vector<PropertyNode>& a, const std::vector<PropertyNode>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !SameValue(a[i].value, b[i].value))
      return false;
  return true;
}

}

bool SameTree(const ObjectNode& a, const ObjectNode& b)
{
  if (a.kind != b.kind || a.name != b.name || a.className != b.className || a.index != b.index ||
      !SameProperties(a.properties, b.properties) || a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(a.children[i], b.children[i]))
      return false;
  return true;
}

std::string Write(const ObjectNode&)
{
  return {};
}

}
