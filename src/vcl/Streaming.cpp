/*
 * Builds components from a definition, given as text or as a parsed tree, into a root that exists
 * already. Ancestor definitions are read first, then the root's own; each read sets an object's
 * properties and then goes down to its children. References between components are collected on
 * the way and resolved once the tree stands, and only then are the components told that they are
 * loaded. A frame is read by a nested reader linked to the one that placed it. Errors are given
 * the place they came from, and a failed read destroys the components it created.
 */
#include "vcl/Streaming.h"

#include "vcl/Resources.h"
#include "vcl/Storing.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

#include <exception>
#include <functional>
#include <new>
#include <optional>

using Definition::Location;
using Definition::ObjectKind;
using Definition::ObjectNode;
using Definition::PropertyNode;

namespace {

// An error that names its place already, which a collection's place around
// it must not name again.
class EPlacedReadError : public EReadError {
public:
  using EReadError::EReadError;
};

// Errors of the library's code and of the standard library carry no place;
// the reader adds it. Running out of memory stays what it is.
template <typename Action>
void AtLocation(const Location& where, Action action)
{
  // The narrow handlers must come first: a placed error caught as Exception would get a second
  // place, and bad_alloc caught as std::exception would turn into a read error.
  try {
    action();
  } catch (const EPlacedReadError&) {
    throw;
  } catch (const Exception& error) {
    throw EPlacedReadError(where.Message(error.Message()));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    throw EPlacedReadError(where.Message(error.what()));
  }
}

// The library keeps a class's own definition under the class's name.
std::optional<std::string_view> ClassDefinition(std::string_view className)
{
  const TResourceData data = FindResource(className);
  // Empty data counts as no definition, which both callers skip without an error. The view copies
  // nothing, so the resource's bytes must stay put while it is parsed.
  if (data.empty())
    return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

} // namespace

// Builds a parsed definition into its root; the friend of TComponent that may
// switch csLoading and call Loaded.
class TReader final : public TReadContext {
public:
  // `outer` reads the definition that placed this root, a frame, which keeps
  // the name that definition gave it.
  TReader(TComponent* root, const TClassInfo& rootClass, const TReader* outer)
      : root_(root),
        rootClass_(rootClass),
        outer_(outer)
  {}

  void Read(const ObjectNode& definition);
  TComponent* Root() const override { return root_; }
  void AddFixup(std::string name, std::function<void(TComponent*)> resolve) override;
  void ReadItem(TPersistent& item, const TClassInfo& info, const TStoredItem& stored, int index) override;

private:
  struct Fixup {
    std::string name;
    std::function<void(TComponent*)> resolve;
    Location where;
  };
  struct Touched {
    TComponent* component;
    Location where;
  };

  void ReadAncestors(const TClassInfo* info);
  void ReadDefinition(const ObjectNode& node, const TClassInfo& info);
  void ReadRoot(const ObjectNode& node, const TClassInfo& info);
  void ReadComponent(const ObjectNode& node, TComponent* parent, TComponent* ancestor, const std::string& parentPath);
  TComponent* CreateComponent(const ObjectNode& node, const Location& where);
  TComponent* FindInherited(const ObjectNode& node, TComponent* ancestor, const Location& where);
  void Touch(TComponent* component, const Location& where);
  void ReadFrame(TComponent& frame, const TClassInfo& info, const Location& where);
  void ReadProperties(TPersistent& instance, const TClassInfo& info, const std::vector<PropertyNode>& properties,
      const std::string& path);
  void ReadChildren(const ObjectNode& node, TComponent* parent, TComponent* ancestor, const std::string& path);
  const TClassInfo& FindClass(const std::string& className, const Location& where) const;
  Location At(int line, std::string path, std::string property = {}) const;
  void ResolveFixups();
  TComponent* FindReference(std::string_view name) const;
  void CallLoaded();
  void DestroyCreated();

  TComponent* root_;
  const TClassInfo& rootClass_;
  const TReader* outer_;
  bool binary_ = false;
  Location rootWhere_;
  std::vector<Touched> created_;
  std::vector<Touched> loaded_;
  std::vector<Fixup> fixups_;
  Location current_;
};

void TReader::Read(const ObjectNode& definition)
{
  try {
    root_->IncludeState(csLoading);
    // Starts at the parent class, as the root's own definition is the one passed in.
    if (definition.kind == ObjectKind::Inherited)
      ReadAncestors(rootClass_.Parent());
    ReadDefinition(definition, rootClass_);
    // References are set before any Loaded runs here, so that Loaded can use them.
    ResolveFixups();
    CallLoaded();
  } catch (...) {
    DestroyCreated();
    root_->ExcludeState(csLoading);
    throw;
  }
}

void TReader::AddFixup(std::string name, std::function<void(TComponent*)> resolve)
{
  // Keeps the place now, since current_ has moved on by the time the reference is resolved.
  fixups_.push_back(Fixup{std::move(name), std::move(resolve), current_});
}

// An inherited definition reads over its ancestors' own, the oldest first.
void TReader::ReadAncestors(const TClassInfo* info)
{
  if (info == nullptr)
    return;
  // For a class C over B over A this reads A and then B, and Read goes on with C. Classes without
  // a definition are passed over.
  ReadAncestors(info->Parent());
  if (const auto text = ClassDefinition(info->Name()))
    ReadDefinition(Definition::Parse(*text), *info);
}

void TReader::ReadDefinition(const ObjectNode& node, const TClassInfo& info)
{
  binary_ = node.binary;
  ReadRoot(node, info);
}

void TReader::ReadRoot(const ObjectNode& node, const TClassInfo& info)
{
  const Location where = At(node.line, node.name);
  rootWhere_ = where;
  if (!SameText(node.className, info.Name()))
    throw EPlacedReadError(where.Message("Class " + std::string(info.Name()) + " expected, found " + node.className));
  // Each definition in an ancestor chain renames the root, so the name in the root's own
  // definition, read last, is the one that stays.
  if (outer_ == nullptr)
    AtLocation(where, [&] { root_->SetName(node.name); });
  ReadProperties(*root_, info, node.properties, node.name);
  ReadChildren(node, root_, root_, node.name);
}

// `ancestor` holds the components that `inherited` objects name: the root,
// or the frame that an `inline` object placed.
void TReader::ReadComponent(
    const ObjectNode& node, TComponent* parent, TComponent* ancestor, const std::string& parentPath)
{
  const std::string path = parentPath + "." + (node.name.empty() ? node.className : node.name);
  const Location where = At(node.line, path);
  TComponent* component =
      node.kind == ObjectKind::Inherited ? FindInherited(node, ancestor, where) : CreateComponent(node, where);
  // Parented before the properties, so that setters find the component in its place.
  AtLocation(where, [&] { component->SetParentComponent(parent); });
  const TClassInfo& info = FindClass(node.className, where);
  if (node.kind == ObjectKind::Inline)
    ReadFrame(*component, info, where);
  ReadProperties(*component, info, node.properties, path);
  ReadChildren(node, component, node.kind == ObjectKind::Inline ? component : ancestor, path);
}

TComponent* TReader::CreateComponent(const ObjectNode& node, const Location& where)
{
  const TClassInfo& info = FindClass(node.className, where);
  TComponent* component = nullptr;
  AtLocation(where, [&] { component = info.Create(root_); });
  // Recorded before SetName, which may throw, so that a component with a refused name is still
  // destroyed.
  created_.push_back(Touched{component, where});
  Touch(component, where);
  AtLocation(where, [&] { component->SetName(node.name); });
  return component;
}

TComponent* TReader::FindInherited(const ObjectNode& node, TComponent* ancestor, const Location& where)
{
  TComponent* component = ancestor->FindComponent(node.name);
  if (component == nullptr || node.name.empty())
    throw EPlacedReadError(where.Message("Ancestor for '" + node.name + "' not found"));
  if (!SameText(component->ClassName(), node.className))
    throw EPlacedReadError(
        where.Message("Class " + std::string(component->ClassName()) + " expected, found " + node.className));
  Touch(component, where);
  return component;
}

// Every component that the read creates or reads over is loading until all
// are read, then told that they are loaded, once each.
void TReader::Touch(TComponent* component, const Location& where)
{
  // A component created by an ancestor's definition is still loading when a later definition reads
  // over it, so it is not listed twice.
  if (component->Loading())
    return;
  component->IncludeState(csLoading);
  loaded_.push_back(Touched{component, where});
}

// A frame reads its class's own definition, as its own root, before the
// form's changes to it.
void TReader::ReadFrame(TComponent& frame, const TClassInfo& info, const Location& where)
{
  const auto text = ClassDefinition(info.Name());
  if (!text)
    return;
  // Stops endless nesting: if A places B and B's definition places A, the walk from B's reader
  // through outer_ reaches A and throws. Classes are compared by address, so each needs a single
  // TClassInfo.
  for (const TReader* reader = this; reader != nullptr; reader = reader->outer_)
    if (&reader->rootClass_ == &info)
      throw EPlacedReadError(
          where.Message("Class " + std::string(info.Name()) + " cannot be placed inside its own definition"));
  AtLocation(where, [&] { TReader(&frame, info, this).Read(Definition::Parse(*text)); });
  // The nested read has already called Loaded on the frame, so the loading state goes back on for
  // the form's changes. The frame has been in loaded_ since CreateComponent and gets Loaded once
  // more at the end.
  frame.IncludeState(csLoading);
}

void TReader::ReadProperties(
    TPersistent& instance, const TClassInfo& info, const std::vector<PropertyNode>& properties, const std::string& path)
{
  for (const PropertyNode& property : properties) {
    // Set before the setter runs, because the setter may call back into AddFixup or ReadItem.
    current_ = At(property.line, path, property.name);
    const TProperty* found = info.FindProperty(property.name);
    if (found == nullptr)
      throw EPlacedReadError(current_.Message("Unknown property of class " + std::string(info.Name())));
    AtLocation(current_, [&] { found->Setter()(instance, property.value, *this); });
  }
}

// Errors name the item's property, under the collection's path with the
// item's place: "Form.Bar.Panels[1].Width".
void TReader::ReadItem(TPersistent& item, const TClassInfo& info, const TStoredItem& stored, int index)
{
  // ReadProperties overwrites current_, so the collection's place is copied and put back.
  // AtLocation around the collection's setter holds a reference to current_, so without this a
  // later error there would name the item's last property.
  const Location collection = current_;
  ReadProperties(
      item, info, stored.properties, collection.path + "." + collection.property + "[" + IntToStr(index) + "]");
  current_ = collection;
}

void TReader::ReadChildren(const ObjectNode& node, TComponent* parent, TComponent* ancestor, const std::string& path)
{
  for (const ObjectNode& child : node.children)
    ReadComponent(child, parent, ancestor, path);
}

// The root's published fields name the classes of its own components, which
// need no registration.
const TClassInfo& TReader::FindClass(const std::string& className, const Location& where) const
{
  if (const TClassInfo* info = root_->FindFieldClass(className))
    return *info;
  if (const TClassInfo* info = GetClass(className))
    return *info;
  throw EPlacedReadError(where.Message("Unknown class " + className));
}

Location TReader::At(int line, std::string path, std::string property) const
{
  return Location{line, std::move(path), std::move(property), binary_};
}

void TReader::ResolveFixups()
{
  for (const Fixup& fixup : fixups_) {
    TComponent* target = FindReference(fixup.name);
    if (target == nullptr)
      throw EPlacedReadError(fixup.where.Message("Unresolved reference to '" + fixup.name + "'"));
    AtLocation(fixup.where, [&] { fixup.resolve(target); });
  }
}

TComponent* TReader::FindReference(std::string_view name) const
{
  // FindComponent looks among what the root owns, so the root's own name is tested first. A
  // frame's reader searches from the frame, not from the form.
  if (SameText(name, root_->Name()))
    return root_;
  return root_->FindComponent(name);
}

void TReader::CallLoaded()
{
  // The root is not in loaded_, so it is called here, ahead of the others; these follow in the
  // order they were first touched.
  AtLocation(rootWhere_, [&] { root_->Loaded(); });
  for (const Touched& read : loaded_)
    AtLocation(read.where, [&] { read.component->Loaded(); });
}

void TReader::DestroyCreated()
{
  // Newest first, so that a child goes before the parent it was placed in. What a frame's
  // definition created belongs to the frame and goes with it.
  while (!created_.empty()) {
    delete created_.back().component;
    created_.pop_back();
  }
}

void ReadComponentTree(TComponent* root, const ObjectNode& definition)
{
  const std::string rootClass(root->ClassName());
  const TClassInfo* info = GetClass(rootClass);
  if (info == nullptr)
    throw EPlacedReadError(Location{definition.line, definition.name, "", definition.binary}.Message(
        "Class " + rootClass + " is not registered"));
  TReader(root, *info, nullptr).Read(definition);
}

void ReadComponentText(TComponent* root, std::string_view text)
{
  // Parsing finishes before the root is touched, so text that does not parse leaves it unchanged.
  ReadComponentTree(root, Definition::Parse(text));
}
