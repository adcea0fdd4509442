#include "library/PackageFile.h"
#include "package/EntryCipher.h"
#include "support/TLxJS.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

class PackageFileTest : public ::testing::Test {
protected:
    // A content package: an enciphered sentence file and a plain list.
    void SetUp() override
    {
        sentences.Lines = {QStringLiteral("コーヒー・紅茶〜   咖啡、红茶")};
        TLxVP writer;
        package::installEntryCipher(writer);
        ASSERT_TRUE(writer.CreateArchive(path).ok());
        QByteArray plain = sentences.saveToBytes();
        QBuffer a(&plain);
        a.open(QIODevice::ReadOnly);
        ASSERT_TRUE(writer.AddStream(QStringLiteral("0-0.jtx"), a, true, QStringLiteral("pass")).ok());
        QByteArray list("one\r\n");
        QBuffer b(&list);
        b.open(QIODevice::ReadOnly);
        ASSERT_TRUE(writer.AddStream(QStringLiteral("scenes.lst"), b, false).ok());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content.lxp"));
    TLxJS sentences;
};

} // namespace

TEST_F(PackageFileTest, ReadsPlainAndEncipheredEntries)
{
    auto file = PackageFile::open(path, QStringLiteral("pass"));
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE((*file)->hasEntry(QStringLiteral("SCENES.LST")));
    EXPECT_FALSE((*file)->hasEntry(QStringLiteral("1-0.jtx")));
    EXPECT_EQ((*file)->extract(QStringLiteral("scenes.lst")), QByteArray("one\r\n"));
    TLxJS read;
    read.loadFromBytes((*file)->extract(QStringLiteral("0-0.jtx")));
    EXPECT_EQ(read.Lines, sentences.Lines);
}

TEST_F(PackageFileTest, AnEntryThatCannotBeReadGoesToTheFailureChannel)
{
    // A wrong password (a settings file's ContentPassword, say) and a missing entry: the
    // reader gets the error, extract() hands it to the channel and gives nothing.
    auto file = PackageFile::open(path, QStringLiteral("wrong"));
    ASSERT_TRUE(file.ok());
    PackageFile& content = **file;
    QList<package::PackageError> reported;
    content.setFailureChannel([&](const package::PackageError& e) { reported.append(e); });
    const package::Result<QByteArray> read = content.read(QStringLiteral("0-0.jtx"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().packageFile, path);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(content.extract(QStringLiteral("0-0.jtx")).isEmpty());
    EXPECT_TRUE(content.extract(QStringLiteral("missing.lst")).isEmpty());
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0].check, read.error().check);
    EXPECT_TRUE(reported[1].check.contains(QStringLiteral("no entry named"))) << reported[1].check.toStdString();
    // The plain entries still read.
    EXPECT_EQ(content.extract(QStringLiteral("scenes.lst")), QByteArray("one\r\n"));
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(PackageFileTest, AMissingOrDamagedPackageIsAnErrorOfOpen)
{
    EXPECT_TRUE(PackageFile::open(dir.filePath(QStringLiteral("none.lxp"))).error().check.contains(QStringLiteral("does not exist")));
    QFile damaged(dir.filePath(QStringLiteral("damaged.lxp")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(900, 'x'));
    damaged.close();
    const auto opened = PackageFile::open(damaged.fileName());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().packageFile, damaged.fileName());
    EXPECT_TRUE(opened.error().message().startsWith(QStringLiteral("talvora: package \"%1\": ").arg(damaged.fileName())));
}

TEST(PackageFile, ANewLibraryHasNoEntriesAndNoFileYet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custom.lxp"));
    auto file = PackageFile::create(path);
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE((*file)->hasEntry(QStringLiteral("titles.lst")));
    EXPECT_FALSE(QFile::exists(path));
}
