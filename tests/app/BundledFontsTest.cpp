#include "support/BundledFonts.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

QString fontFile(const QString& family, const char* style)
{
    return QStringLiteral(TALVORA_DIST "/fonts/") + QString(family).remove(u' ') + u'-' + QLatin1String(style)
        + QStringLiteral(".otf");
}

QString readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QString::fromUtf8(file.readAll());
}

// The characters of `text` that `font` has no glyph for.
QString missing(const QRawFont& font, const QString& text)
{
    QString result;
    for (const uint c : text.toUcs4()) {
        const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (c > u' ' && !font.supportsCharacter(c) && !result.contains(s))
            result += s;
    }
    return result;
}

} // namespace

TEST(BundledFonts, BecomeTheDefaultFontsAndTheProgramsFont)
{
    useBundledFonts(QStringLiteral(TALVORA_DIST "/"));
    EXPECT_EQ(QApplication::font().families().value(0), tx(Text::DefaultChineseFont));
    for (const QString& family : {tx(Text::DefaultJapaneseFont), tx(Text::DefaultChineseFont)})
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
    QFont bold(tx(Text::DefaultChineseFont));
    bold.setBold(true);
    EXPECT_EQ(QRawFont::fromFont(bold).styleName(), QStringLiteral("Bold"));
}

TEST(BundledFonts, CoverEveryBuiltInSentenceAndText)
{
    const QRawFont japanese(fontFile(tx(Text::DefaultJapaneseFont), "Regular"), 16);
    const QRawFont chinese(fontFile(tx(Text::DefaultChineseFont), "Regular"), 16);
    const QRawFont chineseBold(fontFile(tx(Text::DefaultChineseFont), "Bold"), 16);
    ASSERT_TRUE(japanese.isValid() && chinese.isValid() && chineseBold.isValid());

    QStringList sources;
    for (const char* folder : {"content/scenes", "content/grammar", "src"}) {
        QDirIterator it(QStringLiteral(TALVORA_SOURCE "/") + QLatin1String(folder),
                        {QStringLiteral("*.txt"), QStringLiteral("*.texts")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            sources += it.next();
    }
    sources += QStringLiteral(TALVORA_SOURCE "/content/tips.txt");
    for (const QString& path : sources) {
        const QString text = readAll(path);
        EXPECT_EQ(missing(chinese, text), QString()) << qPrintable(path);
        EXPECT_EQ(missing(chineseBold, text), QString()) << qPrintable(path);
        if (!path.contains(u"/scenes/"))
            continue;
        // A sentence line: the Japanese, three spaces, the Chinese.
        for (const QString& line : text.split(u'\n')) {
            if (line.contains(QStringLiteral("   "))) {
                EXPECT_EQ(missing(japanese, line.section(QStringLiteral("   "), 0, 0)), QString()) << qPrintable(line);
            }
        }
    }
}
