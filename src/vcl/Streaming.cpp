#include "vcl/Streaming.h"

#include "vcl/Definition.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"
#include "vcl/Storing.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <optional>
#include <system_error>

using Definition::Location;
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

} // namespace

// Builds a parsed definition into its root; the friend of TComponent that may
// switch csLoading and call Loaded.
class TReader final : public TReadContext {
public:
  explicit TReader(TComponent* root) : root_(root) {}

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
  struct Created {
    TComponent* component;
    Location where;
  };

  void ReadRoot(const ObjectNode& node);
  void ReadComponent(const ObjectNode& node, TComponent* parent, const std::string& parentPath);
  void ReadProperties(TPersistent& instance, const TClassInfo& info, const std::vector<PropertyNode>& properties,
      const std::string& path);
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
  ReadProperties(*root_, *info, node.properties, node.name);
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
  ReadProperties(*component, info, node.properties, path);
  ReadChildren(node, component, path);
}

void TReader::ReadProperties(
    TPersistent& instance, const TClassInfo& info, const std::vector<PropertyNode>& properties, const std::string& path)
{
  for (const PropertyNode& property : properties) {
    current_ = Location{property.line, path, property.name};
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
  const Location collection = current_;
  ReadProperties(
      item, info, stored.properties, collection.path + "." + collection.property + "[" + IntToStr(index) + "]");
  current_ = collection;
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

void ReadComponentTree(TComponent* root, const ObjectNode& definition)
{
  TReader(root).Read(definition);
}

void ReadComponentText(TComponent* root, std::string_view text)
{
  ReadComponentTree(root, Definition::Parse(text));
}

namespace {

// What needs no component and no display: the text parsed, its JPEG
// pictures read through (their errors known) and decoded.
struct TReadAhead {
  ObjectNode definition;
  std::vector<TDecodedAhead> decoded;
};

// A picture read through, whose pixels the worker makes once it has handed
// the definition over.
struct TPixelsToCome {
  std::unique_ptr<TJpegDecoding> decoding;
  std::promise<TDecodedJpeg> pixels;
};

// A picture that fails is left to the reader, which reports it where the
// property is set. A stream of one scan is only read while its pixels are
// made, so those are made before the hand-over.
void ReadPictures(const ObjectNode& node, std::vector<TDecodedAhead>& decoded, std::vector<TPixelsToCome>& toCome)
{
  for (const PropertyNode& property : node.properties) {
    if (property.value.kind != TValue::Kind::Binary)
      continue;
    try {
      const auto stream = TJPEGImage::StoredStream(property.value.bytes);
      if (!stream)
        continue;
      TPixelsToCome picture{std::make_unique<TJpegDecoding>(*stream), {}};
      TDecodedAhead ahead{stream->data(), stream->size(), picture.decoding->Width(), picture.decoding->Height(),
          picture.pixels.get_future()};
      if (picture.decoding->StreamRead())
        toCome.push_back(std::move(picture));
      else
        picture.pixels.set_value(picture.decoding->Pixels());
      decoded.push_back(std::move(ahead));
    } catch (const Exception&) {}
  }
  for (const ObjectNode& child : node.children)
    ReadPictures(child, decoded, toCome);
}

ObjectNode ParseResource(const std::string& resourceName)
{
  const TResourceData data = FindResource(resourceName);
  if (data.empty())
    throw EReadError("Resource " + resourceName + " not found");
  return Definition::Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// The worker: hands the definition over as soon as its pictures are read
// through, then makes the pixels still to come, then reads the font
// configuration that the first text shown needs.
void ReadAhead(const std::string& resourceName, std::promise<TReadAhead>& read)
{
  std::vector<TPixelsToCome> toCome;
  try {
    TReadAhead ahead{ParseResource(resourceName), {}};
    ReadPictures(ahead.definition, ahead.decoded, toCome);
    read.set_value(std::move(ahead));
  } catch (...) {
    read.set_exception(std::current_exception());
    return;
  }
  for (TPixelsToCome& picture : toCome) {
    try {
      picture.pixels.set_value(picture.decoding->Pixels());
    } catch (...) {
      picture.pixels.set_exception(std::current_exception());
    }
    picture.decoding.reset();
  }
  LoadFontConfiguration();
}

// A read started ahead; the worker's own future stays here until the
// program ends, so that taking the definition never waits for the pixels.
struct TPendingRead {
  std::future<TReadAhead> read;
  std::future<void> worker;
};

// Started and taken on the GUI thread only.
std::map<std::string, TPendingRead>& Pending()
{
  static std::map<std::string, TPendingRead> pending;
  return pending;
}

std::optional<TReadAhead> TakeReadAhead(std::string_view resourceName)
{
  const auto found = Pending().find(UpperCase(std::string(resourceName)));
  if (found == Pending().end() || !found->second.read.valid())
    return std::nullopt;
  return found->second.read.get();
}

}

void ReadComponentResAhead(std::string_view resourceName)
{
  std::string name(resourceName);
  try {
    std::promise<TReadAhead> read;
    std::future<TReadAhead> taken = read.get_future();
    std::future<void> worker =
        std::async(std::launch::async, [name, read = std::move(read)]() mutable { ReadAhead(name, read); });
    Pending()[UpperCase(name)] = TPendingRead{std::move(taken), std::move(worker)};
  } catch (const std::system_error&) {
    // Without a thread the reader does the work itself.
  }
}

void ReadComponentRes(TComponent* root, std::string_view resourceName)
{
  std::optional<TReadAhead> ahead = TakeReadAhead(resourceName);
  if (!ahead)
    ahead = TReadAhead{ParseResource(std::string(resourceName)), {}};
  const TJpegHandOver handOver(ahead->decoded);
  TReader(root).Read(ahead->definition);
}
