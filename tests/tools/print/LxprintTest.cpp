// lxprint as a teacher runs it, on the built content package; the PDF read back with
// pdftotext (NFKC: the PDF's text layer gives some ideographs as Kangxi radicals).
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "package/ContentPassword.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

// Standard output and standard error are joined into one string so a failing assertion can show
// both. The result of the 60 s wait is not checked: a program still running then is read as
// whatever it had printed by that point.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Decodes one package entry through TLxJS and hands back its lines, so the test builds its
// expectations from the same content the printed handout uses.
QStringList entryLines(PackageEntries& package, const QString& entry)
{
    TLxJS list;
    list.loadFromBytes(package.extract(entry));
    return list.Lines;
}

// Both the PDF text and each expected piece go through this, so matching ignores line breaks and
// the spacing pdftotext adds, and NFKC folds Kangxi radicals onto the unified ideographs the
// package holds.
QString squeezed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(Lxprint, WritesTheHandoutAsAPdfWithinTheMargins)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("handout.pdf"));
    int code = -1;
    const QString output = run(QStringLiteral(LXPRINT_PATH),
                               {QStringLiteral("--scenes"), QStringLiteral("1-1,1-2"), QStringLiteral("--arrangement"),
                                QStringLiteral("1"), QStringLiteral("--package"), QStringLiteral(CONTENT_PACKAGE),
                                QStringLiteral("--out"), pdf},
                               &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString text = squeezed(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));

    const std::unique_ptr<PackageFile> opened =
        PackageFile::open(QStringLiteral(CONTENT_PACKAGE), package::effectiveContentPassword()).value();
    PackageFile& package = *opened;
    const QString big = entryLines(package, tx(Text::BigSceneListEntry)).at(0);
    const QStringList smalls = entryLines(package, SceneCatalogue::smallListEntry(0));
    QStringList expected{tx(Text::ProductTitle) + u' ' + QStringLiteral(TALVORA_VERSION)};
    // The same s picks the small-scene name for the heading and the sentence entry, so each
    // heading is followed by its own sentences.
    for (int s = 0; s < 2; ++s) {
        expected << big + QStringLiteral(" - ") + smalls.at(s);
        const auto pairs = readSentenceEntry(package, SceneCatalogue::sentenceEntry(0, s));
        ASSERT_TRUE(pairs);
        for (const SentencePair& pair : *pairs)
            expected << pair.japanese << pair.chinese;
    }
    // Each search starts where the previous piece ended, so the pieces must appear in this order.
    // For example, a heading found at 10 with squeezed length 6 moves the next search to 16.
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(squeezed(piece), at);
        ASSERT_GE(found, 0) << "missing or out of order: " << piece.toStdString();
        at = found + squeezed(piece).size();
    }

    // The left edge of the text stands 25 mm (70.9 pt) in from the paper's.
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Starting at 1e9 lets the first word box replace it. With no word boxes at all, left stays
    // 1e9 and the check fails. The tolerance of 1.5 pt is about half a millimetre.
    double left = 1e9;
    const QRegularExpression xMin(QStringLiteral("xMin=\"([0-9.]+)\""));
    for (auto it = xMin.globalMatch(boxes); it.hasNext();)
        left = std::min(left, it.next().captured(1).toDouble());
    EXPECT_NEAR(left, 70.9, 1.5);
}

TEST(Lxprint, ReadingsArePrintedAsTextAboveTheirSentence)
{
    QTemporaryDir dir;
    // The first sentence of 1-1: はじめまして。今日からこちらでお世話になる田中です。
    const QString sentence = squeezed(QStringLiteral("今日からこちらでお世話になる田中です。"));
    // Reading 0 must print no furigana. Readings 1 and 2 must print the kana before the sentence
    // in pdftotext's text order.
    for (const char* reading : {"0", "1", "2"}) {
        SCOPED_TRACE(reading);
        const QString pdf = dir.filePath(QStringLiteral("handout-%1.pdf").arg(QLatin1String(reading)));
        int code = -1;
        run(QStringLiteral(LXPRINT_PATH),
            {QStringLiteral("--scenes"), QStringLiteral("1-1"), QStringLiteral("--reading"), QString::fromLatin1(reading),
             QStringLiteral("--package"), QStringLiteral(CONTENT_PACKAGE), QStringLiteral("--out"), pdf},
            &code);
        ASSERT_EQ(code, 0);
        const QString text = squeezed(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        const qsizetype at = text.indexOf(sentence);
        ASSERT_GE(at, 0) << text.toStdString();
        // たなか is the reading of 田中 and is searched over the whole text, so with reading 0 it must
        // not appear anywhere.
        const qsizetype furigana = text.indexOf(QStringLiteral("たなか"));
        if (QLatin1String(reading) == "0") {
            EXPECT_LT(furigana, 0);
        } else {
            EXPECT_GE(furigana, 0);
            EXPECT_LT(furigana, at);
        }
    }
}

TEST(Lxprint, RefusesUnknownScenesAndOptions)
{
    // Each set must end with a non-zero exit: an unknown big scene 99, small scene 0 when
    // numbering starts at 1, size 4, reading 3, and no --out at all.
    const QStringList refused[] = {{"--scenes", "99-1", "--out", "/tmp/x.pdf"},
                                   {"--scenes", "1-0", "--out", "/tmp/x.pdf"},
                                   {"--scenes", "1-1", "--size", "4", "--out", "/tmp/x.pdf"},
                                   {"--scenes", "1-1", "--reading", "3", "--out", "/tmp/x.pdf"},
                                   {"--scenes", "1-1"}};
    for (const QStringList& args : refused) {
        int code = 0;
        // The package is always given, so each refusal comes from the argument under test rather
        // than a missing package.
        run(QStringLiteral(LXPRINT_PATH), QStringList{"--package", CONTENT_PACKAGE} + args, &code);
        EXPECT_NE(code, 0) << args.join(u' ').toStdString();
    }
}

} // namespace
