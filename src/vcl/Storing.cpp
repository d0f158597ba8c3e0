// The writer: components back to the tree of their stored definition.

#include "vcl/Storing.h"

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

using Definition::ObjectNode;

namespace {

// An error that names its place already, which the property around it must
// not name again.
class EPlacedWriteError : public EWriteError {
public:
  using EWriteError::EWriteError;
};

// Compares the written text, not the values; a property without a declared default is stored
// whatever it holds. A TabStop of true is written as True, matches TButton's default and is left
// out.
bool IsDefault(const TValue& value, const TProperty& property)
{
  return property.DefaultText() && Definition::WriteValue(value) == property.DefaultText();
}

class TWriter final : public TWriteContext {
public:
  explicit TWriter(const TComponent& root) : root_(root) {}

  ObjectNode Store() { return StoreObject(root_, root_.Name()); }
  const TComponent& Root() const override { return root_; }
  // Also reached through TWriteContext, so a getter given this writer can store nested objects and
  // land here again.
  std::vector<TStoredProperty> StoreProperties(const TPersistent& instance, const TClassInfo& info) override;

private:
  ObjectNode StoreObject(const TComponent& component, const std::string& path);
  const TClassInfo& ClassOf(const TComponent& component) const;
  std::optional<TValue> ReadBack(const TPersistent& instance, const TPublishedProperty& published);

  const TComponent& root_;
  // Where the writer is: the component's path, then the properties down to
  // a collection item's.
  std::string path_;
};

ObjectNode TWriter::StoreObject(const TComponent& component, const std::string& path)
{
  ObjectNode node;
  node.name = component.Name();
  node.className = std::string(component.ClassName());
  // Set before the properties are read and not needed afterwards, since each child sets path_ to
  // its own, such as Form1.Panel1.Button1.
  path_ = path;
  node.properties = StoreProperties(component, ClassOf(component));
  const auto store = [&](TComponent* child) {
    node.children.push_back(StoreObject(*child, path + "." + child->Name()));
  };
  component.GetChildren(store, &root_);
  // GetChildren hands over the components that sit in a parent. The rest that the root owns are
  // added here, for the root alone; without the HasParent test the controls would be stored twice.
  if (&component == &root_)
    for (int i = 0; i < root_.ComponentCount(); ++i)
      if (!root_.Components(i)->HasParent())
        store(root_.Components(i));
  return node;
}

// As the reader finds it: through the root's published fields, then the
// registered classes.
const TClassInfo& TWriter::ClassOf(const TComponent& component) const
{
  const std::string className(component.ClassName());
  if (const TClassInfo* info = root_.FindFieldClass(className))
    return *info;
  if (const TClassInfo* info = GetClass(className))
    return *info;
  throw EWriteError(path_ + ": Class " + className + " is not registered");
}

std::vector<TStoredProperty> TWriter::StoreProperties(const TPersistent& instance, const TClassInfo& info)
{
  std::vector<TStoredProperty> stored;
  for (const TPublishedProperty& published : info.Properties()) {
    const TProperty& property = *published.property;
    // A property that cannot be read back is skipped, as is one whose getter gives no value below.
    if (!property.Getter() || !property.IsStored(instance))
      continue;
    std::optional<TValue> value = ReadBack(instance, published);
    if (value && !IsDefault(*value, property))
      stored.push_back(TStoredProperty{published.name, 0, std::move(*value)});
  }
  return stored;
}

std::optional<TValue> TWriter::ReadBack(const TPersistent& instance, const TPublishedProperty& published)
{
  const std::string outer = path_;
  path_ += "." + published.name;
  // The innermost property puts its path on the error; the levels around it see EPlacedWriteError
  // and pass it on. path_ is not restored on failure, as an error ends the whole write.
  try {
    std::optional<TValue> value = published.property->Getter()(instance, *this);
    path_ = outer;
    return value;
  } catch (const EPlacedWriteError&) {
    throw;
  } catch (const Exception& error) {
    throw EPlacedWriteError(path_ + ": " + error.Message());
  }
}

}

ObjectNode StoreComponent(const TComponent& root)
{
  return TWriter(root).Store();
}

std::string WriteComponentText(const TComponent& root)
{
  return Definition::Write(StoreComponent(root));
}
