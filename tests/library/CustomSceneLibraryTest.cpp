// The custom scene library on real files: editing, the import of loose dialogue files,
// unique numbers, shared copies (.SKC) good and hostile, a damaged library, and changes
// killed at random moments.
#include "LibraryTestFiles.h"
#include "library/CustomSceneLibrary.h"
#include "library/SceneCatalogue.h"
#include "package/TLxVP.h"
#include "support/TLxJS.h"
#include "support/TextCodec.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace talvora;
using talvora::test::readFile;
using talvora::test::writeFile;

namespace {

// Opens the package, copies one entry into an in-memory buffer and returns it; a failed open or
// extraction is recorded as a non-fatal failure, and the caller then sees empty or partial bytes
// in its own comparison.
QByteArray entryBytes(const QString& package, const QString& entry)
{
    TLxVP vp;
    EXPECT_TRUE(vp.OpenArchive(package).ok());
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(vp.ExtractStream(b, entry).ok());
    return bytes;
}

// Turns UTF-8 text into the bytes the library stores, so expected entry contents can be written as
// readable literals.
QByteArray gb(const char* utf8)
{
    return encodeLocalText(QString::fromUtf8(utf8));
}

// Writes a package of text entries, as a classmate's program (or a hostile one) might.
void writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    // Each call starts from no file, because several tests write one path again and again, one
    // case after another.
    QFile::remove(path);
    TLxVP vp;
    vp.SyncWrites = false;
    ASSERT_TRUE(vp.CreateArchive(path).ok());
    for (const auto& [name, bytes] : entries) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        // On failure the assertion prints the package layer's own message, so the failing entry's
        // reason shows in the test output.
        const package::Status added = vp.AddStream(name, b, false);
        ASSERT_TRUE(added.ok()) << added.error().message().toStdString();
    }
    // With no entries nothing is added, so the package is written explicitly; the "empty package"
    // case of the damaged-library test needs that file to exist.
    if (entries.isEmpty()) {
        ASSERT_TRUE(vp.WriteNewArchive().ok());
    }
}

// Files written beyond `bytes` fail as they do on a full disk, while the object lives.
class FileSizeLimit {
public:
    // Lowers only the soft file-size limit of the whole process, so every file written meanwhile,
    // the library's working copy included, is cut off at `bytes`.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The handler in force before is kept so the destructor can put it back.
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Starting from the current limits keeps the hard limit, so the destructor can raise the
        // soft limit again without privileges.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no write past the lowered limit can happen
    // while SIGXFSZ would again end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    // Copying is refused because each destructor restores the saved state, and a copy's destructor
    // would do it before the intended scope ends.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limits and the SIGXFSZ handler that were in force when the object was made.
    rlimit m_old{};
    // The SIGXFSZ handler to put back, as std::signal returned it.
    void (*m_signal)(int) = nullptr;
};

// The hidden files a package writer left beside `folder`'s libraries.
QStringList writerLeftovers(const QString& folder)
{
    // The names begin with a dot, so QDir::Hidden is needed for them to be listed at all.
    return QDir(folder).entryList({QStringLiteral(".custom.lxp*ZLB*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Builds a list entry with the same TLxJS writer, so handmade packages carry title and number
// lists in the form the library reads.
QByteArray lines(const QStringList& l)
{
    TLxJS list;
    list.Lines = l;
    return list.saveToBytes();
}

// Each test gets a fresh temporary folder; path() is the library in it, in() names any other file
// beside it, and suffix() follows a dialogue's number to name its sentence entry.
class CustomLibrary : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("custom.lxp")); }
    QString in(const QString& name) const { return dir.filePath(name); }
    QString suffix() const { return tx(Text::CustomSentenceFileSuffix); }

    // A library with `titles`, dialogue i holding pairs "<title>-j<k>   <title>-c<k>".
    CustomSceneLibrary withDialogues(const QStringList& titles, const QString& at = {})
    {
        // An empty `at` means the fixture's library; another path gives a second, separate library
        // in the same folder.
        CustomSceneLibrary lib(at.isEmpty() ? path() : at);
        for (const QString& t : titles) {
            // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions
            // returning void.
            EXPECT_EQ(lib.addDialogue(t), CustomSceneLibrary::AddResult::Added);
            // count() - 1 is the dialogue just added, as additions go to the end; the two pairs
            // are stored as "t-j0   t-c0" and "t-j1   t-c1".
            EXPECT_TRUE(lib.saveSentences(lib.count() - 1, {t + QStringLiteral("-j0"), t + QStringLiteral("-j1")},
                                          {t + QStringLiteral("-c0"), t + QStringLiteral("-c1")}));
        }
        return lib;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(CustomLibrary, AddingADialogueChecksItsTitle)
{
    struct Case {
        const char* title;
        CustomSceneLibrary::AddResult result;
    };
    using R = CustomSceneLibrary::AddResult;
    // Titles are compared without regard to case, blank-only titles count as empty, and blanks
    // around a title are not trimmed when it is stored.
    const Case cases[] = {
        {"Hotel", R::DuplicateTitle},   // differs from "hotel" only in case
        {"酒店", R::DuplicateTitle},
        {"", R::EmptyTitle},
        {"   ", R::EmptyTitle},
        {"  在车站", R::Added},        // leading blanks are kept
        {"hotel 2", R::Added},
    };
    // The cases run in order against this one library, so each added title is also present for the
    // cases after it.
    CustomSceneLibrary lib = withDialogues({QStringLiteral("hotel"), QStringLiteral("酒店")});
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(lib.addDialogue(title), c.result) << c.title;
        if (c.result == R::Added) {
            EXPECT_EQ(lib.titles().last(), title);
        }
    }
    // A fresh instance reads the file, showing the additions were written and the refused titles
    // left no trace.
    EXPECT_EQ(CustomSceneLibrary(path()).titles(),
              (QStringList{QStringLiteral("hotel"), QStringLiteral("酒店"), QStringLiteral("  在车站"), QStringLiteral("hotel 2")}));
}

TEST_F(CustomLibrary, ATitleThatWouldBreakTheListsIsRefusedByEveryChange)
{
    // A line break in a title splits the title list into more lines than the number list has:
    // the next start would find the library damaged and set every dialogue aside.
    const QString tooLong(CustomSceneLibrary::kMaxTitleLength + 1, u'长');
    // Carriage returns alone or before a newline are refused as well, and the last title is one
    // character over the limit.
    const QString titles[] = {QStringLiteral("new\nline"), QStringLiteral("cr\rhere"), QStringLiteral("\r\nx"), tooLong};
    CustomSceneLibrary lib = withDialogues({QStringLiteral("a")});
    // Kept to prove that none of the refusals below rewrote the file.
    const QByteArray before = readFile(path());
    for (const QString& title : titles) {
        EXPECT_EQ(lib.addDialogue(title), CustomSceneLibrary::AddResult::BadTitle) << title.left(10).toStdString();
        EXPECT_FALSE(lib.lastError().isEmpty());
        EXPECT_FALSE(lib.renameDialogue(0, title)) << title.left(10).toStdString();
        EXPECT_FALSE(lib.lastError().isEmpty());
    }
    EXPECT_EQ(readFile(path()), before);
    // Exactly kMaxTitleLength characters is the boundary that is still accepted.
    const QString longest(CustomSceneLibrary::kMaxTitleLength, u'长');
    EXPECT_EQ(lib.addDialogue(longest), CustomSceneLibrary::AddResult::Added);
    // A shared dialogue of the same title gets its number within the limit.
    const auto added = lib.addShared({{longest, {QStringLiteral("はい   是")}}});
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, QStringList{longest.left(CustomSceneLibrary::kMaxTitleLength - 3) + QStringLiteral("(2)")});
    // An empty result means the lists still have equal lengths after all these changes.
    EXPECT_FALSE(CustomSceneLibrary::setAsideIfDamaged(path()));
}

TEST_F(CustomLibrary, ALibraryWrittenBeforeTitlesWereBoundedCanStillBeChanged)
{
    // A title far beyond the limit, written straight into the package as an older library could
    // hold it.
    const QString huge(5000, u'长');
    writePackage(path(), {{tx(Text::CustomTitleListEntry), lines({huge, QStringLiteral("b")})},
                          {tx(Text::CustomNumberListEntry), lines({QStringLiteral("1"), QStringLiteral("2")})}});
    CustomSceneLibrary lib(path());
    // Renaming and adding rewrite the whole title list, the huge title included, and still
    // succeed: the limit is checked on the title being set, not on those already stored.
    EXPECT_TRUE(lib.renameDialogue(1, QStringLiteral("c")));
    EXPECT_EQ(lib.addDialogue(QStringLiteral("d")), CustomSceneLibrary::AddResult::Added);
    EXPECT_EQ(lib.titles(), (QStringList{huge, QStringLiteral("c"), QStringLiteral("d")}));
    // A new title over the limit is still refused, even when it extends an old one.
    EXPECT_FALSE(lib.renameDialogue(0, huge + u'!'));
}

TEST_F(CustomLibrary, ASentenceLongerThanTheLimitIsRefusedAndNothingWritten)
{
    // Exactly the limit, which the final save accepts; one character more is refused on either
    // side of the pair.
    const QString longest(CustomSceneLibrary::kMaxSentenceLength, u'あ');
    CustomSceneLibrary lib = withDialogues({QStringLiteral("a")});
    const QByteArray before = readFile(path());
    EXPECT_FALSE(lib.saveSentences(0, {longest + u'あ'}, {QStringLiteral("是")}));
    // The message carries the limit as its argument.
    EXPECT_EQ(lib.lastError(), tx(Text::CustomSentenceTooLong).arg(CustomSceneLibrary::kMaxSentenceLength));
    EXPECT_FALSE(lib.saveSentences(0, {QStringLiteral("はい")}, {QString(CustomSceneLibrary::kMaxSentenceLength + 1, u'是')}));
    EXPECT_EQ(readFile(path()), before);
    EXPECT_TRUE(lib.saveSentences(0, {longest}, {QStringLiteral("是")}));
}

// A fixed time is passed so the dialogue's number is predictable.
TEST_F(CustomLibrary, TheFirstDialogueCreatesTheFileWithOneLineLists)
{
    CustomSceneLibrary lib(path());
    EXPECT_FALSE(lib.fileExists());
    ASSERT_EQ(lib.addDialogue(QStringLiteral("买东西"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8))),
              CustomSceneLibrary::AddResult::Added);
    // The title is stored in the local encoding and each list line ends with CR LF.
    EXPECT_EQ(entryBytes(path(), tx(Text::CustomTitleListEntry)), gb("买东西\r\n"));
    // Index 0, then yymdhnsz without leading zeros.
    EXPECT_EQ(entryBytes(path(), tx(Text::CustomNumberListEntry)), QByteArray("026345678\r\n"));
    // A dialogue has no sentence entry until its sentences are first saved, so sentenceLines gives
    // an empty optional.
    EXPECT_FALSE(lib.sentenceLines(0));
    ASSERT_TRUE(lib.saveSentences(0, {QStringLiteral("これはいくらですか。")}, {QStringLiteral("这个多少钱？")}));
    // The sentence entry is named by the dialogue's number plus the suffix, and each line is the
    // Japanese, three spaces, then the Chinese.
    EXPECT_EQ(entryBytes(path(), QStringLiteral("026345678") + suffix()), gb("これはいくらですか。   这个多少钱？\r\n"));
}

TEST_F(CustomLibrary, DeletingADialogueKeepsTheOthersAfterARestart)
{
    CustomSceneLibrary lib = withDialogues({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Taken before the deletion, since index 1 names a different dialogue afterwards.
    const QString gone = lib.entryName(1);
    ASSERT_TRUE(lib.deleteDialogue(1));

    const CustomSceneLibrary again(path());
    EXPECT_EQ(again.titles(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(again.numbers().size(), 2);
    // "c" moved from index 2 to 1 and still finds its sentences, because they are reached through
    // its number, not its position.
    EXPECT_EQ(again.sentenceLines(1), (QStringList{QStringLiteral("c-j0   c-c0"), QStringLiteral("c-j1   c-c1")}));
    EXPECT_EQ(again.sentenceLines(0)->first(), QStringLiteral("a-j0   a-c0"));
    TLxVP vp;
    ASSERT_TRUE(vp.OpenArchive(path()).ok());
    EXPECT_LT(vp.IndexOfEntry(gone), 0);
    // Two lists plus the sentence entries of the two remaining dialogues make four.
    EXPECT_EQ(vp.EntryCount(), 4);
}

TEST_F(CustomLibrary, AChangeThatCannotBeWrittenIsAMessageAndTheLibraryStays)
{
    // A nearly full disk: the working copy of the library still fits, the changed library
    // does not; or not even the copy fits. Each change fails with a message for the
    // manager, the library stays as it was, and no working copy is left behind.
    CustomSceneLibrary lib = withDialogues({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QByteArray before = readFile(path());
    const QString work = path() + tx(Text::CustomLibraryWorkSuffix);
    // "@" stands in for the second argument, so only the text before it is compared and any reason
    // may follow.
    const QString failedSave = tx(Text::CustomCannotSave).arg(path(), QStringLiteral("@"));
    const QString failedCopy = tx(Text::CustomCannotWrite).arg(work);
    // Sentences that do not compress: more than the disk has room for.
    QStringList longLines;
    // A fixed seed gives the same lines on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        QString line;
        for (int k = 0; k < 20; ++k)
            line += QChar(char16_t(0x4E00 + random.bounded(0x5000)));
        longLines.append(line);
    }
    struct Case {
        const char* what;
        rlim_t limit;
        std::function<bool()> change;
        QString message; // what lastError() starts with
    };
    // For sentences and a new dialogue the limit is the library's own size, so the working copy
    // fits and the changed library does not; for deletion and renaming it is half, so even the
    // copy fails.
    const Case cases[] = {
        {"new sentences", rlim_t(before.size()), [&] { return lib.saveSentences(0, longLines, longLines); },
         failedSave.left(failedSave.indexOf(u'@'))},
        {"a new dialogue", rlim_t(before.size()),
         [&] { return lib.addDialogue(QString(100, u'题')) == CustomSceneLibrary::AddResult::Added; },
         failedSave.left(failedSave.indexOf(u'@'))},
        {"a deletion", rlim_t(before.size() / 2), [&] { return lib.deleteDialogue(1); }, failedCopy},
        {"a renaming", rlim_t(before.size() / 2), [&] { return lib.renameDialogue(0, QStringLiteral("x")); }, failedCopy},
    };
    // Every case must fail and leave the three dialogues, so each later case starts from the same
    // library.
    for (const Case& c : cases) {
        bool changed = true;
        {
            // The inner block lifts the limit again before the checks and before the next case
            // writes anything.
            FileSizeLimit full(c.limit);
            changed = c.change();
        }
        EXPECT_FALSE(changed) << c.what;
        EXPECT_TRUE(lib.lastError().startsWith(c.message)) << c.what << ": " << lib.lastError().toStdString();
        // The learner reads why in Chinese, not the package layer's English.
        const QString said = QString(lib.lastError()).remove(work).remove(path());
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << c.what << ": " << said.toStdString();
        EXPECT_EQ(readFile(path()), before) << c.what;
        EXPECT_FALSE(QFile::exists(work)) << c.what;
        // The package writer's hidden temporary files must also be gone, not only the working
        // copy.
        EXPECT_TRUE(writerLeftovers(dir.path()).isEmpty()) << c.what;
        EXPECT_EQ(lib.titles(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})) << c.what;
    }
    // With room again, the same change goes through.
    EXPECT_TRUE(lib.deleteDialogue(1));
    EXPECT_EQ(CustomSceneLibrary(path()).titles(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(CustomLibrary, DeletingTheOnlyDialogueDeletesTheFile)
{
    CustomSceneLibrary lib = withDialogues({QStringLiteral("only")});
    // With no dialogue left the package itself is removed rather than kept with empty lists.
    ASSERT_TRUE(lib.deleteDialogue(0));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(lib.count(), 0);
    // The next change starts a new library.
    EXPECT_EQ(lib.addDialogue(QStringLiteral("next")), CustomSceneLibrary::AddResult::Added);
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(CustomLibrary, ThreeSpacesInsideTheJapaneseAreSavedAsTypedAndSplitFirst)
{
    CustomSceneLibrary lib = withDialogues({QStringLiteral("x")});
    // The Japanese keeps its inner three spaces, so the stored line holds two three-space gaps.
    ASSERT_TRUE(lib.saveSentences(0, {QStringLiteral("あ   い")}, {QStringLiteral("啊")}));
    const QStringList stored = *lib.sentenceLines(0);
    EXPECT_EQ(stored, QStringList{QStringLiteral("あ   い   啊")});
    // Parsing splits at the first gap, so the pair read back differs from the one saved; the test
    // pins that reading.
    const auto pair = parseSentenceLine(stored.first());
    EXPECT_EQ(pair->japanese, QStringLiteral("あ"));
    EXPECT_EQ(pair->chinese, QStringLiteral("い   啊"));
}

TEST_F(CustomLibrary, ADialogueAddedInTheSameMillisecondAsAnotherGetsAFreeNumber)
{
    // All three dialogues get the same time, so their numbers can differ only by index or by the
    // library's search for a free one.
    const QDateTime now(QDate(2026, 12, 13), QTime(17, 0, 0, 0));
    CustomSceneLibrary lib(path());
    ASSERT_EQ(lib.addDialogue(QStringLiteral("a"), now), CustomSceneLibrary::AddResult::Added);
    ASSERT_EQ(lib.addDialogue(QStringLiteral("b"), now), CustomSceneLibrary::AddResult::Added);
    ASSERT_TRUE(lib.deleteDialogue(0));
    // "c" is line 1 again, as "b" was when it took its number.
    ASSERT_EQ(lib.addDialogue(QStringLiteral("c"), now), CustomSceneLibrary::AddResult::Added);
    EXPECT_EQ(lib.numbers().size(), 2);
    // Index 1 plus the same time would repeat "b"'s number; the library must pick another.
    EXPECT_NE(lib.numbers().at(0), lib.numbers().at(1));
}

// ---- Loose dialogue files. ----

TEST_F(CustomLibrary, DialogueFilesAreImportedInTheirEncoding)
{
    // `stored` is the sentence entry's exact bytes; a null title means the file is left where it
    // is and nothing is imported.
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* title;    // nullptr: not imported
        QByteArray stored;    // the sentence file's bytes
    };
    // The same pair as UTF-8 and as stored local bytes; line endings are kept as the file has
    // them, as the ASCII case with CR LF shows.
    const QByteArray utf8 = QByteArray("駅はどこですか。   车站在哪里？\n");
    const QByteArray pair = gb("駅はどこですか。   车站在哪里？\n");
    const Case cases[] = {
        {"a-utf8.dialog.txt", utf8, "a-utf8", pair},
        {"b-bom.dialog.txt", "\xEF\xBB\xBF" + utf8, "b-bom", pair},
        {"c-gb18030.dialog.txt", pair, "c-gb18030", pair},
        {"d-ascii.dialog.txt", "eki   station\r\n", "d-ascii", "eki   station\r\n"},
        {"e.two.dots.dialog.txt", utf8, "e", pair},
        {"f-notes-kept.dialog.txt", "# note\n" + utf8, "f-notes-kept", gb("# note\n") + pair},
        {"g-no-pair.dialog.txt", QByteArray("only a note\n"), nullptr, {}},
        {"h-empty.dialog.txt", QByteArray(), nullptr, {}},
    };
    // Every case file goes into the one folder and one import call picks them all up.
    for (const Case& c : cases)
        writeFile(in(QString::fromUtf8(c.file)), c.bytes);
    // Takes the name the first imported file would be renamed to.
    writeFile(in(QStringLiteral("a-utf8.imported.txt")), "someone else's file");

    CustomSceneLibrary lib(path());
    // Returns the titles of the dialogues it imported; the cases are listed in name order, which
    // is the order expected.
    const QStringList imported = lib.importDialogueFiles(dir.path()).titles();
    QStringList expected;
    for (const Case& c : cases) {
        const QString file = in(QString::fromUtf8(c.file));
        if (!c.title) {
            EXPECT_TRUE(QFile::exists(file)) << c.file << " stays in place";
            continue;
        }
        expected.append(QString::fromUtf8(c.title));
        // Looked up by title, so a wrong order is reported only by the comparisons after the loop.
        const int i = static_cast<int>(lib.titles().indexOf(QString::fromUtf8(c.title)));
        ASSERT_GE(i, 0) << c.file;
        EXPECT_EQ(entryBytes(path(), lib.entryName(i)), c.stored) << c.file;
        EXPECT_FALSE(QFile::exists(file)) << c.file << " is renamed";
    }
    EXPECT_EQ(imported, expected);
    EXPECT_EQ(lib.titles(), expected);
    // Imported dialogues are numbered by their index alone: six imported give "0" to "5".
    EXPECT_EQ(lib.numbers(), (QStringList{"0", "1", "2", "3", "4", "5"}));
    // The renamed file does not overwrite another one.
    EXPECT_EQ(readFile(in(QStringLiteral("a-utf8.imported.txt"))), QByteArray("someone else's file"));
    // The taken name gets " (2)" before its ending instead of being overwritten.
    EXPECT_EQ(readFile(in(QStringLiteral("a-utf8 (2).imported.txt"))), utf8);
    // The renamed file takes the title, the part before the first dot, not the full old name.
    EXPECT_EQ(readFile(in(QStringLiteral("e.imported.txt"))), utf8);
    // Nothing is imported twice.
    EXPECT_TRUE(lib.importDialogueFiles(dir.path()).titles().isEmpty());
}

TEST(DialogueFileText, UnicodeIsConvertedAndTheCodePageKept)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray local;
    };
    // Each case gives raw bytes and the local bytes expected after choosing between UTF-8 and the
    // code page.
    const Case cases[] = {
        {"UTF-8 Japanese", QByteArray("はい   是"), gb("はい   是")},
        {"UTF-8 Latin", QByteArray("café   咖啡"), gb("café   咖啡")},
        // Two-byte UTF-8 is always valid GBK too; without Japanese or Chinese as UTF-8, the
        // code page's reading wins.
        {"UTF-8 Latin only", QByteArray("café"), QByteArray("café")},
        {"BOM and ASCII", QByteArray("\xEF\xBB\xBF" "a   b"), QByteArray("a   b")},
        {"GBK that is valid UTF-8", gb("中文"), gb("中文")},
        {"GBK", gb("はい   是的"), gb("はい   是的")},
        {"ASCII", QByteArray("a   b"), QByteArray("a   b")},
        {"neither", QByteArray("\xFF\xFE" "a"), QByteArray("\xFF\xFE" "a")},
        // Mostly UTF-8: the bad bytes are replaced, the rest is not taken as GBK.
        {"UTF-8 with one bad byte", QByteArray("駅はどこですか。\xFF   车站在哪里？"), gb("駅はどこですか。\uFFFD   车站在哪里？")},
        {"UTF-8 cut inside a character", QByteArray("はい   是的\xE7\x9A"), gb("はい   是的\uFFFD\uFFFD")},
        {"GBK with one byte that is UTF-8 by chance", gb("这是中文，不是日文。") + "\xC3\xA9", gb("这是中文，不是日文。") + "\xC3\xA9"},
    };
    // Comparing hex strings makes a failure show the differing bytes.
    for (const Case& c : cases)
        EXPECT_EQ(dialogueTextToLocal(c.bytes).bytes.toHex(), c.local.toHex()) << c.what;
}

TEST_F(CustomLibrary, AnImportedDialogueWhoseNumberIsTakenGetsTheNextFreeOne)
{
    // Each file's line begins with its own name, so a sentence line's first character equals its
    // dialogue's title.
    for (const char* name : {"a.dialog.txt", "b.dialog.txt", "c.dialog.txt"})
        writeFile(in(QString::fromLatin1(name)), QByteArray(name) + "   x\n");
    CustomSceneLibrary lib(path());
    lib.importDialogueFiles(dir.path());
    ASSERT_EQ(lib.numbers(), (QStringList{"0", "1", "2"}));
    // Leaves "b" and "c" at indices 0 and 1 with numbers "1" and "2".
    ASSERT_TRUE(lib.deleteDialogue(0));
    // Two dialogues left (numbers 1 and 2): the next import's index 2 is taken.
    writeFile(in(QStringLiteral("d.dialog.txt")), "d   x\n");
    lib.importDialogueFiles(dir.path());
    // The new dialogue is index 2, whose number "2" is taken, so it gets "3".
    EXPECT_EQ(lib.numbers(), (QStringList{"1", "2", "3"}));
    // A fresh read checks that every number still leads to its own dialogue's sentence entry.
    const CustomSceneLibrary again(path());
    for (int i = 0; i < again.count(); ++i)
        EXPECT_EQ(again.sentenceLines(i)->first().left(1), again.titles().at(i));
}

// ---- Shared copies. ----

TEST_F(CustomLibrary, ASharedCopyAddsItsDialoguesBesideTheLearnersOwn)
{
    // The classmate's library lives in its own file beside the learner's.
    CustomSceneLibrary classmate = withDialogues({QStringLiteral("Hotel"), QStringLiteral("车站")}, in(QStringLiteral("classmate.lxp")));
    const QString copy = in(QStringLiteral("share.SKC"));
    // An empty string means the copy was written; otherwise it holds the message.
    ASSERT_EQ(classmate.saveCopy(copy), QString());
    EXPECT_EQ(readFile(copy), readFile(classmate.path()));

    CustomSceneLibrary mine = withDialogues({QStringLiteral("hotel"), QStringLiteral("hotel(2)")});
    // Kept to prove the learner's own sentences are untouched by the addition.
    const QByteArray myHotel = entryBytes(path(), mine.entryName(0));
    const auto shared = CustomSceneLibrary::readShared(copy);
    ASSERT_TRUE(shared.error.isEmpty());
    ASSERT_EQ(shared.dialogues.size(), 2);
    const auto added = mine.addShared(shared.dialogues);
    ASSERT_TRUE(added);
    // "Hotel" matches "hotel" regardless of case and "(2)" is already taken, so it becomes
    // "Hotel(3)"; "车站" collides with nothing.
    EXPECT_EQ(*added, (QStringList{QStringLiteral("Hotel(3)"), QStringLiteral("车站")}));
    EXPECT_EQ(mine.titles(), (QStringList{"hotel", "hotel(2)", "Hotel(3)", "车站"}));
    EXPECT_EQ(entryBytes(path(), mine.entryName(0)), myHotel);
    EXPECT_EQ(mine.sentenceLines(2)->first(), QStringLiteral("Hotel-j0   Hotel-c0"));
    QStringList numbers = mine.numbers();
    // removeDuplicates returns the number it removed, so zero means every number is unique.
    EXPECT_EQ(numbers.removeDuplicates(), 0);
}

TEST_F(CustomLibrary, AddingManySharedDialoguesReportsProgressAndCanBeCancelled)
{
    QList<CustomSceneLibrary::SharedDialogue> shared;
    for (int i = 0; i < 50; ++i)
        shared.append({QString::number(i), {QStringLiteral("はい   是")}});
    CustomSceneLibrary lib = withDialogues({QStringLiteral("mine")});
    const QByteArray before = readFile(path());
    int calls = 0;
    // Returning false stops the addition; done counts up from 1 per call, so stopping at 10 makes
    // exactly ten calls.
    EXPECT_FALSE(lib.addShared(shared, QDateTime::currentDateTime(), [&](int done, int total) {
        EXPECT_EQ(done, ++calls);
        EXPECT_GE(total, shared.size());
        return done < 10;
    }));
    EXPECT_EQ(calls, 10);
    // A cancelled addition writes nothing and leaves no working copy.
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(lib.count(), 1);
    EXPECT_FALSE(QFile::exists(path() + tx(Text::CustomLibraryWorkSuffix)));

    int last = 0;
    // A callback that always continues lets all 50 through.
    ASSERT_TRUE(lib.addShared(shared, QDateTime::currentDateTime(), [&](int done, int total) {
        last = done;
        return done <= total;
    }));
    // One own dialogue plus the 50 shared ones.
    EXPECT_EQ(lib.count(), 51);
    EXPECT_GE(last, shared.size());
}

TEST_F(CustomLibrary, HostileSharedFilesAreRefusedOrCleaned)
{
    const QString t = tx(Text::CustomTitleListEntry);
    const QString n = tx(Text::CustomNumberListEntry);
    const QString s = tx(Text::CustomSentenceFileSuffix);
    const QByteArray pair = gb("はい   是\r\n");
    QStringList many;
    QList<QPair<QString, QByteArray>> manyEntries;
    // From 0 to kMaxSharedDialogues inclusive is one more than allowed.
    for (int i = 0; i <= CustomSceneLibrary::kMaxSharedDialogues; ++i)
        many.append(QString::number(i));
    struct Case {
        const char* what;
        QList<QPair<QString, QByteArray>> entries; // empty with `raw`: raw bytes instead
        QByteArray raw;
        bool refused;
        QStringList titles; // the dialogues offered
        // How many notes readShared should report for what it cleaned or dropped.
        int notes;
    };
    const Case cases[] = {
        {"not a package", {}, QByteArray("PK\x03\x04 not a package at all"), true, {}, 0},
        {"no title list", {{n, lines({"1"})}, {"1" + s, pair}}, {}, true, {}, 0},
        {"lists of different lengths", {{t, lines({"a", "b"})}, {n, lines({"1"})}, {"1" + s, pair}}, {}, true, {}, 0},
        {"too many dialogues", {{t, lines(many)}, {n, lines(many)}}, {}, true, {}, 0},
        {"control characters and separators",
         {{t, lines({QStringLiteral("a\x01/b\\c\u202E")})}, {n, lines({"1"})}, {"1" + s, pair}}, {}, false, {"a-b-c"}, 1},
        {"a huge title", {{t, lines({QString(5000, u'长')})}, {n, lines({"1"})}, {"1" + s, pair}}, {}, false,
         {QString(CustomSceneLibrary::kMaxTitleLength, u'长')}, 1},
        {"a blank title", {{t, lines({"\t"})}, {n, lines({"1"})}, {"1" + s, pair}}, {}, false, {tx(Text::CustomUntitled)}, 1},
        {"a missing sentence file", {{t, lines({"a", "b"})}, {n, lines({"1", "../../x"})}, {"1" + s, pair}}, {}, false, {"a"}, 1},
        {"a sentence file too large", {{t, lines({"a", "b"})}, {n, lines({"1", "2"})}, {"1" + s, pair},
                                       {"2" + s, QByteArray(CustomSceneLibrary::kMaxTextBytes + 1, ' ')}}, {}, false, {"a"}, 1},
        {"a sentence too long to speak", {{t, lines({"a"})}, {n, lines({"1"})},
                                          {"1" + s, pair + gb("はい   ") + QByteArray(300000, 'x') + "\r\n"}}, {}, false, {"a"}, 1},
    };
    CustomSceneLibrary mine = withDialogues({QStringLiteral("mine")});
    const QByteArray before = readFile(path());
    for (const Case& c : cases) {
        // One file name is reused; writePackage removes the previous case's file first.
        const QString file = in(QStringLiteral("hostile.SKC"));
        if (c.entries.isEmpty())
            writeFile(file, c.raw);
        else
            writePackage(file, c.entries);
        const auto shared = CustomSceneLibrary::readShared(file);
        // A refused copy has a message and offers no dialogues.
        EXPECT_EQ(!shared.error.isEmpty(), c.refused) << c.what;
        QStringList titles;
        for (const auto& d : shared.dialogues)
            titles.append(d.title);
        EXPECT_EQ(titles, c.titles) << c.what;
        EXPECT_EQ(shared.notes.size(), c.notes) << c.what;
    }
    // A valid package cut short is refused too.
    writePackage(in(QStringLiteral("whole.SKC")), {{t, lines({"a"})}, {n, lines({"1"})}, {"1" + s, pair}});
    const QByteArray whole = readFile(in(QStringLiteral("whole.SKC")));
    // Cuts at nothing, a few bytes, half and all but the last byte; each must be refused, not
    // partly read.
    for (qsizetype cut : {qsizetype(0), qsizetype(10), whole.size() / 2, whole.size() - 1}) {
        writeFile(in(QStringLiteral("cut.SKC")), whole.left(cut));
        EXPECT_FALSE(CustomSceneLibrary::readShared(in(QStringLiteral("cut.SKC"))).error.isEmpty()) << cut;
    }
    // Reading shared copies never touches the learner's own library.
    EXPECT_EQ(readFile(path()), before);
}

TEST_F(CustomLibrary, ACopyThatCannotBeWrittenSaysWhy)
{
    CustomSceneLibrary none(path());
    // With no library file, saving a copy gives its own message.
    EXPECT_EQ(none.saveCopy(in(QStringLiteral("x.SKC"))), tx(Text::CustomCopyNoLibrary));

    CustomSceneLibrary lib = withDialogues({QStringLiteral("a")});
    writeFile(in(QStringLiteral("a-file")), "not a folder");
    const QString locked = in(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    writeFile(locked + QStringLiteral("/old.SKC"), "an older copy");
    // Read and enter only, so neither overwriting the old copy nor creating a new one is possible
    // for an ordinary user.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // A path below a regular file, below a missing folder, and in /proc, where files cannot be
    // created.
    QStringList targets{in(QStringLiteral("a-file/x.SKC")), in(QStringLiteral("no-folder/x.SKC")), QStringLiteral("/proc/x.SKC")};
    if (::geteuid() != 0) // root writes into read-only folders
        targets += {locked + QStringLiteral("/old.SKC"), locked + QStringLiteral("/new.SKC")};
    for (const QString& target : targets) {
        EXPECT_FALSE(lib.saveCopy(target).isEmpty()) << target.toStdString();
        // A failed copy must not leave a partial new file behind.
        EXPECT_FALSE(target.endsWith(QStringLiteral("new.SKC")) && QFile::exists(target));
    }
    EXPECT_EQ(readFile(locked + QStringLiteral("/old.SKC")), QByteArray("an older copy"));
    // Write permission comes back so the temporary folder can be removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// ---- A damaged library at start-up. ----

TEST_F(CustomLibrary, ADamagedLibraryIsSetAsideAndASoundOneKept)
{
    const QString t = tx(Text::CustomTitleListEntry);
    const QString n = tx(Text::CustomNumberListEntry);
    struct Case {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
        QByteArray raw;
        bool damaged;
    };
    // An empty package counts as sound; garbage, a missing number list or unequal lists count as
    // damaged.
    const Case cases[] = {
        {"sound", {{t, lines({"a"})}, {n, lines({"1"})}}, {}, false},
        {"empty package", {}, {}, false},
        {"garbage", {}, QByteArray(900, 'x'), true},
        {"titles without numbers", {{t, lines({"a"})}}, {}, true},
        {"lists of different lengths", {{t, lines({"a", "b"})}, {n, lines({"1"})}}, {}, true},
    };
    for (const Case& c : cases) {
        // Each case starts in an empty folder, so copies set aside earlier do not mix in.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (c.raw.isEmpty())
            writePackage(path(), c.entries);
        else
            writeFile(path(), c.raw);
        const QByteArray bytes = readFile(path());
        // A working copy as an interrupted change would leave it; it must go whether or not the
        // library is damaged.
        writeFile(path() + tx(Text::CustomLibraryWorkSuffix), "left over by an interrupted change");
        const auto aside = CustomSceneLibrary::setAsideIfDamaged(path());
        EXPECT_EQ(aside.has_value(), c.damaged) << c.what;
        EXPECT_EQ(QFile::exists(path()), !c.damaged) << c.what;
        EXPECT_FALSE(QFile::exists(path() + tx(Text::CustomLibraryWorkSuffix))) << c.what;
        if (aside) {
            // The set-aside file holds the damaged bytes unchanged.
            EXPECT_EQ(readFile(*aside), bytes) << c.what;
        }
    }
    // A second damaged library does not overwrite the first one set aside.
    writeFile(path(), "damaged again");
    const auto second = CustomSceneLibrary::setAsideIfDamaged(path());
    ASSERT_TRUE(second);
    EXPECT_EQ(readFile(*second), QByteArray("damaged again"));
    // The library itself is gone, so the two matches are the first and second copies set aside.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("custom.lxp*")}, QDir::Files).size(), 2);
}

TEST_F(CustomLibrary, WhatAKilledChangeLeftIsRemovedAtStartAndTheLearnersFilesStay)
{
    // Only the file is needed; the returned object is discarded.
    withDialogues({QStringLiteral("a")});
    const QByteArray library = readFile(path());
    // The package writer's temporary files of the working copy: hidden, six random characters.
    const QStringList leftovers{QStringLiteral(".custom.lxp.new.ZLBab12CD"), QStringLiteral(".custom.lxp.new.ZLB000000")};
    // Files of the learner's that only resemble them.
    const QStringList kept{QStringLiteral("custom.lxp.backup"), QStringLiteral(".custom.lxp.new.ZLBnotes.txt"),
                           QStringLiteral("custom.lxp.new.ZLBab12CD"), QStringLiteral(".custom.lxp.new.ZLBab12C")};
    for (const QString& name : leftovers + kept)
        writeFile(in(name), "bytes");
    // A sound library is kept, and the cleanup runs anyway.
    EXPECT_FALSE(CustomSceneLibrary::setAsideIfDamaged(path()));
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(in(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(readFile(in(name)), QByteArray("bytes")) << name.toStdString();
    EXPECT_EQ(readFile(path()), library);
}

// ---- Changes killed at random moments. ----

TEST_F(CustomLibrary, AChangeKilledAtAnyMomentLeavesTheOldOrTheNewLibrary)
{
    // The helper adds dialogues, fills and deletes them without end; each dialogue's sentences
    // name its title, so a dialogue showing another one's sentences would be caught.
    const int rounds = 16;
    for (int round = 0; round < rounds; ++round) {
        QProcess churn;
        churn.start(QStringLiteral(CHURN_PATH), {path()});
        ASSERT_TRUE(churn.waitForStarted());
        // The wait is 40 ms plus 37 × round modulo 200, between 40 and 239 ms; round 6, for
        // example, gives 40 + 22 = 62 ms.
        QThread::msleep(static_cast<unsigned long>(40 + 37 * round % 200));
        // On Unix QProcess::kill sends SIGKILL, so the helper gets no chance to finish a write.
        churn.kill();
        churn.waitForFinished();

        // ASSERT stops the test, since every later round builds on this file.
        ASSERT_FALSE(CustomSceneLibrary::setAsideIfDamaged(path())) << "round " << round;
        // The start-up check above also removes any temporary files of the killed writer.
        EXPECT_TRUE(writerLeftovers(dir.path()).isEmpty()) << "round " << round;
        const CustomSceneLibrary lib(path());
        ASSERT_EQ(lib.titles().size(), lib.numbers().size()) << "round " << round;
        QStringList numbers = lib.numbers();
        EXPECT_EQ(numbers.removeDuplicates(), 0) << "round " << round;
        for (int i = 0; i < lib.count(); ++i) {
            const auto sentences = lib.sentenceLines(i);
            // A dialogue killed before its first save has no sentences yet.
            if (!sentences)
                continue;
            for (const QString& line : *sentences)
                EXPECT_TRUE(line.startsWith(lib.titles().at(i) + u'-')) << "round " << round << ": " << line.toStdString();
        }
    }
    // The helper adds a dialogue on each step and deletes one only on every third, so the library
    // grows over the rounds.
    EXPECT_GT(CustomSceneLibrary(path()).count(), 0);
}

} // namespace
