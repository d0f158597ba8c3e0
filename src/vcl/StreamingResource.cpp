// Definitions compiled in as resources, and the worker that reads the
// program's own ahead of its first form.

#include "vcl/Streaming.h"

#include "vcl/Definition.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"
#include "vcl/Storing.h"
#include "vcl/SysUtils.h"

#include <exception>
#include <future>
#include <map>
#include <optional>
#include <system_error>

using Definition::ObjectNode;
using Definition::PropertyNode;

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

std::string_view ResourceText(const std::string& resourceName)
{
  const TResourceData data = FindResource(resourceName);
  if (data.empty())
    throw EReadError("Resource " + resourceName + " not found");
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

TReadAhead ParseResource(const std::string& resourceName)
{
  const std::string_view data = ResourceText(resourceName);
  return TReadAhead{Definition::Parse(data), {}};
}

// The worker: hands the definition over as soon as its pictures are read
// through, then makes the pixels still to come, then reads the font
// configuration that the first text shown needs.
void ReadAhead(const std::string& resourceName, std::promise<TReadAhead>& read)
{
  std::vector<TPixelsToCome> toCome;
  try {
    TReadAhead ahead = ParseResource(resourceName);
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
    ahead = ParseResource(std::string(resourceName));
  const TJpegHandOver handOver(ahead->decoded);
  ReadComponentTree(root, ahead->definition);
}
