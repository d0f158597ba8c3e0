#include "vcl/Streaming.h"

#include "vcl/DefinitionParser.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <system_error>

using Definition::Location;
using Definition::ObjectNode;
using Definition::PropertyNode;

namespace {

// Errors of the library's code and of the standard library carry no place;
// the reader adds it. Running out of memory stays what it is.
template <typename Action>
void AtLocation(const Location& where, Action action)
{
  try {
    action();
  } catch (const Exception& error) {
    throw EReadError(where.Message(error.Message()));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    throw EReadError(where.Message(error.what()));
  }
}

} // namespace

// Builds a parsed definition into its root; the friend of TComponent that may
// switch csLoading and call Loaded.
class TReader final : public TReadContext {
public:
  explicit TReader(TComponent* root) : root_(root) {}

  void Read(const ObjectNode& definition);
  TComponent* Root() const override { return root_; }
  void AddFixup(std::string name, std::function<void(TComponent*)> resolve) override;

private:
  struct Fixup {
    std::string name;
    std::function<void(TComponent*)> resolve;
    Location where;
  };
  struct Created {
    TComponent* component;
    Location where;
  };

  void ReadRoot(const ObjectNode& node);
  void ReadComponent(const ObjectNode& node, TComponent* parent, const std::string& parentPath);
  void ReadProperties(TComponent& instance, const TClassInfo& info, const ObjectNode& node, const std::string& path);
  void ReadChildren(const ObjectNode& node, TComponent* parent, const std::string& path);
  const TClassInfo& FindClass(const std::string& className, const Location& where) const;
  void ResolveFixups();
  TComponent* FindReference(std::string_view name) const;
  void CallLoaded();
  void DestroyCreated();

  TComponent* root_;
  Location rootWhere_;
  std::vector<Created> created_;
  std::vector<Fixup> fixups_;
  Location current_;
};

void TReader::Read(const ObjectNode& definition)
{
  try {
    ReadRoot(definition);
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
  fixups_.push_back(Fixup{std::move(name), std::move(resolve), current_});
}

void TReader::ReadRoot(const ObjectNode& node)
{
  const Location where{node.line, node.name, ""};
  rootWhere_ = where;
  const std::string rootClass(root_->ClassName());
  if (!SameText(node.className, rootClass))
    throw EReadError(where.Message("Class " + rootClass + " expected, found " + node.className));
  const TClassInfo* info = GetClass(rootClass);
  if (info == nullptr)
    throw EReadError(where.Message("Class " + rootClass + " is not registered"));
  root_->IncludeState(csLoading);
  AtLocation(where, [&] { root_->SetName(node.name); });
  ReadProperties(*root_, *info, node, node.name);
  ReadChildren(node, root_, node.name);
}

void TReader::ReadComponent(const ObjectNode& node, TComponent* parent, const std::string& parentPath)
{
  const std::string path = parentPath + "." + node.name;
  const Location where{node.line, path, ""};
  const TClassInfo& info = FindClass(node.className, where);
  TComponent* component = nullptr;
  AtLocation(where, [&] { component = info.Create(root_); });
  created_.push_back(Created{component, where});
  component->IncludeState(csLoading);
  AtLocation(where, [&] {
    component->SetName(node.name);
    component->SetParentComponent(parent);
  });
  ReadProperties(*component, info, node, path);
  ReadChildren(node, component, path);
}

void TReader::ReadProperties(
    TComponent& instance, const TClassInfo& info, const ObjectNode& node, const std::string& path)
{
  for (const PropertyNode& property : node.properties) {
    current_ = Location{property.line, path, property.name};
    const TPropertySetter* setter = info.FindProperty(property.name);
    if (setter == nullptr)
      throw EReadError(current_.Message("Unknown property of class " + std::string(info.Name())));
    AtLocation(current_, [&] { (*setter)(instance, property.value, *this); });
  }
}

void TReader::ReadChildren(const ObjectNode& node, TComponent* parent, const std::string& path)
{
  for (const ObjectNode& child : node.children)
    ReadComponent(child, parent, path);
}

// The root's published fields name the classes of its own components, which
// need no registration.
const TClassInfo& TReader::FindClass(const std::string& className, const Location& where) const
{
  if (const TClassInfo* info = root_->FindFieldClass(className))
    return *info;
  if (const TClassInfo* info = GetClass(className))
    return *info;
  throw EReadError(where.Message("Unknown class " + className));
}

void TReader::ResolveFixups()
{
  for (const Fixup& fixup : fixups_) {
    TComponent* target = FindReference(fixup.name);
    if (target == nullptr)
      throw EReadError(fixup.where.Message("Unresolved reference to '" + fixup.name + "'"));
    AtLocation(fixup.where, [&] { fixup.resolve(target); });
  }
}

TComponent* TReader::FindReference(std::string_view name) const
{
  if (SameText(name, root_->Name()))
    return root_;
  return root_->FindComponent(name);
}

void TReader::CallLoaded()
{
  AtLocation(rootWhere_, [&] { root_->Loaded(); });
  for (const Created& created : created_)
    AtLocation(created.where, [&] { created.component->Loaded(); });
}

void TReader::DestroyCreated()
{
  while (!created_.empty()) {
    delete created_.back().component;
    created_.pop_back();
  }
}

void ReadComponentText(TComponent* root, std::string_view text)
{
  const ObjectNode definition = Definition::Parse(text);
  TReader(root).Read(definition);
}

namespace {

// What needs no component and no display: the text parsed, its JPEG
// pictures decoded.
struct TReadAhead {
  ObjectNode definition;
  std::vector<TDecodedAhead> decoded;
};

// A picture that fails to decode is left to the reader, which reports it
// where the property is set.
void DecodePictures(const ObjectNode& node, std::vector<TDecodedAhead>& decoded)
{
  for (const PropertyNode& property : node.properties) {
    if (property.value.kind != TValue::Kind::Binary)
      continue;
    try {
      if (const auto stream = TJPEGImage::StoredStream(property.value.bytes))
        decoded.push_back(TDecodedAhead{stream->data(), stream->size(), DecodeJpeg(*stream)});
    } catch (const Exception&) {}
  }
  for (const ObjectNode& child : node.children)
    DecodePictures(child, decoded);
}

TReadAhead ReadAhead(const std::string& resourceName)
{
  const TResourceData data = FindResource(resourceName);
  if (data.empty())
    throw EReadError("Resource " + resourceName + " not found");
  TReadAhead ahead{Definition::Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())), {}};
  DecodePictures(ahead.definition, ahead.decoded);
  return ahead;
}

// Started and taken on the GUI thread only.
std::map<std::string, std::future<TReadAhead>>& Pending()
{
  static std::map<std::string, std::future<TReadAhead>> pending;
  return pending;
}

}

void ReadComponentResAhead(std::string_view resourceName)
{
  std::string name(resourceName);
  try {
    Pending()[UpperCase(name)] = std::async(std::launch::async, ReadAhead, name);
  } catch (const std::system_error&) {
    // Without a thread the reader does the work itself.
  }
}

void ReadComponentRes(TComponent* root, std::string_view resourceName)
{
  auto pending = Pending().extract(UpperCase(resourceName));
  TReadAhead ahead = pending ? pending.mapped().get() : ReadAhead(std::string(resourceName));
  const TJpegHandOver handOver(ahead.decoded);
  TReader(root).Read(ahead.definition);
}
