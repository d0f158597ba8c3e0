// The rich edit's native editor, on Qt.

#include "vcl/ComCtrls.h"

#include "vcl/qt/Native.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

// A text loaded while the editor is hidden is laid out and drawn once, off
// screen, at the loop's next pass: its window then opens without that wait.
class TRichEditor : public QTextEdit {
public:
  TRichEditor()
  {
    // Loading several texts before the loop runs restarts the same timer, so they share one
    // drawing.
    prepare_.setSingleShot(true);
    QObject::connect(&prepare_, &QTimer::timeout, this, [this] { DrawOffScreen(); });
  }

  void PrepareWhileHidden()
  {
    if (!isVisible())
      prepare_.start(0);
  }

private:
  void DrawOffScreen()
  {
    // The window may have opened between the load and this timeout; it then paints itself and the
    // extra drawing would be wasted.
    if (isVisible())
      return;
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels: an editor of 200 by 100 at a ratio of 1.5 needs 300 by
    // 150. Setting the ratio on it lets render() keep working in logical coordinates.
    QImage scratch(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    render(&scratch);
  }

  QTimer prepare_;
};

TRichEditor* EditorOf(const TRichEdit& edit)
{
  // The cast is unchecked. It holds because CreateNative makes a TRichEditor, and it needs the
  // native window to exist already.
  return static_cast<TRichEditor*>(edit.Native()->Window());
}

// A run without a font of its own shows in the control's.
QTextCharFormat CharFormat(const TRtfFormat& format, const std::string& controlFont)
{
  QTextCharFormat result;
  result.setFontFamilies(QStringList{ToQString(format.fontName.empty() ? controlFont : format.fontName)});
  // Half points keep sizes such as 12.5 whole in the model: 25 / 2.0 gives 12.5, where an integer
  // division would give 12.
  result.setFontPointSize(format.halfPoints / 2.0);
  result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
  result.setFontItalic(format.italic);
  result.setFontUnderline(format.underline);
  result.setForeground(QColor(format.color.red, format.color.green, format.color.blue));
  return result;
}

// Properties the native format lacks keep the fallback's values.
TRtfFormat RtfFormat(const QTextCharFormat& format, TRtfFormat fallback)
{
  if (const QStringList families = format.fontFamilies().toStringList(); !families.isEmpty())
    fallback.fontName = FromQString(families.front());
  // Rounding undoes CharFormat's division without losing a half point to a fraction just below it:
  // 12.5 * 2 gives 25.
  if (format.hasProperty(QTextFormat::FontPointSize))
    fallback.halfPoints = static_cast<int>(std::lround(format.fontPointSize() * 2));
  // The model knows only bold or not, so a weight between normal and bold, such as DemiBold, reads
  // as not bold.
  if (format.hasProperty(QTextFormat::FontWeight))
    fallback.bold = format.fontWeight() >= QFont::Bold;
  fallback.italic = format.fontItalic();
  fallback.underline = format.fontUnderline();
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    const QColor color = format.foreground().color();
    fallback.color = TRtfColor{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
        static_cast<std::uint8_t>(color.blue())};
  }
  return fallback;
}

// A line break inside a paragraph is Qt's line separator.
QString NativeText(const std::string& text)
{
  // Left as it is, a '\n' passed to insertText would start a new block and split the paragraph in
  // two.
  return ToQString(text).replace(u'\n', QChar::LineSeparator);
}

std::string ModelText(const QString& text)
{
  // replace() edits in place, hence the copy of the caller's string.
  return FromQString(QString(text).replace(QChar::LineSeparator, u'\n'));
}

void AppendRun(TRtfParagraph& paragraph, std::string text, const TRtfFormat& format)
{
  // Neighbouring fragments may differ only in something TRtfFormat doesn't hold. They then compare
  // equal here and become one run: "ab" and "cd" are stored as "abcd".
  if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
    paragraph.runs.back().text += text;
  else
    paragraph.runs.push_back(TRtfRun{std::move(text), format});
}

TRtfParagraph ParagraphOf(const QTextBlock& block, const TRtfFormat& fallback)
{
  TRtfParagraph paragraph;
  paragraph.mark = RtfFormat(block.charFormat(), fallback);
  // An empty line has no fragments, so its paragraph gets no runs and keeps its format in the mark
  // alone.
  for (auto it = block.begin(); !it.atEnd(); ++it)
    if (const QTextFragment fragment = it.fragment(); fragment.isValid())
      AppendRun(paragraph, ModelText(fragment.text()), RtfFormat(fragment.charFormat(), fallback));
  return paragraph;
}

}

TNativeWindowPtr TRichEdit::CreateNative()
{
  auto editor = std::make_unique<TRichEditor>();
  // The signal also comes from changes made by code, such as ShowLines filling the document, and
  // not just from typing.
  QObject::connect(editor.get(), &QTextEdit::textChanged, editor.get(), [this] { NativeTextChanged(); });
  return MakeNativeWindow(this, std::move(editor));
}

void TRichEdit::ShowLines()
{
  QTextDocument* document = EditorOf(*this)->document();
  document->clear();
  QTextCursor cursor(document);
  bool first = true;
  for (const TRtfParagraph& paragraph : Document().paragraphs) {
    const QTextCharFormat mark = CharFormat(paragraph.mark, Font()->Name());
    // A cleared document still holds one empty block, which the first paragraph takes over.
    // Inserting a block for it too would leave a blank line at the top; three paragraphs need two
    // insertions.
    if (first)
      cursor.setBlockCharFormat(mark);
    else
      cursor.insertBlock(QTextBlockFormat(), mark);
    first = false;
    for (const TRtfRun& run : paragraph.runs)
      cursor.insertText(NativeText(run.text), CharFormat(run.format, Font()->Name()));
  }
  // A newly loaded text is read from its beginning.
  EditorOf(*this)->moveCursor(QTextCursor::Start);
  EditorOf(*this)->PrepareWhileHidden();
}

void TRichEdit::TakeNativeLines()
{
  const QTextDocument* native = EditorOf(*this)->document();
  TRtfDocument document;
  // The native document has no place for the model's default font, so it is carried over from the
  // current one.
  document.defaultFont = Document().defaultFont;
  // Even an empty native document has one block. Without this test, no text would come back as one
  // empty paragraph instead of none.
  if (!native->isEmpty())
    for (QTextBlock block = native->begin(); block.isValid(); block = block.next())
      document.paragraphs.push_back(ParagraphOf(block, DefaultFormat()));
  TakeDocument(std::move(document));
}
