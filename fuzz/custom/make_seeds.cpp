// Writes the seed corpora of the custom scene fuzz targets: argv[1] gets shared libraries
// (one dialogue, three dialogues, an empty one), argv[2] dialogue files in UTF-8 with and
// without BOM, GB18030 and plain ASCII.
#include "library/CustomSceneLibrary.h"
#include "support/TextCodec.h"

#include <QDir>
#include <QFile>

using namespace talvora;

namespace {

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void sharedSeed(const QString& folder, const QString& name, const QStringList& titles)
{
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    CustomSceneLibrary lib(path);
    for (const QString& t : titles) {
        lib.addDialogue(t);
        lib.saveSentences(lib.count() - 1, {QStringLiteral("駅はどこですか。"), t}, {QStringLiteral("车站在哪里？"), t});
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString shared = QString::fromLocal8Bit(argv[1]);
    const QString dialogues = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(shared);
    QDir().mkpath(dialogues);
    sharedSeed(shared, QStringLiteral("one.SKC"), {QStringLiteral("在车站")});
    sharedSeed(shared, QStringLiteral("three.SKC"), {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("在酒店")});
    const QByteArray utf8("# 课文\n駅はどこですか。   车站在哪里？\r\nはい。   是。\n");
    writeAll(QDir(dialogues).filePath(QStringLiteral("utf8")), utf8);
    writeAll(QDir(dialogues).filePath(QStringLiteral("bom")), "\xEF\xBB\xBF" + utf8);
    writeAll(QDir(dialogues).filePath(QStringLiteral("gb18030")), encodeLocalText(QString::fromUtf8(utf8)));
    writeAll(QDir(dialogues).filePath(QStringLiteral("ascii")), "eki wa doko desu ka   where is the station\r\n");
    return 0;
}
