#pragma once
// The sentence pairs of the built-in scenes as their sources hold them (a line: the Japanese,
// three spaces, the Chinese), for the tests and benchmarks that go over all of them. The
// including target defines TALVORA_CONTENT_SOURCE_DIR, the folder content/.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace talvora::testing {

using SentencePairText = std::pair<QString, QString>;

inline QList<SentencePairText> builtInSentencePairs()
{
    QList<SentencePairText> pairs;
    const QDir scenes(QStringLiteral(TALVORA_CONTENT_SOURCE_DIR "/scenes"));
    for (const QString& name : scenes.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(scenes.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (const qsizetype gap = line.indexOf(QStringLiteral("   ")); gap > 0 && !line.startsWith(u'#'))
                pairs.append({line.left(gap).trimmed(), line.mid(gap).trimmed()});
    }
    return pairs;
}

// The pair whose Japanese is the longest.
inline SentencePairText longestBuiltInSentence()
{
    const QList<SentencePairText> pairs = builtInSentencePairs();
    const auto longest = std::max_element(pairs.begin(), pairs.end(), [](const SentencePairText& a, const SentencePairText& b) {
        return a.first.size() < b.first.size();
    });
    return longest == pairs.end() ? SentencePairText() : *longest;
}

} // namespace talvora::testing
