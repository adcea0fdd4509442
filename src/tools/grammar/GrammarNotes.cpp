#include "tools/grammar/GrammarNotes.h"

#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QTextDocument>

namespace talvora {

namespace {

QStringList readList(PackageEntries& content, const QString& entry)
{
    TLxJS list;
    list.loadFromBytes(content.extract(entry));
    return list.Lines;
}

} // namespace

GrammarNotes::GrammarNotes(PackageEntries& content)
    : m_content(content)
{
    if (m_content.hasEntry(tx(Text::GrammarListEntry)))
        m_topics = readList(m_content, tx(Text::GrammarListEntry));
}

QString GrammarNotes::textEntry(int index)
{
    return QString::number(index) + tx(Text::GrammarTextSuffix);
}

bool GrammarNotes::load(int index, QTextDocument& doc)
{
    if (index < 0 || !m_content.hasEntry(textEntry(index)))
        return false;
    const QString text = readList(m_content, textEntry(index)).join(u'\n');
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    return true;
}

} // namespace talvora
