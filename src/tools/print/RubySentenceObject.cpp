/*
 * Japanese sentences become single inline objects in a QTextDocument, and a shared handler draws
 * them with their readings. insertRubySentence writes either plain text or one object character
 * whose format carries the sentence and the marks as properties. drawRubySentences registers the
 * handler on the document's current layout; objects inserted before that still need it to be sized
 * and painted. On every size or paint request, the handler rebuilds a RubyLine from those
 * properties, the document's text width and the layout's paint device, so nothing is cached
 * between calls.
 */
#include "tools/print/RubySentenceObject.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>

namespace talvora {

namespace {

// The object type and both properties are offset from Qt's UserObject and UserProperty so they
// cannot clash with Qt's own format values.
constexpr int kRubySentenceType = QTextFormat::UserObject + 1;
constexpr int kSentenceProperty = QTextFormat::UserProperty + 1;
constexpr int kMarksProperty = QTextFormat::UserProperty + 2;

class RubySentenceHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static RubySentenceHandler& instance()
    {
        // A function-local static gives one handler for all documents; registerHandler keeps only
        // a pointer, so the handler has to outlive every layout using it.
        static RubySentenceHandler handler;
        return handler;
    }

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override { return lineOf(doc, format).size(); }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override
    {
        lineOf(doc, format).paint(*painter, rect.topLeft(), format.foreground().color());
    }

private:
    // The sentence laid out on the document's device, within its text width.
    static RubyLine lineOf(QTextDocument* doc, const QTextFormat& format)
    {
        const QTextCharFormat chars = format.toCharFormat();
        const QString sentence = format.property(kSentenceProperty).toString();
        const auto marks = static_cast<ReadingMarks>(format.intProperty(kMarksProperty));
        // The text width is the page width minus both margins, for example 600 - 2 * 4 = 592; it
        // is 0 when the document has no page width set.
        const qreal width = doc->pageSize().width() > 0 ? doc->pageSize().width() - 2 * doc->documentMargin() : 0;
        return RubyLine(audio::rubyText(sentence), chars.font(), marks, width, doc->documentLayout()->paintDevice());
    }
};

} // namespace

void insertRubySentence(QTextCursor& cursor, const QString& sentence, const QTextCharFormat& format, ReadingMarks marks)
{
    const audio::RubyText ruby = marks == ReadingMarks::None ? audio::RubyText{} : audio::rubyText(sentence);
    // A sentence counts as annotated as soon as one span has a non-empty reading.
    const bool annotated = std::any_of(ruby.spans.begin(), ruby.spans.end(), [](const audio::RubySpan& s) { return !s.reading.isEmpty(); });
    // Kana alone need no furigana: they stay text of the document, unless the accent is drawn.
    if (sentence.isEmpty() || marks == ReadingMarks::None || (marks == ReadingMarks::Kana && !annotated)) {
        cursor.insertText(sentence, format);
        return;
    }
    QTextCharFormat object = format;
    object.setObjectType(kRubySentenceType);
    object.setProperty(kSentenceProperty, sentence);
    object.setProperty(kMarksProperty, static_cast<int>(marks));
    // The whole sentence is a single object replacement character, so cursor movement and
    // selection treat it as one character.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
}

void drawRubySentences(QTextDocument& doc)
{
    doc.documentLayout()->registerHandler(kRubySentenceType, &RubySentenceHandler::instance());
}

} // namespace talvora

#include "RubySentenceObject.moc"
