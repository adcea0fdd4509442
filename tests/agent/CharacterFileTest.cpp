// Reading the manifest and images of a character file.
#include "TestCharacters.h"

#include "package/PackageFormat.h"
#include "support/TextTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::testing;

namespace {

agent::EntryReader readerOf(const QHash<QString, QByteArray>& entries)
{
    return [entries](const QString& name) -> std::optional<QByteArray> {
        if (!entries.contains(name))
            return std::nullopt;
        return entries.value(name);
    };
}

TEST(CharacterFile, ReadsWhatWasWritten)
{
    const agent::CharacterFile original = makeTestCharacter(QStringLiteral("Birdie"), {"Alert"}, agent::Voice::Male);
    QString error;
    const auto read = agent::CharacterFile::read(readerOf(characterEntries(original)), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->id, QStringLiteral("Birdie"));
    EXPECT_EQ(read->frameSize, QSize(kTestWidth, kTestHeight));
    EXPECT_EQ(read->voice, agent::Voice::Male);
    EXPECT_EQ(read->mouth, original.mouth);
    EXPECT_EQ(read->animationNames(), (QStringList{"RestPose", "Show", "Blink", "Wave", "Alert"}));
    EXPECT_EQ(read->animation(QStringLiteral("alert"))->frames.size(), kTestFrames);
    EXPECT_EQ(read->animation(QStringLiteral("Wave"))->frames[0].durationMs, kTestFrameMs);
    EXPECT_EQ(read->images, original.images);
}

TEST(CharacterFile, RefusesDamagedManifests)
{
    struct Case {
        const char* what;
        QString from;
        QString to;
    };
    const QString tab = QStringLiteral("\t");
    const Case cases[] = {
        {"a frame image missing", QStringLiteral("pose.svg:100"), QStringLiteral("gone.svg:100")},
        {"a frame without time", QStringLiteral("pose.svg:100"), QStringLiteral("pose.svg")},
        {"a frame of no time", QStringLiteral("pose.svg:100"), QStringLiteral("pose.svg:0")},
        {"no rest pose", QStringLiteral("RestPose"), QStringLiteral("Resting")},
        {"an animation twice", QStringLiteral("Wave"), QStringLiteral("Blink")},
        {"an unknown voice", tx(Text::CharacterVoiceFemale), QStringLiteral("alto")},
        {"a zero size", QString::number(kTestWidth) + tab, QStringLiteral("0") + tab},
        {"an unknown keyword", tx(Text::CharacterKeyMouth) + tab, QStringLiteral("lips") + tab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QByteArray> entries = characterEntries(makeTestCharacter(QStringLiteral("Cami")));
        QString manifest = QString::fromUtf8(entries.value(tx(Text::CharacterManifestEntry)));
        ASSERT_TRUE(manifest.contains(c.from));
        manifest.replace(c.from, c.to);
        entries.insert(tx(Text::CharacterManifestEntry), manifest.toUtf8());
        QString error;
        EXPECT_FALSE(agent::CharacterFile::read(readerOf(entries), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(agent::CharacterFile::read(readerOf({}), &error)) << "no manifest";
}

TEST(CharacterFile, ReadsACharacterFileFromDisk)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Leo.lxc"));
    const agent::CharacterFile original = makeTestCharacter(QStringLiteral("Leo"), {"Greet"});
    ASSERT_TRUE(writeCharacterFile(path, original));
    QString error;
    const auto read = agent::CharacterFile::readFile(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->animationNames(), original.animationNames());
    EXPECT_EQ(read->images, original.images);

    EXPECT_FALSE(agent::CharacterFile::readFile(folder.filePath(QStringLiteral("Gone.lxc")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Gone.lxc")));
}

TEST(CharacterFile, ADamagedCharacterFileIsAnErrorNamingItsCheck)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Leo.lxc"));
    ASSERT_TRUE(writeCharacterFile(path, makeTestCharacter(QStringLiteral("Leo"), {"Greet"})));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // One changed byte of the first entry's data, the trailer's CRC made to fit again: the
    // package opens, and the entry fails its own check.
    QByteArray changed = good;
    changed[0] = static_cast<char>(changed[0] ^ 0x5A);
    const qsizetype body = changed.size() - package::kTrailerSize;
    package::Trailer trailer = package::Trailer::decode(changed.constData() + body);
    trailer.crc = package::crc32(0, changed.constData(), body);
    changed = changed.left(body) + trailer.encode();
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList checks; // one of them names the failure
    };
    const Case cases[] = {
        {"cut short", good.left(100), {QStringLiteral("shorter than a package trailer")}},
        {"a changed byte", changed, {QStringLiteral("zlib error"), QStringLiteral("CRC of entry")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QString error;
        EXPECT_FALSE(agent::CharacterFile::readFile(path, &error)) << c.what;
        EXPECT_TRUE(error.contains(path)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(std::any_of(c.checks.cbegin(), c.checks.cend(), [&](const QString& check) { return error.contains(check); }))
            << c.what << ": " << error.toStdString();
    }
}

} // namespace
