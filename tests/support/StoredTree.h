#pragma once

// Looking into a stored definition's tree: values as readable text, objects
// by path, and what differs between two trees, line by line, for failure
// messages that name the property.

#include "vcl/Definition.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline std::string ValueText(const TValue& value);

inline std::string PropertiesText(const std::vector<TStoredProperty>& properties)
{
  std::string text;
  for (const TStoredProperty& property : properties)
    text += " " + property.name + " = " + ValueText(property.value);
  return text;
}

// Close to the definition's text, on one line; binary data by its length.
inline std::string ValueText(const TValue& value)
{
  std::string text;
  switch (value.kind) {
  case TValue::Kind::Integer: return std::to_string(value.integer);
  case TValue::Kind::Float: return std::to_string(static_cast<double>(value.number));
  case TValue::Kind::Ident: return value.text;
  case TValue::Kind::String:
    for (const char c : value.text)
      text += c == '\'' ? "''" : std::string(1, c);
    return "'" + text + "'";
  case TValue::Kind::Set:
    for (const std::string& member : value.items)
      text += (text.empty() ? "" : ", ") + member;
    return "[" + text + "]";
  case TValue::Kind::List:
    for (const TValue& item : value.list)
      text += (text.empty() ? "" : ", ") + ValueText(item);
    return "(" + text + ")";
  case TValue::Kind::Binary: return "{" + std::to_string(value.bytes.size()) + " bytes}";
  case TValue::Kind::Collection:
    for (const TStoredItem& item : value.collection)
      text += " item" + PropertiesText(item.properties) + " end";
    return "<" + text + ">";
  }
  return text;
}

// The object at a dotted path of names that starts with the root's; nil when
// there is none.
inline const Definition::ObjectNode* FindObject(const Definition::ObjectNode& root, std::string_view path)
{
  const std::size_t dot = path.find('.');
  if (path.substr(0, dot) != root.name)
    return nullptr;
  if (dot == std::string_view::npos)
    return &root;
  for (const Definition::ObjectNode& child : root.children)
    if (const Definition::ObjectNode* found = FindObject(child, path.substr(dot + 1)))
      return found;
  return nullptr;
}

inline const TStoredProperty* FindStored(const Definition::ObjectNode& object, std::string_view name)
{
  for (const TStoredProperty& property : object.properties)
    if (property.name == name)
      return &property;
  return nullptr;
}

inline std::vector<std::string> StoredNames(const Definition::ObjectNode& object)
{
  std::vector<std::string> names;
  for (const TStoredProperty& property : object.properties)
    names.push_back(property.name);
  return names;
}

// Each object's class, properties in order and children, compared by what a
// definition's text shows of them.
inline void CollectDifferences(const Definition::ObjectNode& a, const Definition::ObjectNode& b,
    const std::string& path, std::vector<std::string>& differences)
{
  if (a.className != b.className)
    differences.push_back(path + ": class " + a.className + " against " + b.className);
  if (PropertiesText(a.properties) != PropertiesText(b.properties))
    differences.push_back(path + ":" + PropertiesText(a.properties) + "\n  against" + PropertiesText(b.properties));
  for (std::size_t i = 0; i < std::max(a.children.size(), b.children.size()); ++i) {
    if (i >= a.children.size() || i >= b.children.size() || a.children[i].name != b.children[i].name) {
      differences.push_back(path + ": child " + std::to_string(i) + " differs");
      return;
    }
    CollectDifferences(a.children[i], b.children[i], path + "." + a.children[i].name, differences);
  }
}

inline std::vector<std::string> TreeDifferences(const Definition::ObjectNode& a, const Definition::ObjectNode& b)
{
  std::vector<std::string> differences;
  CollectDifferences(a, b, a.name, differences);
  return differences;
}
