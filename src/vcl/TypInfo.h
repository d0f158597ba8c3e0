#pragma once

#include "vcl/Classes.h"

#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

struct TStoredProperty;

// One item of a stored collection, with the index a designer may write
// before its properties ("item [2]").
struct TStoredItem {
  std::optional<long long> index;
  int line = 0;
  std::vector<TStoredProperty> properties;
};

// A property value as a stored definition writes it.
struct TValue {
  enum class Kind { Integer, Float, String, Ident, Set, List, Binary, Collection };
  // How a float is stored: the text marks all but Extended with a suffix
  // letter. A Currency holds its value times 10000, as it is written.
  enum class FloatType : char { Extended = 0, Single = 's', Currency = 'c', Date = 'd' };
  Kind kind = Kind::Integer;
  long long integer = 0;
  long double number = 0;
  FloatType floatType = FloatType::Extended;
  std::string text; // String and Ident
  std::vector<std::string> items; // Set members (identifiers)
  std::vector<TValue> list; // List values, of any kind
  std::vector<unsigned char> bytes;
  std::vector<TStoredItem> collection;
};

// A property as a stored definition names it, dotted for sub-properties.
struct TStoredProperty {
  std::string name;
  int line = 0;
  TValue value;
};

// What a property setter may ask of the reader that calls it.
class TReadContext {
public:
  virtual ~TReadContext() = default;
  virtual TComponent* Root() const = 0;
  // `resolve` runs with the component named `name` once every component of
  // the definition exists.
  virtual void AddFixup(std::string name, std::function<void(TComponent*)> resolve) = 0;
};

// Sets one property of an instance from a stored value; raises EReadError when
// the value does not fit the property.
using TPropertySetter = std::function<void(TPersistent& instance, const TValue& value, TReadContext& context)>;
using TPropertyList = std::initializer_list<std::pair<const char*, TPropertySetter>>;
using TPropertyNames = std::vector<const char*>;

// A class as the stored definition reader knows it: name, how to create one,
// and its published properties (dotted names for sub-properties).
class TClassInfo {
public:
  using Factory = TComponent* (*)(TComponent* owner);

  TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties);
  // A class that publishes only some of its ancestors' properties names
  // them (a name covers its sub-properties); the others are unknown to it.
  TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties,
      TPropertyNames republished);

  std::string_view Name() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }
  bool CanCreate() const { return factory_ != nullptr; }
  TComponent* Create(TComponent* owner) const;
  // Looks in this class, then its ancestors; names ignore case.
  const TPropertySetter* FindProperty(std::string_view name) const;
  bool InheritsFrom(const TClassInfo& other) const;

private:
  std::string name_;
  const TClassInfo* parent_;
  Factory factory_;
  std::map<std::string, TPropertySetter> properties_;
  std::optional<std::set<std::string>> republished_;
};

template <typename T>
constexpr TClassInfo::Factory FactoryOf()
{
  if constexpr (std::is_abstract_v<T> || !std::is_constructible_v<T, TComponent*>)
    return nullptr;
  else
    return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

void RegisterClass(const TClassInfo& info);
// nil when no class of that name is registered; names ignore case.
const TClassInfo* GetClass(std::string_view name);

// Value conversions; each raises EReadError naming what was expected.
long long ValueAsInteger(const TValue& value);
int ValueAsInt(const TValue& value);
// An integer from `lowest` to `highest`, both included.
int ValueAsIntIn(const TValue& value, int lowest, int highest);
long double ValueAsFloat(const TValue& value);
bool ValueAsBoolean(const TValue& value);
const std::string& ValueAsString(const TValue& value);
const std::string& ValueAsIdent(const TValue& value);

template <typename E>
using TEnumNames = std::initializer_list<std::pair<const char*, E>>;

// The item a table of names (a TEnumNames or a copy) gives `ident`, ignoring
// case; nil when it names none.
template <typename Names>
auto FindEnumName(const Names& names, std::string_view ident) -> decltype(&names.begin()->second)
{
  for (const auto& entry : names)
    if (SameText(entry.first, ident))
      return &entry.second;
  return nullptr;
}

template <typename Names>
auto ValueAsEnum(const TValue& value, const Names& names)
{
  const std::string& ident = ValueAsIdent(value);
  if (const auto* item = FindEnumName(names, ident))
    return *item;
  throw EReadError("Invalid property value '" + ident + "'");
}

template <typename Names>
auto ValueAsSet(const TValue& value, const Names& names)
{
  if (value.kind != TValue::Kind::Set)
    throw EReadError("Set expected");
  TSet<std::remove_cvref_t<decltype(names.begin()->second)>> result;
  for (const std::string& member : value.items) {
    const auto* item = FindEnumName(names, member);
    if (item == nullptr)
      throw EReadError("Invalid set member '" + member + "'");
    result.Include(*item);
  }
  return result;
}

// Setter builders for the common shapes of properties.
namespace Prop {

template <typename T, typename Arg, typename Convert>
TPropertySetter Setter(void (T::*setter)(Arg), Convert convert)
{
  return [setter, convert](TPersistent& instance, const TValue& value, TReadContext&) {
    (static_cast<T&>(instance).*setter)(convert(value));
  };
}

template <typename T>
TPropertySetter Integer(void (T::*setter)(int))
{
  return Setter(setter, ValueAsInt);
}

// An integer property whose value must lie from `lowest` to `highest`.
template <typename T>
TPropertySetter Integer(void (T::*setter)(int), int lowest, int highest)
{
  return Setter(setter, [lowest, highest](const TValue& v) { return ValueAsIntIn(v, lowest, highest); });
}

template <typename T>
TPropertySetter Boolean(void (T::*setter)(bool))
{
  return Setter(setter, ValueAsBoolean);
}

template <typename T>
TPropertySetter String(void (T::*setter)(const std::string&))
{
  return Setter(setter, [](const TValue& v) -> const std::string& { return ValueAsString(v); });
}

template <typename T, typename E>
TPropertySetter Enum(void (T::*setter)(E), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return [setter, table](TPersistent& instance, const TValue& value, TReadContext&) {
    (static_cast<T&>(instance).*setter)(ValueAsEnum(value, table));
  };
}

template <typename T, typename E>
TPropertySetter Set(void (T::*setter)(TSet<E>), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return [setter, table](TPersistent& instance, const TValue& value, TReadContext&) {
    (static_cast<T&>(instance).*setter)(ValueAsSet(value, table));
  };
}

// A reference to another component by name, resolved once all exist.
template <typename R, typename T>
TPropertySetter Reference(void (T::*setter)(R*))
{
  return [setter](TPersistent& instance, const TValue& value, TReadContext& context) {
    const std::string& name = ValueAsIdent(value);
    T* target = &static_cast<T&>(instance);
    if (SameText(name, "nil")) {
      (target->*setter)(nullptr);
      return;
    }
    context.AddFixup(name, [target, setter, name](TComponent* found) {
      R* typed = dynamic_cast<R*>(found);
      if (typed == nullptr)
        throw EReadError("'" + name + "' is not of the property's class");
      (target->*setter)(typed);
    });
  };
}

// An event bound by handler name to a method the root component publishes.
template <typename Signature, typename T>
TPropertySetter Event(void (T::*setter)(TMethodPtr<Signature>))
{
  return [setter](TPersistent& instance, const TValue& value, TReadContext& context) {
    (static_cast<T&>(instance).*setter)(context.Root()->FindMethod<Signature>(ValueAsIdent(value)));
  };
}

template <typename Signature, typename T>
TPropertySetter Event(TMethodPtr<Signature> T::*field)
{
  return [field](TPersistent& instance, const TValue& value, TReadContext& context) {
    static_cast<T&>(instance).*field = context.Root()->FindMethod<Signature>(ValueAsIdent(value));
  };
}

// A property stored straight in a public field, read with the converters
// the setters use.
template <typename T, typename F, typename Convert>
TPropertySetter Field(F T::*field, Convert convert)
{
  return [field, convert](TPersistent& instance, const TValue& value, TReadContext&) {
    static_cast<T&>(instance).*field = convert(value);
  };
}

template <typename T>
TPropertySetter Field(bool T::*field)
{
  return Field(field, ValueAsBoolean);
}

template <typename T>
TPropertySetter Field(std::string T::*field)
{
  return Field(field, [](const TValue& v) -> const std::string& { return ValueAsString(v); });
}

template <typename T>
TPropertySetter Field(int T::*field, int lowest, int highest)
{
  return Field(field, [lowest, highest](const TValue& v) { return ValueAsIntIn(v, lowest, highest); });
}

// A string list property: the stored lines replace the list's content.
template <typename T>
TPropertySetter Strings(TStrings* (T::*getter)() const)
{
  return [getter](TPersistent& instance, const TValue& value, TReadContext&) {
    if (value.kind != TValue::Kind::List)
      throw EReadError("String list expected");
    std::vector<std::string> lines;
    for (const TValue& line : value.list)
      lines.push_back(ValueAsString(line));
    TStrings* strings = (static_cast<T&>(instance).*getter)();
    strings->Clear();
    for (const std::string& line : lines)
      strings->Add(line);
  };
}

// A property stored for the designer that has no effect at run time.
TPropertySetter Ignored();

} // namespace Prop
