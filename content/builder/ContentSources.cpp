#include "ContentSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace talvora::content {

namespace {

const QString kThreeSpaces = QStringLiteral("   ");

bool isComment(const QString& line)
{
    return line.trimmed().startsWith(QStringLiteral("//"));
}

QStringList numberedFiles(const QString& folder, const QString& suffix)
{
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("[0-9][0-9]-*") + suffix}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& n : names)
        paths << dir.filePath(n);
    return paths;
}

} // namespace

void ContentSources::error(const QString& file, int line, const QString& what)
{
    m_errors << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what);
}

QStringList ContentSources::readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error(path, 0, QStringLiteral("cannot read the file: %1").arg(f.errorString()));
        return {};
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> raw = bytes.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    QStringList lines;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray b = raw[i];
        if (b.endsWith('\r'))
            b.chop(1);
        const int lineNo = static_cast<int>(i + 1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = utf8.decode(b);
        if (utf8.hasError()) {
            error(path, lineNo, QStringLiteral("the line is not valid UTF-8 text"));
            lines << QString();
            continue;
        }
        QStringEncoder gb("GB18030");
        const QByteArray encoded = gb.encode(line);
        QStringDecoder back("GB18030");
        if (!gb.isValid() || gb.hasError() || back.decode(encoded) != line || back.hasError()) {
            error(path, lineNo, QStringLiteral("the line cannot be encoded in the program's code page (GB18030)"));
            lines << QString();
            continue;
        }
        lines << line;
    }
    return lines;
}

bool ContentSources::read(const QString& root, const ReadingCheck& readings)
{
    m_content = {};
    m_errors.clear();
    const QDir dir(root);
    const QStringList sceneFiles = numberedFiles(dir.filePath(QStringLiteral("scenes")), QStringLiteral(".txt"));
    if (sceneFiles.isEmpty())
        error(dir.filePath(QStringLiteral("scenes")), 0, QStringLiteral("there are no scene files (NN-name.txt)"));
    for (const QString& f : sceneFiles)
        readScenes(f, readings);
    for (const QString& f : numberedFiles(dir.filePath(QStringLiteral("grammar")), QStringLiteral(".txt")))
        readGrammar(f);
    readTips(dir.filePath(QStringLiteral("tips.txt")));
    for (const QString& f : numberedFiles(dir.filePath(QStringLiteral("music")), QStringLiteral(".notes")))
        m_content.playlist << QFileInfo(f).completeBaseName() + QStringLiteral(".mid");
    return m_errors.isEmpty();
}

void ContentSources::readScenes(const QString& path, const ReadingCheck& readings)
{
    const QStringList lines = readLines(path);
    BigScene big;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int lineNo = static_cast<int>(i + 1);
        if (line.trimmed().isEmpty() || isComment(line))
            continue;
        if (line.startsWith(QStringLiteral("## "))) {
            if (big.title.isEmpty()) {
                error(path, lineNo, QStringLiteral("a small scene before the big scene's title (\"# title\")"));
                continue;
            }
            SmallScene small;
            small.title = line.mid(3).trimmed();
            small.place = {path, lineNo};
            if (small.title.isEmpty())
                error(path, lineNo, QStringLiteral("the small scene has no title"));
            big.smallScenes << small;
            continue;
        }
        if (line.startsWith(QStringLiteral("# "))) {
            if (!big.title.isEmpty()) {
                error(path, lineNo, QStringLiteral("a second big scene title; one file holds one big scene"));
                continue;
            }
            big.title = line.mid(2).trimmed();
            big.place = {path, lineNo};
            if (big.title.isEmpty())
                error(path, lineNo, QStringLiteral("the big scene has no title"));
            continue;
        }
        if (line.startsWith(u'#')) {
            error(path, lineNo, QStringLiteral("a title line is \"# title\" or \"## title\""));
            continue;
        }
        // A sentence line: the Japanese, three spaces, the Chinese.
        const qsizetype cut = line.indexOf(kThreeSpaces);
        if (cut < 0) {
            error(path, lineNo, QStringLiteral("a sentence line needs the Japanese sentence, three spaces and the Chinese translation"));
            continue;
        }
        SentencePair pair{line.left(cut), line.mid(cut + 3), {path, lineNo}};
        if (pair.japanese.trimmed().isEmpty() || pair.chinese.trimmed().isEmpty()) {
            error(path, lineNo, QStringLiteral("the Japanese sentence or the translation is empty"));
            continue;
        }
        if (big.smallScenes.isEmpty()) {
            error(path, lineNo, QStringLiteral("a sentence before the first small scene title (\"## title\")"));
            continue;
        }
        if (readings) {
            const QStringList unknown = readings(pair.japanese);
            if (!unknown.isEmpty())
                error(path, lineNo, QStringLiteral("the speech front end knows no reading for %1 in \"%2\"")
                                        .arg(u'"' + unknown.join(QStringLiteral("\", \"")) + u'"', pair.japanese));
        }
        big.smallScenes.last().pairs << pair;
    }
    if (big.title.isEmpty()) {
        error(path, 1, QStringLiteral("the file has no big scene title (\"# title\")"));
        return;
    }
    if (big.smallScenes.isEmpty())
        error(path, big.place.line, QStringLiteral("the big scene has no small scenes"));
    for (const SmallScene& s : big.smallScenes)
        if (s.pairs.isEmpty())
            error(path, s.place.line, QStringLiteral("the small scene \"%1\" has no sentences").arg(s.title));
    m_content.scenes << big;
}

void ContentSources::readGrammar(const QString& path)
{
    QStringList lines = readLines(path);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size() || !lines[first].startsWith(QStringLiteral("# ")) || lines[first].mid(2).trimmed().isEmpty()) {
        error(path, static_cast<int>(first + 1), QStringLiteral("a grammar topic starts with its title line (\"# title\")"));
        return;
    }
    GrammarTopic topic;
    topic.title = lines[first].mid(2).trimmed();
    topic.place = {path, static_cast<int>(first + 1)};
    topic.lines = lines.mid(first + 1);
    while (!topic.lines.isEmpty() && topic.lines.first().trimmed().isEmpty())
        topic.lines.removeFirst();
    while (!topic.lines.isEmpty() && topic.lines.last().trimmed().isEmpty())
        topic.lines.removeLast();
    if (topic.lines.isEmpty())
        error(path, topic.place.line, QStringLiteral("the grammar topic has no text"));
    m_content.grammar << topic;
}

void ContentSources::readTips(const QString& path)
{
    const QStringList lines = readLines(path);
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty() && !isComment(line))
            m_content.tips << line.trimmed();
    if (m_content.tips.isEmpty())
        error(path, 0, QStringLiteral("there are no tips"));
}

} // namespace talvora::content
