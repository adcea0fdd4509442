#pragma once
// The grammar notes of the content package: a list of topic titles and one text per topic,
// named by the topic's index. A text is shown as rich text when it is written in Qt's HTML
// subset and as plain text otherwise.
#include "library/PackageEntries.h"

#include <QStringList>

class QTextDocument;

namespace talvora {

class GrammarNotes {
public:
    explicit GrammarNotes(PackageEntries& content);

    const QStringList& topics() const { return m_topics; }
    static QString textEntry(int index);
    // Puts topic `index`'s text into `doc`. False, leaving `doc` as it was, when the package
    // has no text for it.
    bool load(int index, QTextDocument& doc);

private:
    PackageEntries& m_content;
    QStringList m_topics;
};

} // namespace talvora
