// The start-up import of loose dialogue files from hostile or unlucky folders: names with line
// breaks and control characters, devices, pipes, links, files too large, sentences too long,
// damaged UTF-8; and what the learner is told about each file.
#include "LibraryTestFiles.h"
#include "library/CustomSceneLibrary.h"
#include "support/TextCodec.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace talvora;
using talvora::test::readFile;
using talvora::test::writeFile;

namespace {

const QByteArray kPair = QByteArray("おはよう。   早上好。\r\n");

// How a case's file is made in the folder.
enum class Make { Text, ZeroDevice, Fifo, BrokenLink, Folder };

struct Case {
    const char* what;
    QString name;
    Make make;
    QByteArray bytes;
    QString title; // empty: not imported
    QString note;  // the note the report gives the file
};

void make(const QDir& dir, const Case& c)
{
    const QString path = dir.filePath(c.name);
    switch (c.make) {
    case Make::Text: writeFile(path, c.bytes); break;
    case Make::ZeroDevice: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); break;
    case Make::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
    case Make::BrokenLink: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), path)); break;
    case Make::Folder: ASSERT_TRUE(dir.mkdir(c.name)); break;
    }
}

} // namespace

TEST(DialogueImport, EveryFileIsImportedCleanedOrRefusedWithItsReason)
{
    const int limit = CustomSceneLibrary::kMaxSentenceLength;
    const QByteArray longPair = "あ" + QByteArray(300000, 'a') + "   长\r\n";
    const QString cleaned = tx(Text::CustomImportTitleCleaned);
    const Case cases[] = {
        {"line feed in the name", QStringLiteral("new\nline.dialog.txt"), Make::Text, kPair, QStringLiteral("newline"), cleaned},
        {"carriage return in the name", QStringLiteral("cr\rhere.dialog.txt"), Make::Text, kPair, QStringLiteral("crhere"), cleaned},
        {"control and format characters", QStringLiteral("a\x01\u202E" "b.dialog.txt"), Make::Text, kPair, QStringLiteral("ab"), cleaned},
        {"backslash", QStringLiteral("x\\y.dialog.txt"), Make::Text, kPair, QStringLiteral("x-y"), cleaned},
        {"only a line break", QStringLiteral("\n.dialog.txt"), Make::Text, kPair, tx(Text::CustomUntitled), cleaned},
        {"a name too long", QString(120, u'x') + QStringLiteral(".dialog.txt"), Make::Text, kPair,
         QString(CustomSceneLibrary::kMaxTitleLength, u'x'), cleaned},
        {"a plain name", QStringLiteral("plain.dialog.txt"), Make::Text, kPair, QStringLiteral("plain"), {}},
        {"one sentence too long among good ones", QStringLiteral("long1.dialog.txt"), Make::Text, kPair + longPair,
         QStringLiteral("long1"), tx(Text::CustomImportLongSentences).arg(1).arg(limit)},
        {"only sentences too long", QStringLiteral("long2.dialog.txt"), Make::Text, longPair, {},
         tx(Text::CustomImportLongSentences).arg(1).arg(limit)},
        {"one bad byte in UTF-8", QStringLiteral("utf8.dialog.txt"), Make::Text, "おはよう\xFF。   早上好。\n",
         QStringLiteral("utf8"), tx(Text::CustomImportBadBytes).arg(1)},
        {"no sentence pair", QStringLiteral("note.dialog.txt"), Make::Text, "just a note\n", {}, tx(Text::CustomImportNoPairs)},
        {"too large", QStringLiteral("large.dialog.txt"), Make::Text,
         kPair.repeated(CustomSceneLibrary::kMaxTextBytes / kPair.size() + 1), {},
         tx(Text::CustomImportTooLarge).arg(CustomSceneLibrary::kMaxTextBytes / 1024)},
        {"a link to /dev/zero", QStringLiteral("zero.dialog.txt"), Make::ZeroDevice, {}, {}, tx(Text::CustomImportNotRegular)},
        {"a named pipe", QStringLiteral("fifo.dialog.txt"), Make::Fifo, {}, {}, tx(Text::CustomImportNotRegular)},
        {"a broken link", QStringLiteral("broken.dialog.txt"), Make::BrokenLink, {}, {}, tx(Text::CustomImportNotRegular)},
    };
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    for (const Case& c : cases)
        make(dir, c);
    make(dir, {"a folder is no file", QStringLiteral("folder.dialog.txt"), Make::Folder, {}, {}, {}});
    const QString library = dir.filePath(QStringLiteral("custom.lxp"));

    CustomSceneLibrary lib(library);
    const DialogueImport report = lib.importDialogueFiles(dir.path());
    ASSERT_EQ(report.files.size(), std::size(cases));
    for (const Case& c : cases) {
        const auto file = std::find_if(report.files.cbegin(), report.files.cend(),
                                       [&](const DialogueImport::File& f) { return f.name == c.name; });
        ASSERT_NE(file, report.files.cend()) << c.what;
        EXPECT_EQ(file->title, c.title) << c.what;
        EXPECT_TRUE(c.note.isEmpty() ? file->note.isEmpty() : file->note.contains(c.note))
            << c.what << ": " << file->note.toStdString();
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)) || QFileInfo(dir.filePath(c.name)).isSymLink(), c.title.isEmpty())
            << c.what << ": an imported file is renamed, a refused one stays";
    }
    // The library reads back whole after a restart, each dialogue with its pairs.
    EXPECT_FALSE(CustomSceneLibrary::setAsideIfDamaged(library));
    const CustomSceneLibrary again(library);
    EXPECT_EQ(again.titles(), report.titles());
    EXPECT_EQ(again.numbers().size(), again.titles().size());
    for (int i = 0; i < again.count(); ++i)
        EXPECT_EQ(again.sentenceLines(i)->size(), 1) << again.titles().at(i).toStdString();
    const int bad = static_cast<int>(again.titles().indexOf(QStringLiteral("utf8")));
    EXPECT_EQ(again.sentenceLines(bad)->first(), QStringLiteral("おはよう\uFFFD。   早上好。"));
}

TEST(DialogueImport, TheMessageNamesEachFileOnceWithWhatBecameOfIt)
{
    EXPECT_FALSE(dialogueImportMessage({}));
    DialogueImport report;
    report.files = {{QStringLiteral("a.dialog.txt"), QStringLiteral("a"), {}},
                    {QStringLiteral("b.dialog.txt"), {}, tx(Text::CustomImportNoPairs)}};
    const auto message = dialogueImportMessage(report);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->split(u'\n'),
              (QStringList{tx(Text::CustomImportReport), tx(Text::CustomImportDoneLine).arg(QStringLiteral("a.dialog.txt"), QStringLiteral("a")),
                           tx(Text::CustomImportRefusedLine).arg(QStringLiteral("b.dialog.txt"))
                               + tx(Text::CustomImportNote).arg(tx(Text::CustomImportNoPairs))}));
}

TEST(DialogueImport, AFailedLibraryWriteImportsNothingAndSaysWhy)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    writeFile(dir.filePath(QStringLiteral("a.dialog.txt")), kPair);
    // The library's folder is missing: the change cannot be written.
    CustomSceneLibrary lib(dir.filePath(QStringLiteral("missing/custom.lxp")));
    const DialogueImport report = lib.importDialogueFiles(dir.path());
    ASSERT_EQ(report.files.size(), 1);
    EXPECT_TRUE(report.files.first().title.isEmpty());
    EXPECT_TRUE(report.files.first().note.startsWith(tx(Text::CustomImportLibraryFailed).left(6)));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.dialog.txt"))));
}
