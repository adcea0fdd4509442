// content_builder: writes the content package from the sources in content/.
//   content_builder --source DIR --output FILE [--password TEXT] [--no-reading-check]
// Problems are printed as "file:line: what is wrong" and make the exit status 1.
#include "ContentPackage.h"
#include "ContentSources.h"
#include "SkinSources.h"

#include "audio/KanaReader.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "package/ContentPassword.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace talvora;
using namespace talvora::content;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("source"), QStringLiteral("the content sources"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("the package to write"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("the content password (default: the built-in one)"),
                      QStringLiteral("TEXT")});
    parser.addOption({QStringLiteral("no-reading-check"), QStringLiteral("skip the check of the Japanese readings")});
    parser.addOption({QStringLiteral("marker"), QStringLiteral("the marker entry's text"), QStringLiteral("TEXT")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("source")) || !parser.isSet(QStringLiteral("output"))) {
        std::fputs("usage: content_builder --source DIR --output FILE [--password TEXT] [--no-reading-check]\n", stderr);
        return 2;
    }

    ReadingCheck readings;
    if (!parser.isSet(QStringLiteral("no-reading-check")))
        readings = [](const QString& japanese) { return audio::KanaReader::read(japanese).unknownTokens; };
    ContentSources sources;
    if (!sources.read(parser.value(QStringLiteral("source")), readings)) {
        for (const QString& e : sources.errors())
            std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
        std::fprintf(stderr, "content_builder: %lld problem(s); the content package was not written\n",
                     static_cast<long long>(sources.errors().size()));
        return 1;
    }

    const Content& c = sources.content();
    const QString marker = parser.isSet(QStringLiteral("marker")) ? parser.value(QStringLiteral("marker"))
                                                                   : QStringLiteral("Talvora content");
    const QString password = parser.isSet(QStringLiteral("password"))
        ? parser.value(QStringLiteral("password"))
        : package::effectiveContentPassword();
    QString error;
    const QString output = parser.value(QStringLiteral("output"));
    QList<PackageEntry> entries = packageEntries(c, marker);
    if (readings) {
        // The speech then reads built-in sentences without loading the dictionary. Enciphered,
        // as the sentences themselves are.
        TLxJS known;
        for (const BigScene& b : c.scenes)
            for (const SmallScene& s : b.smallScenes)
                for (const SentencePair& p : s.pairs)
                    known.Lines << audio::KanaReader::knownReadingLine(p.japanese);
        known.Lines.removeDuplicates();
        entries.append({tx(Text::KanaReadingsEntry), known.saveToBytes(), true});
    }
    // The skins, when the sources have them (small test folders do not).
    const QString skinFolder = QDir(parser.value(QStringLiteral("source"))).filePath(QStringLiteral("skins"));
    if (QDir(skinFolder).exists()) {
        SkinSources skins;
        if (!skins.read(skinFolder)) {
            for (const QString& e : skins.errors())
                std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
            std::fputs("content_builder: the skins have problems; the content package was not written\n", stderr);
            return 1;
        }
        entries.append(skinEntries(skins.skins()));
    }
    if (!writePackage(entries, output, password, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    qsizetype smalls = 0, pairs = 0;
    for (const BigScene& b : c.scenes) {
        smalls += b.smallScenes.size();
        for (const SmallScene& s : b.smallScenes)
            pairs += s.pairs.size();
    }
    std::printf("content_builder: %lld big scenes, %lld small scenes, %lld sentence pairs, %lld grammar topics, "
                "%lld tips, %lld tunes -> %s\n",
                static_cast<long long>(c.scenes.size()), static_cast<long long>(smalls), static_cast<long long>(pairs),
                static_cast<long long>(c.grammar.size()), static_cast<long long>(c.tips.size()),
                static_cast<long long>(c.playlist.size()), output.toLocal8Bit().constData());
    return 0;
}
