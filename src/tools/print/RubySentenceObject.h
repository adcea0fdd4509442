#pragma once
// Japanese sentences with their readings inside a handout's text document: each sentence is
// one inline object that a RubyLine draws, its readings as text above it, so the printout and
// its PDF hold the sentence (and the readings) as text, in order.
#include "reader/RubyLine.h"

#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace talvora {

// Inserts `sentence` in `format` (font, colour) with the readings `marks` asks for; as plain
// text when it asks for none.
void insertRubySentence(QTextCursor& cursor, const QString& sentence, const QTextCharFormat& format, ReadingMarks marks);
// Makes `doc`'s layout draw the inserted sentences (again after the layout changed, as for
// printing on another device).
void drawRubySentences(QTextDocument& doc);

} // namespace talvora
