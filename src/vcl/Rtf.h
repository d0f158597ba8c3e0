#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The document model the rich edit shows: character formatting only, since
// paragraph formatting (\pard, alignment, indents) is read but not kept.

struct TRtfColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const TRtfColor&) const = default;
};

struct TRtfFormat {
  std::string fontName; // empty when the document names no font
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TRtfColor color; // "auto" and missing colour table entries are black
  bool operator==(const TRtfFormat&) const = default;
};

// UTF-8 text in one format. A tab is "\t"; a line break inside the paragraph
// (\line) is "\n", the only way a line feed gets into the text.
struct TRtfRun {
  std::string text;
  TRtfFormat format;
  bool operator==(const TRtfRun&) const = default;
};

struct TRtfParagraph {
  std::vector<TRtfRun> runs; // adjacent text in the same format shares a run
  TRtfFormat mark; // the format at \par: an empty paragraph's height
};

struct TRtfDocument {
  std::string defaultFont; // the font table's entry for \deff
  // Every \par ends one; text after the last \par makes a final paragraph.
  std::vector<TRtfParagraph> paragraphs;
};

// Reads RTF in code page 1252. Never fails: malformed input (unbalanced or
// too deeply nested groups, truncated escapes, absurd numbers) gives the
// document as far as it could be made out.
TRtfDocument ParseRtf(std::string_view rtf);

// Text to write into RTF so that it reads back as the same UTF-8 text: the
// RTF specials escaped, characters outside ASCII as Unicode escapes.
std::string RtfEscaped(std::string_view text);
