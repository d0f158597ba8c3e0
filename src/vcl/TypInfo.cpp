#include "vcl/TypInfo.h"

#include <limits>

TClassInfo::TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties)
    : name_(name),
      parent_(parent),
      factory_(factory)
{
  for (const auto& [property, setter] : properties)
    properties_.emplace(UpperCase(property), setter);
}

TClassInfo::TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties,
    TPropertyNames republished)
    : TClassInfo(name, parent, factory, properties)
{
  republished_.emplace();
  for (const char* property : republished)
    republished_->insert(UpperCase(property));
}

TComponent* TClassInfo::Create(TComponent* owner) const
{
  if (factory_ == nullptr)
    throw EReadError("Cannot create an instance of abstract class " + name_);
  return factory_(owner);
}

const TPropertySetter* TClassInfo::FindProperty(std::string_view name) const
{
  const std::string key = UpperCase(name);
  if (const auto found = properties_.find(key); found != properties_.end())
    return &found->second;
  if (parent_ == nullptr || (republished_ && !republished_->contains(key.substr(0, key.find('.')))))
    return nullptr;
  return parent_->FindProperty(name);
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
  for (const TClassInfo* info = this; info != nullptr; info = info->parent_)
    if (info == &other)
      return true;
  return false;
}

namespace {

std::map<std::string, const TClassInfo*>& ClassRegistry()
{
  static std::map<std::string, const TClassInfo*> registry;
  return registry;
}

const char* KindName(TValue::Kind kind)
{
  switch (kind) {
  case TValue::Kind::Integer: return "an integer";
  case TValue::Kind::Float: return "a number";
  case TValue::Kind::String: return "a string";
  case TValue::Kind::Ident: return "an identifier";
  case TValue::Kind::Set: return "a set";
  case TValue::Kind::List: return "a list";
  case TValue::Kind::Binary: return "binary data";
  case TValue::Kind::Collection: return "a collection";
  }
  return "a value";
}

[[noreturn]] void Expected(const char* what, const TValue& value)
{
  throw EReadError(std::string(what) + " expected, found " + KindName(value.kind));
}

}

void RegisterClass(const TClassInfo& info)
{
  ClassRegistry()[UpperCase(info.Name())] = &info;
}

const TClassInfo* GetClass(std::string_view name)
{
  const auto found = ClassRegistry().find(UpperCase(name));
  return found == ClassRegistry().end() ? nullptr : found->second;
}

long long ValueAsInteger(const TValue& value)
{
  if (value.kind != TValue::Kind::Integer)
    Expected("Integer", value);
  return value.integer;
}

int ValueAsInt(const TValue& value)
{
  const long long integer = ValueAsInteger(value);
  if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
    throw EReadError("Integer out of range: " + IntToStr(integer));
  return static_cast<int>(integer);
}

int ValueAsIntIn(const TValue& value, int lowest, int highest)
{
  const long long integer = ValueAsInteger(value);
  if (integer < lowest || integer > highest)
    throw EReadError(IntToStr(integer) + " is out of range (" + IntToStr(lowest) + " to " + IntToStr(highest) + ")");
  return static_cast<int>(integer);
}

long double ValueAsFloat(const TValue& value)
{
  if (value.kind == TValue::Kind::Integer)
    return static_cast<long double>(value.integer);
  if (value.kind != TValue::Kind::Float)
    Expected("Number", value);
  return value.floatType == TValue::FloatType::Currency ? value.number / 10000 : value.number;
}

bool ValueAsBoolean(const TValue& value)
{
  const std::string& ident = ValueAsIdent(value);
  if (SameText(ident, "True"))
    return true;
  if (SameText(ident, "False"))
    return false;
  throw EReadError("Boolean expected, found '" + ident + "'");
}

const std::string& ValueAsString(const TValue& value)
{
  if (value.kind != TValue::Kind::String)
    Expected("String", value);
  return value.text;
}

const std::string& ValueAsIdent(const TValue& value)
{
  if (value.kind != TValue::Kind::Ident)
    Expected("Identifier", value);
  return value.text;
}

TPropertySetter Prop::Ignored()
{
  return [](TPersistent&, const TValue&, TReadContext&) {};
}
