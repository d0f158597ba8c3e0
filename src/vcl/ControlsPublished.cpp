// What a control publishes: the names of its enumerations, and its
// property table for stored definitions.

#include "vcl/Controls.h"

#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

#include <cstdint>
#include <limits>

// Describes a control's properties by name, so that a stored definition can be read into a control
// and written back from it. Name tables pair identifiers with values, and small converters turn a
// TValue into a typed value and back, falling back to plain numbers where a cursor, colour or
// character set has no name. StaticClassInfo joins these with the getters and setters of TControl
// into one table, built on its first call. Predicates tied to the Parent flags keep values that
// follow the parent from being stored.
const TEnumNames<TAlign> AlignNames = {
    {"alNone", alNone},
    {"alTop", alTop},
    {"alBottom", alBottom},
    {"alLeft", alLeft},
    {"alRight", alRight},
    {"alClient", alClient},
    {"alCustom", alCustom},
};

const TEnumNames<TAnchorKind> AnchorNames = {
    {"akLeft", akLeft},
    {"akTop", akTop},
    {"akRight", akRight},
    {"akBottom", akBottom},
};

const TEnumNames<TCursor> CursorNames = {
    {"crDefault", crDefault},
    {"crNone", crNone},
    {"crArrow", crArrow},
    {"crCross", crCross},
    {"crIBeam", crIBeam},
    {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},
    {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},
    {"crHourGlass", crHourGlass},
    {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},
    {"crHSplit", crHSplit},
    {"crVSplit", crVSplit},
    {"crMultiDrag", crMultiDrag},
    {"crSQLWait", crSQLWait},
    {"crNo", crNo},
    {"crAppStart", crAppStart},
    {"crHelp", crHelp},
    {"crHandPoint", crHandPoint},
    {"crSizeAll", crSizeAll},
};

// Gives names only. All of them except Tag have an entry in the table that
// TControl::StaticClassInfo builds itself.
TPropertyNames PublishedByEveryControl()
{
  return {"Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "HelpContext"};
}

namespace {

const TEnumNames<TFontStyle> FontStyleNames = {
    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},
    {"fsStrikeOut", fsStrikeOut},
};

const TEnumNames<TBiDiMode> BiDiModeNames = {
    {"bdLeftToRight", bdLeftToRight},
    {"bdRightToLeft", bdRightToLeft},
    {"bdRightToLeftNoAlign", bdRightToLeftNoAlign},
    {"bdRightToLeftReadingOnly", bdRightToLeftReadingOnly},
};

// A standard cursor by name, or any number a cursor could be registered under.
TCursor ValueAsCursor(const TValue& value)
{
  // A number has to fit a signed 16-bit integer, -32768 to 32767. A value of any other kind is
  // looked up by name in CursorNames.
  if (value.kind == TValue::Kind::Integer)
    return ValueAsIntIn(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
  return ValueAsEnum(value, CursorNames);
}

TValue CursorValue(TCursor cursor)
{
  // The inverse of ValueAsCursor: a cursor found in CursorNames is written as its identifier, and
  // one registered under another number is written as that number, which ValueAsCursor accepts
  // when it is read back.
  for (const auto& [name, standard] : CursorNames)
    if (standard == cursor)
      return IdentValue(name);
  return IntegerValue(cursor);
}

TColor ValueAsColor(const TValue& value)
{
  if (value.kind == TValue::Kind::Integer)
    return static_cast<TColor>(value.integer);
  // StringToColor reports an unknown name as EConvertError. It is rethrown as EReadError with the
  // same message, so that code reading a definition meets a reading error here and not a
  // conversion error.
  try {
    return StringToColor(ValueAsIdent(value));
  } catch (const EConvertError& e) {
    throw EReadError(e.Message());
  }
}

TValue ColorValue(TColor color)
{
  std::string ident;
  // `ident` is used only when ColorToIdent reports that the colour has a name; any other colour is
  // written as its number, which ValueAsColor takes back without a lookup.
  return ColorToIdent(color, ident) ? IdentValue(ident) : IntegerValue(color);
}

// This predicate and the three after it answer whether a value is the control's own. While the
// matching Parent flag is on, the value comes from the parent, and storing it would fix in the
// definition something that should follow the parent. The casts rely on the instance being a
// TControl, which holds because the predicates are attached only to entries of TControl's table.
bool ColorStored(const TPersistent& instance)
{
  return !static_cast<const TControl&>(instance).ParentColor();
}
bool FontStored(const TPersistent& instance)
{
  return !static_cast<const TControl&>(instance).ParentFont();
}
bool ShowHintStored(const TPersistent& instance)
{
  return !static_cast<const TControl&>(instance).ParentShowHint();
}
bool BiDiModeStored(const TPersistent& instance)
{
  return !static_cast<const TControl&>(instance).ParentBiDiMode();
}
// A property of the control's font, stored while the control has a font of
// its own.
template <typename Get, typename Apply>
TProperty FontProperty(Get get, Apply apply)
{
  // Both callables are captured by value because the property outlives this call. Reading changes
  // the font object the control already has, in place, and does not assign a new one. The getter
  // always yields a value; whether it is written is left to FontStored. An entry may call Stored
  // again on the result, as Font.Size does with NeverStored.
  return TProperty([apply](TPersistent& instance, const TValue& value,
                       TReadContext&) { apply(*static_cast<TControl&>(instance).Font(), value); },
      [get](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        return get(*static_cast<const TControl&>(instance).Font());
      })
      .Stored(FontStored);
}

// The library's names of the character sets a font may ask for.
const TEnumNames<TFontCharset> CharsetNames = {
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

// A name the library does not know is read and leaves the character set as
// it is.
void ApplyCharset(TFont& font, const TValue& value)
{
  // A number bypasses the name table, so a character set that CharsetValue could only write as a
  // number can be read again. For a name, FindEnumName gives null when there is no match, and then
  // SetCharset is not called.
  if (value.kind == TValue::Kind::Integer)
    font.SetCharset(ValueAsInt(value));
  else if (const TFontCharset* charset = FindEnumName(CharsetNames, ValueAsIdent(value)))
    font.SetCharset(*charset);
}

TValue CharsetValue(TFontCharset charset)
{
  // Character set 204 is written as RUSSIAN_CHARSET, while 200, which is not in the table, is
  // written as the number 200.
  for (const auto& [name, named] : CharsetNames)
    if (named == charset)
      return IdentValue(name);
  return IntegerValue(charset);
}

// Makes a property out of one getter and setter pair of the control's TSizeConstraints object, so
// the four limits share one range, 0 to MaxControlExtent, and one default. The member pointers are
// captured by value, since the lambdas are called long after this function has returned.
TProperty ConstraintProperty(int (TSizeConstraints::*get)() const, void (TSizeConstraints::*set)(int))
{
  return TProperty(
      [set](TPersistent& instance, const TValue& value, TReadContext&) {
        (static_cast<TControl&>(instance).Constraints()->*set)(ValueAsIntIn(value, 0, MaxControlExtent));
      },
      [get](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        return IntegerValue((static_cast<const TControl&>(instance).Constraints()->*get)());
      })
      .Default("0");
}

}

// Published by every control, then in the order the library's descendants
// publish them.
const TClassInfo& TControl::StaticClassInfo()
{
  using C = TControl;
  // Built once, on the first call, after the class information of TComponent that it links to.
  // Each entry joins a name with a way to read and a way to write, and Default holds the default
  // in its written form: "[akLeft, akTop]" is the very set for which ApplyAnchors does nothing.
  // Dotted names such as Constraints.MaxHeight reach into an object the control owns. ClientHeight
  // and ClientWidth can be read from a definition but are marked NeverStored, as Width and Height
  // already carry the size. An entry for a value that can follow the parent needs its Stored
  // predicate as well as its default.
  static const TClassInfo info("TControl", &TComponent::StaticClassInfo(), nullptr,
      {
          {"Left", Prop::Integer(&C::Left, &C::SetLeft, -MaxControlPosition, MaxControlPosition)},
          {"Top", Prop::Integer(&C::Top, &C::SetTop, -MaxControlPosition, MaxControlPosition)},
          {"Width", Prop::Integer(&C::Width, &C::SetWidth, 0, MaxControlExtent)},
          {"Height", Prop::Integer(&C::Height, &C::SetHeight, 0, MaxControlExtent)},
          {"Cursor",
              TProperty(Prop::Setter(&C::SetCursor, ValueAsCursor), Prop::Getter(&C::Cursor, CursorValue))
                  .Default("crDefault")},
          {"Hint", Prop::String(&C::Hint, &C::SetHint)},
          {"HelpContext", Prop::Integer(&C::HelpContext, &C::SetHelpContext).Default("0")},
          {"Align", Prop::Enum(&C::Align, &C::SetAlign, AlignNames).Default("alNone")},
          {"Anchors", Prop::Set(&C::Anchors, &C::SetAnchors, AnchorNames).Default("[akLeft, akTop]")},
          {"AutoSize", Prop::Boolean(&C::AutoSize, &C::SetAutoSize).Default("False")},
          {"BiDiMode",
              Prop::Enum(&C::BiDiMode, &C::SetBiDiMode, BiDiModeNames).Default("bdLeftToRight").Stored(BiDiModeStored)},
          {"Caption", Prop::String(&C::Caption, &C::SetText)},
          {"ClientHeight",
              Prop::Integer(&C::ClientHeight, &C::SetClientHeight, 0, MaxControlExtent).Stored(NeverStored)},
          {"ClientWidth", Prop::Integer(&C::ClientWidth, &C::SetClientWidth, 0, MaxControlExtent).Stored(NeverStored)},
          {"Color",
              TProperty(Prop::Setter(&C::SetColor, ValueAsColor), Prop::Getter(&C::Color, ColorValue))
                  .Default("clWindow")
                  .Stored(ColorStored)},
          {"Constraints.MaxHeight", ConstraintProperty(&TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)},
          {"Constraints.MaxWidth", ConstraintProperty(&TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)},
          {"Constraints.MinHeight", ConstraintProperty(&TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)},
          {"Constraints.MinWidth", ConstraintProperty(&TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)},
          {"Enabled", Prop::Boolean(&C::Enabled, &C::SetEnabled).Default("True")},
          {"Font.Charset", FontProperty([](const TFont& font) { return CharsetValue(font.Charset()); }, ApplyCharset)},
          {"Font.Color",
              FontProperty([](const TFont& font) { return ColorValue(font.Color()); },
                  [](TFont& font, const TValue& value) { font.SetColor(ValueAsColor(value)); })},
          {"Font.Height",
              FontProperty([](const TFont& font) { return IntegerValue(font.Height()); },
                  [](TFont& font, const TValue& value) {
                    // Heights of either sign are accepted, up to MaxControlExtent in magnitude, so
                    // a negative height in a definition is valid input and must not be clamped to
                    // 0.
                    font.SetHeight(ValueAsIntIn(value, -MaxControlExtent, MaxControlExtent));
                  })},
          {"Font.Name",
              FontProperty([](const TFont& font) { return StringValue(font.Name()); },
                  [](TFont& font, const TValue& value) { font.SetName(ValueAsString(value)); })},
          // The height is written instead.
          {"Font.Size",
              FontProperty([](const TFont& font) { return IntegerValue(font.Size()); },
                  [](TFont& font, const TValue& value) {
                    // A definition that gives a size is still honoured when read, within
                    // MaxFontPoints either way. The NeverStored below replaces the FontStored that
                    // FontProperty has set, so the size is not written even when the control has a
                    // font of its own.
                    font.SetSize(ValueAsIntIn(value, -MaxFontPoints, MaxFontPoints));
                  })
                  .Stored(NeverStored)},
          {"Font.Style",
              FontProperty([](const TFont& font) { return SetValue(FontStyleNames, font.Style()); },
                  [](TFont& font, const TValue& value) { font.SetStyle(ValueAsSet(value, FontStyleNames)); })},
          {"ParentBiDiMode", Prop::Boolean(&C::ParentBiDiMode, &C::SetParentBiDiMode).Default("True")},
          {"ParentColor", Prop::Boolean(&C::ParentColor, &C::SetParentColor).Default("True")},
          {"ParentFont", Prop::Boolean(&C::ParentFont, &C::SetParentFont).Default("True")},
          {"ParentShowHint", Prop::Boolean(&C::ParentShowHint, &C::SetParentShowHint).Default("True")},
          {"PopupMenu", Prop::Reference(&C::PopupMenu, &C::SetPopupMenu)},
          {"ShowHint", Prop::Boolean(&C::ShowHint, &C::SetShowHint).Default("False").Stored(ShowHintStored)},
          {"Visible", Prop::Boolean(&C::Visible, &C::SetVisible).Default("True")},
          {"OnCanResize", Prop::Event(&C::OnCanResize)},
          {"OnClick", Prop::Event(&C::OnClick)},
          {"OnConstrainedResize", Prop::Event(&C::OnConstrainedResize)},
          {"OnDblClick", Prop::Event(&C::OnDblClick)},
          {"OnMouseDown", Prop::Event(&C::OnMouseDown)},
          {"OnMouseMove", Prop::Event(&C::OnMouseMove)},
          {"OnMouseUp", Prop::Event(&C::OnMouseUp)},
          {"OnResize", Prop::Event(&C::OnResize)},
      });
  // The same static object is returned on every call, so a descendant can keep its address as the
  // parent link, as this table does with that of TComponent.
  return info;
}
