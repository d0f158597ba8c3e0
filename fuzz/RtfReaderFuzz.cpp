// Fuzzes the RTF reader, which must never fail: any exception, crash, leak or
// a document that breaks the model's promises is a finding.

#include "FuzzCheck.h"

#include "vcl/Rtf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// No input byte yields more than three bytes of text (0x80 is U+20AC).
constexpr std::size_t MaxTextBytesPerInputByte = 3;

int SequenceLength(unsigned char lead)
{
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

// Strict UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text)
{
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
      return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

void CheckFormat(const TRtfFormat& format)
{
  FuzzCheck(format.halfPoints > 0 && format.halfPoints <= 3276, "font size out of range");
  FuzzCheck(IsValidUtf8(format.fontName), "font name is not UTF-8");
}

// Returns the paragraph's text bytes.
std::size_t CheckParagraph(const TRtfParagraph& paragraph)
{
  CheckFormat(paragraph.mark);
  std::size_t textBytes = 0;
  for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
    const TRtfRun& run = paragraph.runs[i];
    FuzzCheck(!run.text.empty(), "empty run");
    FuzzCheck(IsValidUtf8(run.text), "run text is not UTF-8");
    FuzzCheck(i == 0 || paragraph.runs[i - 1].format != run.format, "adjacent runs share a format");
    CheckFormat(run.format);
    textBytes += run.text.size();
  }
  return textBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const TRtfDocument document = ParseRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzCheck(IsValidUtf8(document.defaultFont), "default font is not UTF-8");
  FuzzCheck(document.paragraphs.size() <= size, "more paragraphs than input bytes");
  std::size_t textBytes = 0;
  for (const TRtfParagraph& paragraph : document.paragraphs)
    textBytes += CheckParagraph(paragraph);
  FuzzCheck(textBytes <= MaxTextBytesPerInputByte * size, "text grew beyond its input");
  return 0;
}
