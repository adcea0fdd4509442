#pragma once
// The built-in content's sources (content/README.md describes them): scene files, grammar
// topics, tips and the default playlist's tunes, read and checked. Every problem is reported
// as "file:line: what is wrong".
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace talvora::content {

struct Place {
    QString file;
    int line = 0;
};

struct SentencePair {
    QString japanese;
    QString chinese;
    Place place;
};

struct SmallScene {
    QString title;
    Place place;
    QList<SentencePair> pairs;
};

struct BigScene {
    QString title;
    Place place;
    QList<SmallScene> smallScenes;
};

struct GrammarTopic {
    QString title;
    QStringList lines; // the text, without leading and trailing blank lines
    Place place;
};

struct Content {
    QList<BigScene> scenes;
    QList<GrammarTopic> grammar;
    QStringList tips;
    QStringList playlist; // the tunes' MIDI file names, in order
};

// Returns the tokens of a Japanese sentence whose reading the speech front end does not know.
using ReadingCheck = std::function<QStringList(const QString& japanese)>;

class ContentSources {
public:
    // Reads `root`/scenes/NN-*.txt, grammar/NN-*.txt, tips.txt and music/NN-*.notes. With a
    // reading check, every Japanese sentence is read through it. False when anything is wrong.
    bool read(const QString& root, const ReadingCheck& readings = {});

    const Content& content() const { return m_content; }
    const QStringList& errors() const { return m_errors; }

private:
    // The lines of a UTF-8 file; a line that is not valid UTF-8 or that GB18030 cannot hold
    // is reported and left out (empty).
    QStringList readLines(const QString& path);
    void readScenes(const QString& path, const ReadingCheck& readings);
    void readGrammar(const QString& path);
    void readTips(const QString& path);
    void error(const QString& file, int line, const QString& what);

    Content m_content;
    QStringList m_errors;
};

} // namespace talvora::content
