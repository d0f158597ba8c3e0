#pragma once

#include "vcl/Classes.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

class TClassInfo;
class TProperty;

namespace Prop {
TProperty Inherited();
}

// What a property setter may ask of the reader that calls it.
class TReadContext {
public:
  virtual ~TReadContext() = default;
  virtual TComponent* Root() const = 0;
  // `resolve` runs with the component named `name` once every component of
  // the definition exists.
  virtual void AddFixup(std::string name, std::function<void(TComponent*)> resolve) = 0;
  // Sets the properties of item `index` of the collection property being
  // read, through the property table of the item's class.
  virtual void ReadItem(TPersistent& item, const TClassInfo& info, const TStoredItem& stored, int index) = 0;
};

// What a property getter may ask of the writer that calls it.
class TWriteContext {
public:
  virtual ~TWriteContext() = default;
  virtual const TComponent& Root() const = 0;
  // The properties of `instance` that a definition stores, as `info` declares
  // them: the properties of a collection's item.
  virtual std::vector<TStoredProperty> StoreProperties(const TPersistent& instance, const TClassInfo& info) = 0;
};

// Sets one property of an instance from a stored value; raises EReadError when
// the value does not fit the property.
using TPropertySetter = std::function<void(TPersistent& instance, const TValue& value, TReadContext& context)>;
// Reads one property of an instance back as a stored value; none when there is
// nothing to store (a nil reference, an unassigned event, an empty list).
// Raises EWriteError when the value cannot be stored.
using TPropertyGetter = std::function<std::optional<TValue>(const TPersistent& instance, TWriteContext& context)>;
using TStoredCondition = std::function<bool(const TPersistent& instance)>;

// The stored condition of a property that another one stores.
inline bool NeverStored(const TPersistent&)
{
  return false;
}

// A published property as the definition reader and writer see it. The
// writer leaves it out when its value is the declared default, given as the
// definition's text of it ("alNone", "True", "[akLeft, akTop]", "''"), or
// when its stored condition does not hold; a property without a getter is
// read and never written.
class TProperty {
public:
  TProperty(TPropertySetter setter, TPropertyGetter getter = nullptr)
      : setter_(std::move(setter)),
        getter_(std::move(getter))
  {}

  TProperty Default(std::string text) const;
  // Written whatever its value: takes back an ancestor's default.
  TProperty NoDefault() const;
  TProperty Stored(TStoredCondition stored) const;
  // Written after the published properties, as the library writes what a
  // class stores beside them: a component's design position, the form's
  // pixels per inch.
  TProperty AfterPublished() const;

  const TPropertySetter& Setter() const { return setter_; }
  const TPropertyGetter& Getter() const { return getter_; }
  const std::optional<std::string>& DefaultText() const { return default_; }
  bool IsStored(const TPersistent& instance) const { return !stored_ || stored_(instance); }
  bool IsAfterPublished() const { return after_published_; }

private:
  friend class TClassInfo;
  friend TProperty Prop::Inherited();
  // This property with the default and the stored condition that
  // `redeclared` gives.
  TProperty Redeclared(const TProperty& redeclared) const;

  TPropertySetter setter_;
  TPropertyGetter getter_;
  std::optional<std::string> default_;
  TStoredCondition stored_;
  bool after_published_ = false;
  bool inherited_ = false;
  bool default_given_ = false;
};

using TPropertyList = std::initializer_list<std::pair<const char*, TProperty>>;
using TPropertyNames = std::vector<const char*>;

// Shared by a class and its descendants.
struct TPublishedProperty {
  std::string name;
  std::shared_ptr<const TProperty> property;
};

// A class as the stored definition reader and writer know it: name, how to
// create one, and its published properties (dotted names for
// sub-properties) in the order the library writes them: its ancestors'
// first, then its own as it declares them, then those written after the
// published ones. Declaring an inherited name again (Prop::Inherited) keeps
// the ancestor's property and its place and may change its default or its
// stored condition.
class TClassInfo {
public:
  using Factory = TComponent* (*)(TComponent* owner);

  TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties);
  // A class that publishes only some of its ancestors' properties names those
  // that keep their ancestors' places (a name covers its sub-properties); it
  // places the others it republishes in its list as Prop::Inherited, and the
  // rest are unknown to it.
  TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties,
      TPropertyNames keptInPlace);

  std::string_view Name() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }
  bool CanCreate() const { return factory_ != nullptr; }
  TComponent* Create(TComponent* owner) const;
  // Names ignore case; nil for a name the class does not publish.
  const TProperty* FindProperty(std::string_view name) const;
  const std::vector<TPublishedProperty>& Properties() const { return properties_; }
  bool InheritsFrom(const TClassInfo& other) const;

private:
  void Declare(const std::string& name, const TProperty& property, bool restricted);
  void Republish(const std::string& name, const TProperty& property);
  void Redeclare(const std::string& name, const TProperty& property);
  void Add(const std::string& name, const TProperty& property);
  void Index();

  std::string name_;
  const TClassInfo* parent_;
  Factory factory_;
  std::vector<TPublishedProperty> properties_;
  std::map<std::string, std::size_t> index_;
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
const std::vector<TStoredItem>& ValueAsCollection(const TValue& value);

// Stored values, as getters give them.
TValue IntegerValue(long long value);
TValue IdentValue(std::string ident);
TValue StringValue(std::string text);
TValue SetValue(std::vector<std::string> members);
TValue BinaryValue(std::vector<unsigned char> bytes);
TValue ListValue(std::vector<TValue> values);
TValue CollectionValue(std::vector<TStoredItem> items);

inline TValue StoredValue(bool value)
{
  return IdentValue(value ? "True" : "False");
}
inline TValue StoredValue(const std::string& value)
{
  return StringValue(value);
}
template <std::integral I>
TValue StoredValue(I value)
{
  return IntegerValue(value);
}

// How a reference to `target` is written: its name, or the root's; raises
// EWriteError for a component the root does not own, which no reader of the
// root's definition finds.
TValue ReferenceValue(const TComponent& target, const TComponent& root);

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

// The name a table gives `item`: its first, should it give more.
template <typename Names, typename E>
TValue EnumValue(const Names& names, E item)
{
  for (const auto& entry : names)
    if (entry.second == item)
      return IdentValue(entry.first);
  throw EWriteError("Value " + IntToStr(static_cast<long long>(item)) + " has no name");
}

// The members in the order of the table, which lists them in their order.
template <typename Names, typename E>
TValue SetValue(const Names& names, TSet<E> items)
{
  std::vector<std::string> members;
  for (const auto& entry : names)
    if (items.Contains(entry.second))
      members.emplace_back(entry.first);
  return SetValue(std::move(members));
}

// Builders of properties of the common shapes: from a setter alone, a
// property read and never written; from a getter and a setter, or a field,
// one written back as well.
namespace Prop {

template <typename T, typename Arg, typename Convert>
TPropertySetter Setter(void (T::*setter)(Arg), Convert convert)
{
  return [setter, convert](TPersistent& instance, const TValue& value, TReadContext&) {
    (static_cast<T&>(instance).*setter)(convert(value));
  };
}

// Reads the value through `getter` and turns it into a stored value with
// `store`.
template <typename T, typename R, typename Store>
TPropertyGetter Getter(R (T::*getter)() const, Store store)
{
  return [getter, store](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
    return store((static_cast<const T&>(instance).*getter)());
  };
}

template <typename T, typename R, typename Arg, typename Convert>
TProperty Accessors(R (T::*getter)() const, void (T::*setter)(Arg), Convert convert)
{
  return TProperty(Setter(setter, convert), Getter(getter, [](const auto& value) { return StoredValue(value); }));
}

template <typename T>
TPropertySetter Integer(void (T::*setter)(int))
{
  return Setter(setter, ValueAsInt);
}

template <typename T>
TProperty Integer(int (T::*getter)() const, void (T::*setter)(int))
{
  return Accessors(getter, setter, ValueAsInt);
}

// An integer property whose value must lie from `lowest` to `highest`.
template <typename T>
TProperty Integer(int (T::*getter)() const, void (T::*setter)(int), int lowest, int highest)
{
  return Accessors(getter, setter, [lowest, highest](const TValue& v) { return ValueAsIntIn(v, lowest, highest); });
}

template <typename T>
TPropertySetter Boolean(void (T::*setter)(bool))
{
  return Setter(setter, ValueAsBoolean);
}

template <typename T>
TProperty Boolean(bool (T::*getter)() const, void (T::*setter)(bool))
{
  return Accessors(getter, setter, ValueAsBoolean);
}

template <typename T>
TPropertySetter String(void (T::*setter)(const std::string&))
{
  return Setter(setter, [](const TValue& v) -> const std::string& { return ValueAsString(v); });
}

// An empty string is not written, as the library writes strings.
template <typename T>
TProperty String(const std::string& (T::*getter)() const, void (T::*setter)(const std::string&))
{
  return Accessors(getter, setter, [](const TValue& v) -> const std::string& {
    return ValueAsString(v);
  }).Default("''");
}

template <typename T, typename E>
TPropertySetter Enum(void (T::*setter)(E), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return Setter(setter, [table](const TValue& value) { return ValueAsEnum(value, table); });
}

template <typename T, typename E>
TProperty Enum(E (T::*getter)() const, void (T::*setter)(E), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return TProperty(Setter(setter, [table](const TValue& value) { return ValueAsEnum(value, table); }),
      Getter(getter, [table](E value) { return EnumValue(table, value); }));
}

template <typename T, typename E>
TPropertySetter Set(void (T::*setter)(TSet<E>), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return Setter(setter, [table](const TValue& value) { return ValueAsSet(value, table); });
}

template <typename T, typename E>
TProperty Set(TSet<E> (T::*getter)() const, void (T::*setter)(TSet<E>), TEnumNames<E> names)
{
  std::vector<std::pair<const char*, E>> table(names);
  return TProperty(Setter(setter, [table](const TValue& value) { return ValueAsSet(value, table); }),
      Getter(getter, [table](TSet<E> value) { return SetValue(table, value); }));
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

// Nil is not written.
template <typename R, typename T>
TProperty Reference(R* (T::*getter)() const, void (T::*setter)(R*))
{
  return TProperty(Reference(setter), [getter](const TPersistent& instance, TWriteContext& context) {
    const R* target = (static_cast<const T&>(instance).*getter)();
    return target == nullptr ? std::nullopt : std::optional<TValue>(ReferenceValue(*target, context.Root()));
  });
}

// The name under which the root publishes `method`; none for nil. Raises
// EWriteError for a method the root does not publish, which no reader of
// the root's definition could bind.
template <typename Signature>
std::optional<TValue> EventValue(const TMethodPtr<Signature>& method, TWriteContext& context)
{
  if (!method)
    return std::nullopt;
  const std::string name = context.Root().MethodName(method);
  if (name.empty())
    throw EWriteError("The handler is not a published method of " + context.Root().Name());
  return IdentValue(name);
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
TProperty Event(const TMethodPtr<Signature>& (T::*getter)() const, void (T::*setter)(TMethodPtr<Signature>))
{
  return TProperty(Event(setter), [getter](const TPersistent& instance, TWriteContext& context) {
    return EventValue((static_cast<const T&>(instance).*getter)(), context);
  });
}

template <typename Signature, typename T>
TProperty Event(TMethodPtr<Signature> T::*field)
{
  return TProperty(
      [field](TPersistent& instance, const TValue& value, TReadContext& context) {
        static_cast<T&>(instance).*field = context.Root()->FindMethod<Signature>(ValueAsIdent(value));
      },
      [field](const TPersistent& instance, TWriteContext& context) {
        return EventValue(static_cast<const T&>(instance).*field, context);
      });
}

// A property stored straight in a public field, read with the converters
// the setters use.
template <typename T, typename F, typename Convert>
TProperty Field(F T::*field, Convert convert)
{
  return TProperty([field, convert](TPersistent& instance, const TValue& value,
                       TReadContext&) { static_cast<T&>(instance).*field = convert(value); },
      [field](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        return StoredValue(static_cast<const T&>(instance).*field);
      });
}

template <typename T>
TProperty Field(bool T::*field)
{
  return Field(field, ValueAsBoolean);
}

template <typename T>
TProperty Field(std::string T::*field)
{
  return Field(field, [](const TValue& v) -> const std::string& { return ValueAsString(v); }).Default("''");
}

template <typename T>
TProperty Field(int T::*field, int lowest, int highest)
{
  return Field(field, [lowest, highest](const TValue& v) { return ValueAsIntIn(v, lowest, highest); });
}

// A string list property: the stored lines replace the list's content. An
// empty list is not written.
template <typename T>
TProperty Strings(TStrings* (T::*getter)() const)
{
  return TProperty(
      [getter](TPersistent& instance, const TValue& value, TReadContext&) {
        if (value.kind != TValue::Kind::List)
          throw EReadError("String list expected");
        std::vector<std::string> lines;
        for (const TValue& line : value.list)
          lines.push_back(ValueAsString(line));
        TStrings* strings = (static_cast<T&>(instance).*getter)();
        strings->Clear();
        for (const std::string& line : lines)
          strings->Add(line);
      },
      [getter](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        const TStrings* strings = (static_cast<const T&>(instance).*getter)();
        if (strings->Count() == 0)
          return std::nullopt;
        std::vector<TValue> lines;
        for (int i = 0; i < strings->Count(); ++i)
          lines.push_back(StringValue(strings->Get(i)));
        return ListValue(std::move(lines));
      });
}

// A collection property: the stored items replace the collection's, each
// item's properties set through the property table of the items' class. The
// collection offers Clear, Add (answering the new item), Count and Items. An
// empty collection is not written.
template <typename T, typename C>
TProperty Collection(C* (T::*getter)() const, const TClassInfo& items)
{
  const TClassInfo* info = &items;
  return TProperty(
      [getter, info](TPersistent& instance, const TValue& value, TReadContext& context) {
        const std::vector<TStoredItem>& stored = ValueAsCollection(value);
        C* collection = (static_cast<T&>(instance).*getter)();
        collection->Clear();
        for (std::size_t i = 0; i < stored.size(); ++i)
          context.ReadItem(*collection->Add(), *info, stored[i], static_cast<int>(i));
      },
      [getter, info](const TPersistent& instance, TWriteContext& context) -> std::optional<TValue> {
        const C* collection = (static_cast<const T&>(instance).*getter)();
        if (collection->Count() == 0)
          return std::nullopt;
        std::vector<TStoredItem> stored;
        for (int i = 0; i < collection->Count(); ++i)
          stored.push_back(TStoredItem{std::nullopt, 0, context.StoreProperties(*collection->Items(i), *info)});
        return CollectionValue(std::move(stored));
      });
}

// Publishes an ancestor's property again, in a class that places it
// (TClassInfo), or with a new default or stored condition.
TProperty Inherited();

} // namespace Prop
