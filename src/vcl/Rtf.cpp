/*
 * Turns RTF into paragraphs of equally formatted runs, and escapes UTF-8 text for use inside RTF.
 * Read walks the bytes once and hands braces, control words and text to their handlers. Format and
 * destination live on a stack of group states, so a closing brace brings back what held before its
 * opening brace. Characters from plain bytes, escapes and named symbols end in Put, which routes
 * them to the paragraph, the font table or the colour table. Font and colour numbers are resolved
 * as text is added, so the tables must come before the text that uses them.
 */
#include "vcl/Rtf.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

namespace {

// Deeper groups are certainly corrupt; their text still shows, in the format
// of the deepest group kept.
constexpr std::size_t MaxGroupDepth = 100;
// Numbers saturate here, far beyond any meaningful value and any overflow.
constexpr long long MaxParameter = 1'000'000'000;
// Sizes are kept in half points, so this is 12 points.
constexpr int DefaultHalfPoints = 24;
// The largest size word processors accept, 1638 points.
constexpr int MaxHalfPoints = 3276;
constexpr char32_t ReplacementCharacter = 0xFFFD;

enum class TDestination { Text, FontTable, ColorTable, Skipped };

struct TCharacterState {
  int font = -1; // the document's default font
  int color = 0;
  int halfPoints = DefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// An opening brace copies this whole state, so nested groups start with the format, destination
// and fallback length around them.
struct TGroupState {
  TDestination destination = TDestination::Text;
  TCharacterState character;
  int fallbackLength = 1; // characters that follow each \u for older readers
};

struct TControlWord {
  // A view into the source text, not a copy.
  std::string_view name;
  // Empty when no number was written, which differs from zero: \b switches bold on and \b0 off.
  std::optional<int> parameter;

  int ParameterOr(int fallback) const { return parameter.value_or(fallback); }
  // \b switches on, \b0 off.
  bool Switch() const { return parameter.value_or(1) != 0; }
};

struct TSpecialCharacter {
  std::string_view name;
  char32_t code;
};

constexpr TSpecialCharacter SpecialCharacters[] = {
    {"emdash", 0x2014},
    {"endash", 0x2013},
    {"lquote", 0x2018},
    {"rquote", 0x2019},
    {"ldblquote", 0x201C},
    {"rdblquote", 0x201D},
    {"bullet", 0x2022},
    {"emspace", 0x2003},
    {"enspace", 0x2002},
    {"tab", '\t'},
    {"line", '\n'},
};

// Destinations whose text is not part of the document, even without \*.
constexpr std::string_view SkippedDestinations[] = {
    "stylesheet",
    "info",
    "pict",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "fldinst",
    "footnote",
    "object",
};

// \u writes UTF-16 units as signed 16-bit numbers.
char32_t UnicodeOf(int value)
{
  // For example, -10179 becomes 55357, the surrogate 0xD83D. Numbers outside the Unicode range
  // even after this step give the replacement character.
  const long long code = value < 0 ? value + 0x10000LL : value;
  return code >= 0 && code <= 0x10FFFF ? static_cast<char32_t>(code) : ReplacementCharacter;
}

std::optional<char32_t> FindSpecialCharacter(std::string_view name)
{
  const auto* found = std::find_if(std::begin(SpecialCharacters), std::end(SpecialCharacters),
      [name](const TSpecialCharacter& special) { return special.name == name; });
  return found == std::end(SpecialCharacters) ? std::nullopt : std::optional(found->code);
}

bool IsSkippedDestination(std::string_view name)
{
  return std::find(std::begin(SkippedDestinations), std::end(SkippedDestinations), name) !=
      std::end(SkippedDestinations);
}

std::string TrimBlanks(std::string_view text)
{
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

class TRtfReader {
public:
  // The stack never grows past this depth, so it does not reallocate while reading.
  explicit TRtfReader(std::string_view rtf) : rtf_(rtf) { stack_.reserve(MaxGroupDepth); }

  TRtfDocument Read();

private:
  using Handler = void (TRtfReader::*)(const TControlWord&);

  bool AtEnd() const { return pos_ >= rtf_.size(); }
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < rtf_.size() ? rtf_[pos_ + ahead] : '\0'; }
  TGroupState& State() { return stack_.back(); }
  const TGroupState& State() const { return stack_.back(); }

  void OpenGroup();
  void CloseGroup();
  void ReadControl();
  TControlWord ReadControlWord();
  std::optional<int> ReadParameter();
  std::optional<unsigned char> ReadHexByte();
  bool TakeFallback();

  void Apply(const TControlWord& word);
  static Handler FindHandler(std::string_view name);
  void ApplySymbol(char symbol);
  void SetDestination(TDestination destination);

  void EnterFontTable(const TControlWord&) { SetDestination(TDestination::FontTable); }
  void EnterColorTable(const TControlWord&) { SetDestination(TDestination::ColorTable); }
  void SetDefaultFont(const TControlWord& word) { defaultFont_ = word.ParameterOr(0); }
  void SetFont(const TControlWord& word);
  void SetFontSize(const TControlWord& word);
  void SetBold(const TControlWord& word) { State().character.bold = word.Switch(); }
  void SetItalic(const TControlWord& word) { State().character.italic = word.Switch(); }
  void SetUnderline(const TControlWord& word) { State().character.underline = word.Switch(); }
  void EndUnderline(const TControlWord&) { State().character.underline = false; }
  void SetColor(const TControlWord& word) { State().character.color = word.ParameterOr(0); }
  void ResetCharacter(const TControlWord&) { State().character = {}; }
  void Paragraph(const TControlWord&);
  void SetFallbackLength(const TControlWord& word) { State().fallbackLength = std::max(0, word.ParameterOr(1)); }
  void Unicode(const TControlWord& word);
  void SetRed(const TControlWord& word) { SetColorComponent(pendingColor_.red, word); }
  void SetGreen(const TControlWord& word) { SetColorComponent(pendingColor_.green, word); }
  void SetBlue(const TControlWord& word) { SetColorComponent(pendingColor_.blue, word); }
  void SetColorComponent(std::uint8_t& component, const TControlWord& word);
  void SkipBinary(const TControlWord& word);

  void EmitUnicode(char32_t code);
  void Emit(char32_t code);
  void FlushSurrogate();
  void Put(char32_t code);
  void AppendText(char32_t code);
  void EndParagraph();
  void CommitFontEntry();
  void CommitColor();
  TRtfFormat CurrentFormat() const;
  std::string FontName(int index) const;
  TRtfColor ColorAt(int index) const;

  std::string_view rtf_;
  std::size_t pos_ = 0;
  // Starts with one state and never loses it, so State() is valid even before the first brace.
  std::vector<TGroupState> stack_{TGroupState{}};
  // Open groups beyond the depth limit, counted so that their closing braces pop nothing.
  std::size_t ignoredGroups_ = 0;
  int fallbackLeft_ = 0;
  // The first half of a surrogate pair, held until the next character shows whether its partner
  // follows.
  std::optional<char32_t> highSurrogate_;

  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  int fontEntry_ = 0;
  std::string fontEntryName_;
  std::vector<std::optional<TRtfColor>> colors_; // nullopt: "auto"
  TRtfColor pendingColor_;
  // Tells an empty entry, which means "auto", from a black one written out as \red0\green0\blue0.
  bool pendingColorGiven_ = false;

  TRtfDocument document_;
  TRtfParagraph paragraph_;
};

TRtfDocument TRtfReader::Read()
{
  while (!AtEnd()) {
    const char c = rtf_[pos_++];
    switch (c) {
    case '{': OpenGroup(); break;
    case '}': CloseGroup(); break;
    case '\\': ReadControl(); break;
    // Raw line breaks only wrap the source: they are neither text nor fallback characters.
    case '\r':
    case '\n': break;
    default:
      if (!TakeFallback())
        Emit(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    }
  }
  // Must come before the test below, since it may add the only run of the last paragraph.
  FlushSurrogate();
  // Text after the last \par still becomes a paragraph, but a final \par adds no empty one.
  if (!paragraph_.runs.empty())
    EndParagraph();
  // A negative index asks for the default font.
  document_.defaultFont = FontName(-1);
  // The result is moved out, so a reader serves for one Read.
  return std::move(document_);
}

// A brace ends the fallback text of a \u as well.
void TRtfReader::OpenGroup()
{
  fallbackLeft_ = 0;
  // The base state counts too, so 99 nested groups get a state of their own.
  if (stack_.size() == MaxGroupDepth) {
    ++ignoredGroups_;
    return;
  }
  const TGroupState inherited = State();
  stack_.push_back(inherited);
}

void TRtfReader::CloseGroup()
{
  fallbackLeft_ = 0;
  // The groups without a state are the innermost, so they close first.
  if (ignoredGroups_ > 0) {
    --ignoredGroups_;
    return;
  }
  // A surplus closing brace is ignored, which keeps the base state.
  if (stack_.size() == 1)
    return;
  // Tolerates a font entry that ends without its semicolon.
  if (State().destination == TDestination::FontTable && !fontEntryName_.empty())
    CommitFontEntry();
  stack_.pop_back();
}

void TRtfReader::ReadControl()
{
  if (AtEnd())
    return;
  if (IsLetter(Peek())) {
    const TControlWord word = ReadControlWord();
    // The word is read in full even when it is dropped as fallback, or its number would show as
    // text.
    if (!TakeFallback())
      Apply(word);
    return;
  }
  const char symbol = rtf_[pos_++];
  if (symbol == '\'') {
    const auto byte = ReadHexByte();
    // A malformed escape uses up no fallback character, as the byte is tested first.
    if (byte && !TakeFallback())
      Emit(Cp1252ToUnicode(*byte));
  } else if (!TakeFallback()) {
    ApplySymbol(symbol);
  }
}

// One blank after the word delimits it and is not text.
TControlWord TRtfReader::ReadControlWord()
{
  const std::size_t start = pos_;
  while (IsLetter(Peek()))
    ++pos_;
  // Braced initialisers run left to right, so the name is cut before ReadParameter moves pos_.
  TControlWord word{rtf_.substr(start, pos_ - start), ReadParameter()};
  if (Peek() == ' ')
    ++pos_;
  return word;
}

std::optional<int> TRtfReader::ReadParameter()
{
  // A minus without a digit after it is left in place as text.
  const bool negative = Peek() == '-' && IsDigit(Peek(1));
  if (negative)
    ++pos_;
  if (!IsDigit(Peek()))
    return std::nullopt;
  long long value = 0;
  // Capping at each digit keeps the product within long long, however many digits follow, and the
  // result within int.
  while (IsDigit(Peek()))
    value = std::min(value * 10 + (rtf_[pos_++] - '0'), MaxParameter);
  return static_cast<int>(negative ? -value : value);
}

// An escape without two hex digits is dropped.
std::optional<unsigned char> TRtfReader::ReadHexByte()
{
  // E9 gives 14 * 16 + 9 = 233. When the second digit is bad, the first is already consumed: \'4g
  // drops the 4 and shows the g.
  int value = 0;
  for (int digit = 0; digit < 2; ++digit) {
    const int nibble = HexDigitValue(Peek());
    if (nibble < 0)
      return std::nullopt;
    value = value * 16 + nibble;
    ++pos_;
  }
  return static_cast<unsigned char>(value);
}

// Each text byte, escape or control word counts as one fallback character.
bool TRtfReader::TakeFallback()
{
  if (fallbackLeft_ == 0)
    return false;
  --fallbackLeft_;
  return true;
}

void TRtfReader::Apply(const TControlWord& word)
{
  // Words found in none of the three tables are ignored, and the text after them still shows.
  if (const Handler handler = FindHandler(word.name))
    (this->*handler)(word);
  else if (const auto special = FindSpecialCharacter(word.name))
    Emit(*special);
  else if (IsSkippedDestination(word.name))
    SetDestination(TDestination::Skipped);
}

TRtfReader::Handler TRtfReader::FindHandler(std::string_view name)
{
  static constexpr std::pair<std::string_view, Handler> Handlers[] = {
      {"fonttbl", &TRtfReader::EnterFontTable},
      {"colortbl", &TRtfReader::EnterColorTable},
      {"deff", &TRtfReader::SetDefaultFont},
      {"f", &TRtfReader::SetFont},
      {"fs", &TRtfReader::SetFontSize},
      {"b", &TRtfReader::SetBold},
      {"i", &TRtfReader::SetItalic},
      {"ul", &TRtfReader::SetUnderline},
      {"ulnone", &TRtfReader::EndUnderline},
      {"cf", &TRtfReader::SetColor},
      {"plain", &TRtfReader::ResetCharacter},
      {"par", &TRtfReader::Paragraph},
      {"uc", &TRtfReader::SetFallbackLength},
      {"u", &TRtfReader::Unicode},
      {"red", &TRtfReader::SetRed},
      {"green", &TRtfReader::SetGreen},
      {"blue", &TRtfReader::SetBlue},
      {"bin", &TRtfReader::SkipBinary},
  };
  // Names are compared whole, so \f, \fs and \fonttbl do not clash and the table may be in any
  // order.
  for (const auto& [word, handler] : Handlers)
    if (word == name)
      return handler;
  return nullptr;
}

void TRtfReader::ApplySymbol(char symbol)
{
  switch (symbol) {
  case '\\':
  case '{':
  case '}': Emit(static_cast<unsigned char>(symbol)); break;
  // The no-break space, and below it the non-breaking hyphen.
  case '~': Emit(0x00A0); break;
  case '_': Emit(0x2011); break;
  case '*': SetDestination(TDestination::Skipped); break;
  // A backslash at a line end acts as \par. With CR LF the CR ends the paragraph and Read skips
  // the LF, so only one ends.
  case '\r':
  case '\n': Paragraph({}); break;
  default: break; // \- optional hyphen and index marks show nothing
  }
}

void TRtfReader::SetDestination(TDestination destination)
{
  // Skipped is final within a group: {\*\fonttbl ...} stays skipped, and so do groups nested in
  // it. The closing brace lifts it.
  if (State().destination != TDestination::Skipped)
    State().destination = destination;
}

// Inside the font table \f opens an entry instead of choosing a font.
void TRtfReader::SetFont(const TControlWord& word)
{
  if (State().destination != TDestination::FontTable) {
    State().character.font = word.ParameterOr(0);
    return;
  }
  fontEntry_ = word.ParameterOr(0);
  // Discards any unfinished name, so that it does not run into the new entry's.
  fontEntryName_.clear();
}

void TRtfReader::SetFontSize(const TControlWord& word)
{
  const int halfPoints = word.ParameterOr(DefaultHalfPoints);
  // \fs0 and negative sizes give the default of 24, and \fs9999 is cut to 3276.
  State().character.halfPoints = halfPoints > 0 ? std::min(halfPoints, MaxHalfPoints) : DefaultHalfPoints;
}

void TRtfReader::Paragraph(const TControlWord&)
{
  // A \par inside a table or a skipped group must not break the document's text.
  if (State().destination == TDestination::Text)
    EndParagraph();
}

void TRtfReader::Unicode(const TControlWord& word)
{
  if (!word.parameter)
    return;
  EmitUnicode(UnicodeOf(*word.parameter));
  fallbackLeft_ = State().fallbackLength;
}

void TRtfReader::SetColorComponent(std::uint8_t& component, const TControlWord& word)
{
  if (State().destination != TDestination::ColorTable)
    return;
  // Clamped before narrowing, so 300 gives 255 and does not wrap to 44.
  component = static_cast<std::uint8_t>(std::clamp(word.ParameterOr(0), 0, 255));
  pendingColorGiven_ = true;
}

// Binary data may hold braces and backslashes: it is never read as RTF.
void TRtfReader::SkipBinary(const TControlWord& word)
{
  const auto length = static_cast<std::size_t>(std::max(0, word.ParameterOr(0)));
  // ReadControlWord has already taken the delimiting blank, so pos_ is at the first data byte. A
  // length beyond the input stops at its end.
  pos_ += std::min(length, rtf_.size() - pos_);
}

// Characters beyond the basic plane arrive as two \u, a surrogate pair.
void TRtfReader::EmitUnicode(char32_t code)
{
  if (highSurrogate_ && IsLowSurrogate(code)) {
    // The held half is cleared as it is taken. 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    const char32_t high = *std::exchange(highSurrogate_, std::nullopt);
    Put(0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
  } else if (IsHighSurrogate(code)) {
    // With two high surrogates in a row, the first shows as the replacement character and the
    // second waits.
    FlushSurrogate();
    highSurrogate_ = code;
  } else {
    Emit(IsLowSurrogate(code) ? ReplacementCharacter : code);
  }
}

void TRtfReader::Emit(char32_t code)
{
  // A held surrogate stands before this character in the text, so it must go out first.
  FlushSurrogate();
  Put(code);
}

// A high surrogate without its partner shows as the replacement character.
void TRtfReader::FlushSurrogate()
{
  if (highSurrogate_) {
    highSurrogate_.reset();
    Put(ReplacementCharacter);
  }
}

void TRtfReader::Put(char32_t code)
{
  switch (State().destination) {
  case TDestination::Text: AppendText(code); break;
  case TDestination::FontTable:
    if (code == ';')
      CommitFontEntry();
    else
      AppendUtf8(fontEntryName_, code);
    break;
  case TDestination::ColorTable:
    // Other characters in the colour table are dropped, as the components arrive as control words.
    if (code == ';')
      CommitColor();
    break;
  case TDestination::Skipped: break;
  }
}

void TRtfReader::AppendText(char32_t code)
{
  TRtfFormat format = CurrentFormat();
  auto& runs = paragraph_.runs;
  // Formats are compared by resolved font name and colour, not by group or number: {\b a}{\b b}
  // yields the single run "ab".
  if (runs.empty() || runs.back().format != format)
    runs.push_back({{}, std::move(format)});
  AppendUtf8(runs.back().text, code);
}

void TRtfReader::EndParagraph()
{
  // Keeps a lone surrogate in the paragraph it was written in.
  FlushSurrogate();
  // For a paragraph without runs this is the only format recorded.
  paragraph_.mark = CurrentFormat();
  document_.paragraphs.push_back(std::exchange(paragraph_, {}));
}

void TRtfReader::CommitFontEntry()
{
  // A font number defined twice keeps the later name.
  fonts_[fontEntry_] = TrimBlanks(fontEntryName_);
  fontEntryName_.clear();
}

void TRtfReader::CommitColor()
{
  // An entry's place in the list is its number: after ;\red255\green0\blue0; entry 0 is "auto" and
  // \cf1 is red.
  colors_.push_back(pendingColorGiven_ ? std::optional(pendingColor_) : std::nullopt);
  // Components an entry leaves out must not carry over from the one before.
  pendingColor_ = {};
  pendingColorGiven_ = false;
}

TRtfFormat TRtfReader::CurrentFormat() const
{
  const TCharacterState& character = State().character;
  return {FontName(character.font), character.halfPoints, character.bold, character.italic, character.underline,
      ColorAt(character.color)};
}

// Text in a font the table does not name shows in the default font.
std::string TRtfReader::FontName(int index) const
{
  // Tries the requested font, then the default; the name is empty when the table has neither.
  for (const int candidate : {index < 0 ? defaultFont_ : index, defaultFont_})
    if (const auto found = fonts_.find(candidate); found != fonts_.end())
      return found->second;
  return {};
}

TRtfColor TRtfReader::ColorAt(int index) const
{
  // Numbers outside the table and "auto" entries give a default-constructed colour. The sign is
  // tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= colors_.size() || !colors_[index])
    return {};
  return *colors_[index];
}

}

TRtfDocument ParseRtf(std::string_view rtf)
{
  return TRtfReader(rtf).Read();
}

std::string RtfEscaped(std::string_view text)
{
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      // These three have a meaning in RTF; the backslash makes ApplySymbol emit them as text.
      if (byte == '\\' || byte == '{' || byte == '}')
        out += '\\';
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // Moves i past the whole sequence, so this branch has no increment of its own.
    char32_t code = NextUtf8(text, i);
    const auto escape = [&out](long unit) { out += "\\u" + IntToStr(unit > 32767 ? unit - 65536 : unit) + "?"; };
    if (code > 0xFFFF) {
      // Split into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give 0xD83D and whose
      // lower ten give 0xDE00.
      code -= 0x10000;
      escape(static_cast<long>(0xD800 + (code >> 10)));
      escape(static_cast<long>(0xDC00 + (code & 0x3FF)));
    } else {
      escape(static_cast<long>(code));
    }
  }
  return out;
}
