#include "library/PackageFile.h"
#include "package/EntryCipher.h"
#include "support/TLxJS.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

TEST(PackageFile, ReadsPlainAndEncipheredEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content.lxp"));
    TLxJS sentences;
    sentences.Lines = {QStringLiteral("コーヒー・紅茶〜   咖啡、红茶")};
    {
        TLxVP writer;
        package::installEntryCipher(writer, QStringLiteral("pass"));
        writer.CreateArchive(path);
        QByteArray plain = sentences.saveToBytes();
        QBuffer a(&plain);
        a.open(QIODevice::ReadOnly);
        ASSERT_TRUE(writer.AddStream(QStringLiteral("0-0.jtx"), a, true));
        QByteArray list("one\r\n");
        QBuffer b(&list);
        b.open(QIODevice::ReadOnly);
        ASSERT_TRUE(writer.AddStream(QStringLiteral("scenes.lst"), b, false));
    }
    PackageFile file(path, QStringLiteral("pass"));
    EXPECT_TRUE(file.hasEntry(QStringLiteral("SCENES.LST")));
    EXPECT_FALSE(file.hasEntry(QStringLiteral("1-0.jtx")));
    EXPECT_EQ(file.extract(QStringLiteral("scenes.lst")), QByteArray("one\r\n"));
    TLxJS read;
    read.loadFromBytes(file.extract(QStringLiteral("0-0.jtx")));
    EXPECT_EQ(read.Lines, sentences.Lines);
}

TEST(PackageFile, ANewLibraryHasNoEntriesAndNoFileYet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custom.lxp"));
    auto file = PackageFile::create(path);
    EXPECT_FALSE(file->hasEntry(QStringLiteral("titles.lst")));
    EXPECT_FALSE(QFile::exists(path));
}
