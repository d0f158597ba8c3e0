/*
 * Builds the table of published properties for each class, finds classes by name, and converts
 * stored values to and from C++ types. A TClassInfo starts from its parent's finished list,
 * applies its own declarations in order and then indexes the result, so a parent has to be
 * constructed before its descendants and lookups never climb the hierarchy. Lists share their
 * immutable TProperty objects; a change puts a new object in the descendant's list and leaves the
 * ancestor's alone. Faulty declarations raise std::logic_error, whereas values of the wrong kind
 * raise EReadError.
 */
#include "vcl/TypInfo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The part of a dotted name before its first dot.
std::string_view Head(std::string_view name)
{
  return name.substr(0, name.find('.'));
}

// The property `name` or one of its sub-properties.
bool Covers(std::string_view name, std::string_view property)
{
  // "Font" covers "Font" and "Font.Color", but "Font.Color" does not cover "Font". Only the first
  // dot counts, so "A.B" does not cover "A.B.C".
  return SameText(name, property) || SameText(name, Head(property));
}

[[noreturn]] void BadDeclaration(std::string_view className, std::string_view property, const char* what)
{
  throw std::logic_error(std::string(className) + "." + std::string(property) + ": " + what);
}

}

// Like the other modifiers, returns a changed copy, so calls can be chained. The flag records that
// a default was stated, which Redeclared needs to tell a stated default from silence.
TProperty TProperty::Default(std::string text) const
{
  TProperty property = *this;
  property.default_ = std::move(text);
  property.default_given_ = true;
  return property;
}

// An empty default_ with the flag set means "explicitly none": in a redeclaration it removes the
// inherited default, where an unset flag would keep it.
TProperty TProperty::NoDefault() const
{
  TProperty property = *this;
  property.default_.reset();
  property.default_given_ = true;
  return property;
}

TProperty TProperty::Stored(TStoredCondition stored) const
{
  TProperty property = *this;
  property.stored_ = std::move(stored);
  return property;
}

TProperty TProperty::AfterPublished() const
{
  TProperty property = *this;
  property.after_published_ = true;
  return property;
}

// Starts from the inherited property and overlays only what the redeclaration states, a default or
// a stored condition. Everything else stays the ancestor's, including whether it is written after
// the published properties.
TProperty TProperty::Redeclared(const TProperty& redeclared) const
{
  TProperty property = *this;
  if (redeclared.default_given_)
    property.default_ = redeclared.default_;
  if (redeclared.stored_)
    property.stored_ = redeclared.stored_;
  return property;
}

// A marker rather than a usable property: Declare sees the flag and looks up the ancestor's
// property of that name, taking from this one only the default and stored condition.
TProperty Prop::Inherited()
{
  TProperty property(nullptr);
  property.inherited_ = true;
  return property;
}

// Publishes everything the parent does. The list is copied here once, and parent_ is kept as a
// plain pointer, so the parent has to outlive this object.
TClassInfo::TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties)
    : name_(name),
      parent_(parent),
      factory_(factory)
{
  if (parent_ != nullptr)
    properties_ = parent_->properties_;
  for (const auto& [property, declared] : properties)
    Declare(property, declared, false);
  // Indexing comes last because the declarations can erase and append entries, which shifts
  // positions.
  Index();
}

// Hides the parent's properties except those named. Names in keptInPlace keep the ancestor's
// relative order; those republished through Prop::Inherited follow in the order of the
// declarations.
TClassInfo::TClassInfo(std::string_view name, const TClassInfo* parent, Factory factory, TPropertyList properties,
    TPropertyNames keptInPlace)
    : name_(name),
      parent_(parent),
      factory_(factory)
{
  if (parent_ != nullptr)
    for (const TPublishedProperty& inherited : parent_->properties_)
      if (std::any_of(
              keptInPlace.begin(), keptInPlace.end(), [&](const char* kept) { return Covers(kept, inherited.name); }))
        properties_.push_back(inherited);
  for (const auto& [property, declared] : properties)
    Declare(property, declared, true);
  Index();
}

void TClassInfo::Declare(const std::string& name, const TProperty& property, bool restricted)
{
  // A property with accessors of its own is added the same way in both kinds of class. An
  // inherited one must be fetched from the parent when the class is restricted, since its own list
  // may not hold it.
  if (!property.inherited_)
    Add(name, property);
  else if (restricted)
    Republish(name, property);
  else
    Redeclare(name, property);
}

// An ancestor's property published again in a class that hides the others
// takes the place the class gives it.
void TClassInfo::Republish(const std::string& name, const TProperty& property)
{
  if (parent_ == nullptr)
    BadDeclaration(name_, name, "no ancestor to republish from");
  bool found = false;
  for (const TPublishedProperty& inherited : parent_->properties_)
    if (Covers(name, inherited.name)) {
      // Sub-properties come along unchanged; the new default and stored condition go only to the
      // entry whose whole name matches.
      properties_.push_back(inherited);
      if (SameText(name, inherited.name))
        properties_.back().property = std::make_shared<const TProperty>(inherited.property->Redeclared(property));
      found = true;
    }
  if (!found)
    BadDeclaration(name_, name, "no such property to republish");
}

void TClassInfo::Redeclare(const std::string& name, const TProperty& property)
{
  const auto found = std::find_if(properties_.begin(), properties_.end(),
      [&](const TPublishedProperty& published) { return SameText(published.name, name); });
  if (found == properties_.end())
    BadDeclaration(name_, name, "no such property to redeclare");
  // Replaces the pointer instead of changing the object, which the parent's list still shares.
  found->property = std::make_shared<const TProperty>(found->property->Redeclared(property));
}

// A property of an ancestor's name is replaced in its place, unless one is
// written after the published properties and the other not.
void TClassInfo::Add(const std::string& name, const TProperty& property)
{
  const auto found = std::find_if(properties_.begin(), properties_.end(),
      [&](const TPublishedProperty& published) { return SameText(published.name, name); });
  auto declared = std::make_shared<const TProperty>(property);
  if (found != properties_.end() && found->property->IsAfterPublished() == property.IsAfterPublished()) {
    *found = TPublishedProperty{name, std::move(declared)};
    return;
  }
  // The old entry sits in the wrong group, so it is dropped and the new one appended; Index then
  // moves it to its group.
  if (found != properties_.end())
    properties_.erase(found);
  properties_.push_back(TPublishedProperty{name, std::move(declared)});
}

// Those written after the published properties go last, in their order.
void TClassInfo::Index()
{
  // An inherited list may already end in such properties, and ordinary ones this class appended
  // would otherwise stand behind them. Positions are final only after this, so the index is filled
  // afterwards.
  std::stable_partition(properties_.begin(), properties_.end(),
      [](const TPublishedProperty& published) { return !published.property->IsAfterPublished(); });
  index_.clear();
  for (std::size_t i = 0; i < properties_.size(); ++i)
    index_[UpperCase(properties_[i].name)] = i;
}

// A class without a factory counts as abstract; naming one in a definition is a read error, not a
// fault in the declarations.
TComponent* TClassInfo::Create(TComponent* owner) const
{
  if (factory_ == nullptr)
    throw EReadError("Cannot create an instance of abstract class " + name_);
  return factory_(owner);
}

// Ignores case and returns null for an unknown name. The pointer belongs to the class information
// and must not be used after it is gone.
const TProperty* TClassInfo::FindProperty(std::string_view name) const
{
  const auto found = index_.find(UpperCase(name));
  return found == index_.end() ? nullptr : properties_[found->second].property.get();
}

// Compares addresses, not names, and a class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
  for (const TClassInfo* info = this; info != nullptr; info = info->parent_)
    if (info == &other)
      return true;
  return false;
}

namespace {

// Created on first use, so classes can register from static initialisers in any file, whatever
// order those run in.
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

// Stores the address only, so info has to live as long as lookups can happen. A second class of
// the same name, ignoring case, replaces the first.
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
  // Checked while still a long long; after the cast an overflow could no longer be seen.
  if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
    throw EReadError("Integer out of range: " + IntToStr(integer));
  return static_cast<int>(integer);
}

// Both bounds are allowed values. With 0 to 10, 10 passes and 11 raises an error.
int ValueAsIntIn(const TValue& value, int lowest, int highest)
{
  const long long integer = ValueAsInteger(value);
  if (integer < lowest || integer > highest)
    throw EReadError(IntToStr(integer) + " is out of range (" + IntToStr(lowest) + " to " + IntToStr(highest) + ")");
  return static_cast<int>(integer);
}

// Whole numbers are accepted too, since a definition may write 5 for a floating-point property.
// Currency is held in ten-thousandths: a stored 20000 gives 2.
long double ValueAsFloat(const TValue& value)
{
  if (value.kind == TValue::Kind::Integer)
    return static_cast<long double>(value.integer);
  if (value.kind != TValue::Kind::Float)
    Expected("Number", value);
  return value.floatType == TValue::FloatType::Currency ? value.number / 10000 : value.number;
}

// Booleans are stored as identifiers, matched without regard to case. Integers fail in
// ValueAsIdent, and other identifiers here.
bool ValueAsBoolean(const TValue& value)
{
  const std::string& ident = ValueAsIdent(value);
  if (SameText(ident, "True"))
    return true;
  if (SameText(ident, "False"))
    return false;
  throw EReadError("Boolean expected, found '" + ident + "'");
}

// Returns a reference into value, so the result must not outlive it; ValueAsIdent and
// ValueAsCollection do the same.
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

const std::vector<TStoredItem>& ValueAsCollection(const TValue& value)
{
  if (value.kind != TValue::Kind::Collection)
    Expected("Collection", value);
  return value.collection;
}

// Leaves kind as a new TValue has it, so that default has to remain Integer for ValueAsInteger to
// accept the result.
TValue IntegerValue(long long value)
{
  TValue stored;
  stored.integer = value;
  return stored;
}

TValue IdentValue(std::string ident)
{
  TValue stored;
  stored.kind = TValue::Kind::Ident;
  stored.text = std::move(ident);
  return stored;
}

TValue StringValue(std::string text)
{
  TValue stored;
  stored.kind = TValue::Kind::String;
  stored.text = std::move(text);
  return stored;
}

// Members go to items as plain names, while ListValue fills list with whole values; kind tells a
// reader which field counts.
TValue SetValue(std::vector<std::string> members)
{
  TValue stored;
  stored.kind = TValue::Kind::Set;
  stored.items = std::move(members);
  return stored;
}

TValue ListValue(std::vector<TValue> values)
{
  TValue stored;
  stored.kind = TValue::Kind::List;
  stored.list = std::move(values);
  return stored;
}

TValue CollectionValue(std::vector<TStoredItem> items)
{
  TValue stored;
  stored.kind = TValue::Kind::Collection;
  stored.collection = std::move(items);
  return stored;
}

TValue BinaryValue(std::vector<unsigned char> bytes)
{
  TValue stored;
  stored.kind = TValue::Kind::Binary;
  stored.bytes = std::move(bytes);
  return stored;
}

// The root is tested first because it does not own itself. Other targets need the root as direct
// owner and a name, since the name is all that is stored and reading resolves it.
TValue ReferenceValue(const TComponent& target, const TComponent& root)
{
  if (&target == &root)
    return IdentValue(root.Name());
  if (target.Owner() != &root || target.Name().empty())
    throw EWriteError("'" + target.Name() + "' is not a component of " + root.Name());
  return IdentValue(target.Name());
}
