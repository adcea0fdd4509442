#include "tools/Ranking.h"

#include "support/TextTable.h"
#include "tools/DictationRules.h"

#include <algorithm>
#include <limits>

namespace talvora::ranking {

namespace {

QString separator()
{
    return tx(Text::RankingSeparator);
}

QString clean(QString field)
{
    return field.remove(separator());
}

// The number a column's text begins with ("90分" is 90); a longer run of digits than an int
// holds (a damaged or foreign file) counts as the largest.
int leadingNumber(const QString& text)
{
    constexpr int kLargest = std::numeric_limits<int>::max();
    int n = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            break;
        if (n > (kLargest - c.digitValue()) / 10)
            return kLargest;
        n = n * 10 + c.digitValue();
    }
    return n;
}

} // namespace

QString resultLine(const QString& dateTime, const QString& name, const Result& r)
{
    const QString score = tx(Text::RankingScoreUnit);
    const QString count = tx(Text::RankingCountUnit);
    const QStringList fields = {clean(dateTime),
                                clean(name),
                                QString::number(r.score) + score,
                                QString::number(r.questions) + count,
                                QString::number(r.right) + count,
                                QString::number(r.wrong) + count,
                                QString::number(r.peeked) + count,
                                dictation::rate(r.right, r.questions),
                                dictation::rate(r.wrong, r.questions),
                                clean(r.test)};
    return fields.join(separator());
}

QStringList columns(const QString& line)
{
    const QString sep = separator();
    QStringList out;
    QString rest = line;
    for (int c = 0; c < kColumns - 1; ++c) {
        const qsizetype at = rest.indexOf(sep);
        if (at < 0)
            break;
        out.append(rest.left(at));
        rest = rest.mid(at + sep.size());
    }
    while (out.size() < kColumns - 1)
        out.append(QString());
    out.append(rest);
    return out;
}

Table::Table(const QStringList& lines)
{
    for (const QString& line : lines) {
        QStringList shown = columns(line);
        shown.append(shown.at(0));
        m_rows.push_back({shown, 0});
    }
    clickHeader(2);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].rank = static_cast<int>(i) + 1;
        m_rows[i].columns[0] = tx(Text::RankingRankFormat).arg(m_rows[i].rank);
    }
}

void Table::clickHeader(int column)
{
    m_toggle = !m_toggle;
    const bool toggle = m_toggle;
    auto compare = [column](const Row& a, const Row& b) -> int {
        if (column == 0)
            return a.rank - b.rank;
        const QString& x = a.columns.at(column);
        const QString& y = b.columns.at(column);
        if (column >= 2 && column <= 8)
            return leadingNumber(x) - leadingNumber(y);
        return QString::compare(x, y, Qt::CaseInsensitive);
    };
    // Ranks go up with the toggle on; every other column goes down.
    const bool descending = column == 0 ? !toggle : toggle;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    });
}

QString Table::rowHint(int row) const
{
    const QStringList labels = tx(Text::RankingHintLabels).split(u'|');
    QStringList lines;
    for (int c = 0; c < kShownColumns; ++c)
        lines.append(labels.value(c) + m_rows.at(row).columns.at(c));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace talvora::ranking
