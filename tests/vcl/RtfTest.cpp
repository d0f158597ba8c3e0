#include "vcl/Rtf.h"

#include "support/HelpTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string_view>

void PrintTo(const TRtfRun& run, std::ostream* os)
{
  const TRtfFormat& format = run.format;
  *os << '"' << run.text << "\" " << format.fontName << ' ' << format.halfPoints << (format.bold ? " bold" : "")
      << (format.italic ? " italic" : "") << (format.underline ? " underline" : "") << " rgb(" << +format.color.red
      << ',' << +format.color.green << ',' << +format.color.blue << ')';
}

namespace {

using TRuns = std::vector<TRtfRun>;

constexpr TRtfColor Black{0, 0, 0};
constexpr TRtfColor Grey{64, 64, 64};
constexpr TRtfColor Yellow{255, 255, 64};
constexpr TRtfColor Blue{64, 64, 255};
constexpr TRtfColor Red{255, 64, 64};
constexpr TRtfColor PureRed{255, 0, 0};

// Styles: 'b' bold, 'i' italic, 'u' underline.
TRtfFormat Format(std::string fontName, int halfPoints = 24, std::string_view styles = "", TRtfColor color = Black)
{
  TRtfFormat format;
  format.fontName = std::move(fontName);
  format.halfPoints = halfPoints;
  format.bold = styles.find('b') != std::string_view::npos;
  format.italic = styles.find('i') != std::string_view::npos;
  format.underline = styles.find('u') != std::string_view::npos;
  format.color = color;
  return format;
}

TRtfFormat Verdana(TRtfColor color, bool bold = false, int halfPoints = 24)
{
  return Format("Verdana", halfPoints, bold ? "b" : "", color);
}

std::vector<TRuns> RunsOf(const TRtfDocument& document)
{
  std::vector<TRuns> runs;
  for (const TRtfParagraph& paragraph : document.paragraphs)
    runs.push_back(paragraph.runs);
  return runs;
}

std::vector<std::string> TextsOf(const TRtfDocument& document)
{
  std::vector<std::string> texts;
  for (const TRtfParagraph& paragraph : document.paragraphs) {
    std::string text;
    for (const TRtfRun& run : paragraph.runs)
      text += run.text;
    texts.push_back(text);
  }
  return texts;
}

const HelpTextCase& CaseNamed(std::string_view name)
{
  return *std::ranges::find(HelpTextCases, name, &HelpTextCase::name);
}

TEST(RtfHelpText, ReadsEveryParagraphInItsFormat)
{
  const TRtfDocument document = ParseRtf(CaseNamed("the main form's").Text());

  const TRtfFormat body = Verdana(Grey);
  const std::vector<TRuns> expected = {
      {{"VORAN QB-6120(A) Settings Program", Verdana(Grey, true, 32)}},
      {},
      {{"This program will help you configure the option jumpers and settings associated with this product. You "
        "should have the product in-hand when first using this program.",
          body}},
      {},
      {{"Yellow circles", Verdana(Yellow, true)}, {" provide information on configuring jumpers and switches.", body}},
      {},
      {{"Blue circles", Verdana(Blue, true)},
          {" are informational only. They provide information on standard and optional features of the product "
           "family.",
              body}},
      {},
      {{"Red circles", Verdana(Red, true)},
          {" handle calibration and types of configuration that require actually controlling the hardware device. Run "
           "this settings program again once the card is installed. Repeat the ",
              body},
          {"setup circles", Verdana(Yellow)},
          {" (using the same settings) to configure this program, then perform the ", body},
          {"calibration circles", Verdana(Red)}, {".", body}},
      {},
      {{"Mouse over the highlight circles to see configuration or information popups for ", body},
          {"setup", Verdana(Yellow)}, {", ", body}, {"features", Verdana(Blue)}, {", and ", body},
          {"calibration", Verdana(Red)},
          {". Click a highlight circle to make its popup remain on-screen. You can have all or as many of these popups "
           "onscreen at the same time as you desire.",
              body}},
      {},
  };
  ASSERT_EQ(RunsOf(document), expected);
  EXPECT_EQ(document.defaultFont, "Verdana");
  // The blank line under the title is as high as the title's size.
  EXPECT_EQ(document.paragraphs[1].mark, Verdana(Grey, false, 32));
  EXPECT_EQ(document.paragraphs[3].mark, body);
}

TEST(RtfHelpText, OptionalParagraphsComeAfterTheBodyInTheirFormat)
{
  const TRuns note = {
      {"Note:", Verdana(Grey, true, 32)},
      {" Make sure to set the jumpers for each option group \u2014 the configuration options for each port are "
       "handled identically; this program only shows the setup once, but you need to perform this setup for each "
       "group of options on your device.",
          Verdana(Grey)},
  };
  const TRuns cards = {
      {"To see a list of QB-6120(A) cards installed, click \"Display QB-6120(A) Cards Installed\" under the File menu.",
          Verdana(Grey)},
  };
  for (const HelpTextCase& c : HelpTextCases) {
    SCOPED_TRACE(c.name);
    const TRtfDocument document = ParseRtf(c.Text());
    std::vector<TRuns> expected;
    if (c.multiPort)
      expected.insert(expected.end(), {note, {}});
    if (c.cards)
      expected.insert(expected.end(), {cards, {}});
    const std::vector<TRuns> all = RunsOf(document);
    ASSERT_GE(all.size(), 12u);
    EXPECT_EQ(std::vector<TRuns>(all.begin() + 12, all.end()), expected);
    EXPECT_EQ(
        all[0].at(0).text, c.series ? "VORAN QB-6120(A) Series Settings Program" : "VORAN QB-6120(A) Settings Program");
  }
}

struct TTextCase {
  const char* rtf;
  const char* text;
};

TEST(RtfText, DecodesEscapesSpecialCharactersAndUnicode)
{
  const TTextCase cases[] = {
      {R"(\emdash  x\endash)", "\u2014 x\u2013"},
      {R"(\lquote a\rquote  \ldblquote b\rdblquote)", "\u2018a\u2019 \u201Cb\u201D"},
      {R"(a\tab b\line c)", "a\tb\nc"},
      {R"(a\~b\-c\_d)", "a\u00A0bc\u2011d"},
      {R"(\\\{\})", "\\{}"},
      {R"(\'e9\'C4\'80\'9f\'ff\'41)", "\u00E9\u00C4\u20AC\u0178\u00FFA"},
      {"\xE9\x80\x9C", "\u00E9\u20AC\u0153"},
      {"a\r\nb\nc\rd", "abcd"},
      {R"(a\foo12 b\foo-3 c)", "abc"},
      {R"(\u8212?x)", "\u2014x"},
      {R"(\u-3913?x)", "\uF0B7x"},
      {R"(\uc2\u8364ab c)", "\u20AC c"},
      {R"(\uc0\u8364 x)", "\u20ACx"},
      {R"(\u233\'e9x)", "\u00E9x"},
      {R"(\uc3\u8364{x}y)", "\u20ACxy"},
      {R"({\uc3}\u8364ab)", "\u20ACb"},
      {R"({\u8364}x)", "\u20ACx"},
      {R"(\u8364\emdash x)", "\u20ACx"},
      {R"(\u-10179?\u-8704?)", "\U0001F600"},
      {R"(\u55357?x)", "\uFFFDx"},
      {R"(\u56832?x)", "\uFFFDx"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(TextsOf(ParseRtf(std::string(R"({\rtf1 )") + c.rtf + "}")), std::vector<std::string>{c.text});
  }
}

TEST(RtfText, EscapedTextReadsBackAsWritten)
{
  const std::string texts[] = {
      "plain",
      "a\\b{c}d",
      "Caf\u00E9 \u20AC",
      "\uFF21 beyond 32767",
      "\U0001F600 astral",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string rtf = R"({\rtf1\uc1 )" + RtfEscaped(text) + "}";
    EXPECT_EQ(TextsOf(ParseRtf(rtf)), std::vector<std::string>{text});
  }
}

TEST(RtfText, EscapingKeepsAsciiAndWritesOtherCharactersAsUnicodeEscapes)
{
  EXPECT_EQ(RtfEscaped("a\\{b}"), R"(a\\\{b\})");
  EXPECT_EQ(RtfEscaped("\u00E9\uFF21\U0001F600"), R"(\u233?\u-223?\u-10179?\u-8704?)");
  EXPECT_EQ(RtfEscaped("\x80x"), R"(\u63?x)");
}

// Arial is font 0, Courier New 1; colour 1 is red, colour 0 "auto".
constexpr const char* Header =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil Arial;}{\f1\fmodern Courier New;}}{\colortbl;\red255\green0\blue0;})";

TRtfDocument ParseBody(const std::string& body)
{
  return ParseRtf(Header + body + "}");
}

TRtfFormat Arial()
{
  return Format("Arial");
}

TEST(RtfFormat, GroupEndRestoresTheOuterFormat)
{
  const TRtfDocument document = ParseBody(R"(\b a{\i\ul\cf1\f1\fs40 b}c\b0 d)");

  const TRtfFormat bold = Format("Arial", 24, "b");
  const TRtfFormat inner = Format("Courier New", 40, "biu", PureRed);
  const std::vector<TRuns> expected = {{{"a", bold}, {"b", inner}, {"c", bold}, {"d", Arial()}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, SwitchesTurnOffWithZero)
{
  const TRtfDocument document = ParseBody(R"(\b\i\ul a\b0\i0\ul0 b\ul c\ulnone d)");

  const TRtfFormat underlined = Format("Arial", 24, "u");
  const TRtfFormat all = Format("Arial", 24, "biu");
  const std::vector<TRuns> expected = {{{"a", all}, {"b", Arial()}, {"c", underlined}, {"d", Arial()}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, PlainResetsCharactersAndPardDoesNot)
{
  const TRtfDocument document = ParseBody(R"(\f1\fs40\b\i\ul\cf1 a\pard b\plain c)");

  const TRtfFormat formatted = Format("Courier New", 40, "biu", PureRed);
  const std::vector<TRuns> expected = {{{"ab", formatted}, {"c", Arial()}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, UnknownFontsAndColoursFallBackToDefaults)
{
  const TRtfDocument document = ParseBody(R"(\f7\cf9 a\f1\cf0 b\cf-1 c)");

  const std::vector<TRuns> expected = {{{"a", Arial()}, {"bc", Format("Courier New")}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, DefaultFontComesFromDeff)
{
  const TRtfDocument document = ParseRtf(R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}x\plain y})");

  EXPECT_EQ(document.defaultFont, "Courier New");
  const std::vector<TRuns> expected = {{{"xy", Format("Courier New")}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, WithoutTablesTextIsBlackInNoNamedFont)
{
  const TRtfDocument document = ParseRtf(R"({\rtf1\f0\cf0\fs20 x})");

  EXPECT_EQ(document.defaultFont, "");
  const std::vector<TRuns> expected = {{{"x", Format("", 20)}}};
  EXPECT_EQ(RunsOf(document), expected);
}

TEST(RtfFormat, FlatFontTableAndMissingSemicolon)
{
  const TRtfDocument document = ParseRtf(R"({\rtf1{\fonttbl\f0\froman  Times New Roman ;\f1 Symbol}\f1 x})");

  EXPECT_EQ(document.defaultFont, "Times New Roman");
  EXPECT_EQ(document.paragraphs.at(0).runs.at(0).format.fontName, "Symbol");
}

TEST(RtfParagraphs, ParEndsParagraphsAndTrailingTextMakesTheLast)
{
  const TRtfDocument document = ParseBody(R"(a\par\par\fs40\par b\
c)");

  EXPECT_EQ(TextsOf(document), (std::vector<std::string>{"a", "", "", "b", "c"}));
  EXPECT_EQ(document.paragraphs[1].mark, Arial());
  EXPECT_EQ(document.paragraphs[2].mark, Format("Arial", 40));
}

TEST(RtfDestinations, SkipsTheirTextAndParagraphs)
{
  const TTextCase cases[] = {
      {R"(a{\*\unknown hidden\par}b)", "ab"},
      {R"(a{\stylesheet{\s0 Normal;}}b)", "ab"},
      {R"(a{\info{\title Title}{\author Me}}b)", "ab"},
      {R"(a{\pict\wmetafile8 0123abcd}b)", "ab"},
      {R"(a{\pict\bin3 }{\}b)", "ab"},
      {R"(a{\header head}{\footer foot\par}b)", "ab"},
      {R"(a{\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}b)", "ashownb"},
      {R"(a{\fldinst PAGE}b)", "ab"},
      {R"(a{\*\generator{\fonttbl{\f0 X;}}inner}b)", "ab"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(TextsOf(ParseBody(c.rtf)), std::vector<std::string>{c.text});
  }
}

TEST(RtfDestinations, SkippedFontTableDoesNotDefineFonts)
{
  const TRtfDocument document = ParseBody(R"({\*\generator{\fonttbl{\f0 X;}}}x)");

  EXPECT_EQ(document.paragraphs.at(0).runs.at(0).format, Arial());
}

TEST(RtfMalformed, ShowsWhatCouldBeRead)
{
  const std::string deep = std::string(100000, '{') + "deep" + std::string(100000, '}') + "after";
  const std::string longWord = "{\\rtf1 a\\" + std::string(100000, 'x') + " b}";
  const struct {
    std::string rtf;
    std::vector<std::string> texts;
  } cases[] = {
      {"", {}},
      {"plain", {"plain"}},
      {R"({\rtf1 abc)", {"abc"}},
      {R"({\rtf1 a\par b}}}c)", {"a", "bc"}},
      {R"(}}{\rtf1 x})", {"x"}},
      {R"({\rtf1 a\)", {"a"}},
      {R"({\rtf1 a\')", {"a"}},
      {R"({\rtf1 a\'4)", {"a"}},
      {R"({\rtf1 a\'4zb})", {"azb"}},
      {R"({\rtf1 x\u)", {"x"}},
      {R"({\rtf1 x\u-)", {"x-"}},
      {R"({\rtf1 \uc5\u233)", {"\u00E9"}},
      {R"({\rtf1 x\u55357)", {"x\uFFFD"}},
      {R"({\rtf1{\fonttbl{\f0 Arial)", {}},
      {R"({\rtf1{\colortbl\red999\green-5;)", {}},
      {R"({\*)", {}},
      {R"({\rtf1 a\bin999 bc})", {"a"}},
      {R"({\rtf1 a\bin-5 b})", {"ab"}},
      {R"({\rtf1 \u99999999999999999999 x})", {"\uFFFD"}},
      {R"({\rtf1 \uc99999999999 \u233 skipped{x}})", {"\u00E9x"}},
      {deep, {"deepafter"}},
      {longWord, {"ab"}},
      {std::string("{\\rtf1 a\0b}", 11), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf.substr(0, 60));
    EXPECT_EQ(TextsOf(ParseRtf(c.rtf)), c.texts);
  }
}

TEST(RtfMalformed, HugeNumbersSaturate)
{
  const TRtfDocument document =
      ParseRtf(R"({\rtf1{\colortbl;\red99999999999\green0\blue-9;}\fs99999999999\cf99999999999 a\cf1\fs-4 b})");

  const std::vector<TRuns> expected = {
      {{"a", Format("", 3276)}, {"b", Format("", 24, "", PureRed)}},
  };
  EXPECT_EQ(RunsOf(document), expected);
}

}
