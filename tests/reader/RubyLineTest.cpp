// The drawing of readings and accent shared by the word bar, the full text, the handouts,
// dictation and the repeater: room for every reading, lines broken between spans, and an accent
// band that tells apart words of the same kana.
#include "reader/RubyLine.h"

#include "reader/RubyDelegate.h"

#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace talvora;

namespace {

QFont textFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    return f;
}

// The top rows of `text` drawn with its accent: the pitch line and its hooks.
QImage accentBand(const QString& text)
{
    const RubyLine line(audio::rubyText(text), textFont(), ReadingMarks::KanaAndAccent);
    QImage image(line.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    line.paint(painter, {0, 0}, Qt::black);
    painter.end();
    return image.copy(0, 0, image.width(), static_cast<int>(line.bandHeight() - QFontMetricsF(RubyLine::readingFont(textFont())).height()));
}

} // namespace

TEST(RubyLine, EverySpanHasRoomForItsTextAndItsReading)
{
    const QFontMetricsF text(textFont());
    const QFontMetricsF reading(RubyLine::readingFont(textFont()));
    for (const char* sentence : {"一人で二十歳の誕生日を祝いました。", "東京タワーまで一ヶ月かかります", "3時にCDを買う"}) {
        SCOPED_TRACE(sentence);
        const audio::RubyText ruby = audio::rubyText(QString::fromUtf8(sentence));
        const RubyLine line(ruby, textFont(), ReadingMarks::Kana);
        const std::vector<QRectF> boxes = line.spanBoxes();
        ASSERT_EQ(boxes.size(), static_cast<size_t>(ruby.spans.size()));
        for (size_t i = 0; i < boxes.size(); ++i) {
            const audio::RubySpan& span = ruby.spans[static_cast<qsizetype>(i)];
            EXPECT_GE(boxes[i].width() + 0.01, text.horizontalAdvance(ruby.surface(span)));
            EXPECT_GE(boxes[i].width() + 0.01, reading.horizontalAdvance(span.reading));
            if (i > 0)
                EXPECT_GE(boxes[i].left() + 0.01, boxes[i - 1].right());
        }
    }
}

TEST(RubyLine, LinesBreakBetweenSpansWithinTheWidth)
{
    const audio::RubyText ruby = audio::rubyText(QStringLiteral("今日からこちらでお世話になる田中です。よろしくお願いします。"));
    const RubyLine whole(ruby, textFont(), ReadingMarks::KanaAndAccent);
    const qreal width = whole.width() / 2.5;
    const RubyLine broken(ruby, textFont(), ReadingMarks::KanaAndAccent, width);
    EXPECT_EQ(whole.lineCount(), 1);
    EXPECT_GE(broken.lineCount(), 3);
    EXPECT_LE(broken.width(), width);
    EXPECT_DOUBLE_EQ(broken.size().height(), broken.lineCount() * whole.lineHeight());
}

TEST(RubyLine, TheAccentTellsApartWordsOfTheSameKana)
{
    // 雨が high-low-low, 飴が low-high-high; 橋が low-high with the fall before が, 箸が high-low.
    EXPECT_NE(accentBand(QStringLiteral("雨が")), accentBand(QStringLiteral("飴が")));
    EXPECT_NE(accentBand(QStringLiteral("橋が")), accentBand(QStringLiteral("箸が")));
    const RubyLine kana(audio::rubyText(QStringLiteral("雨が")), textFont(), ReadingMarks::Kana);
    const RubyLine accent(audio::rubyText(QStringLiteral("雨が")), textFont(), ReadingMarks::KanaAndAccent);
    const RubyLine plain(audio::rubyText(QStringLiteral("雨が")), textFont(), ReadingMarks::None);
    EXPECT_LT(plain.bandHeight(), kana.bandHeight());
    EXPECT_LT(kana.bandHeight(), accent.bandHeight());
    EXPECT_DOUBLE_EQ(plain.bandHeight(), 0);
}

TEST(RubyDelegate, RowsGrowByTheReadingsOnlyWhileTheyAreShown)
{
    QListWidget list;
    list.setFont(textFont());
    ReadingMarks marks = ReadingMarks::None;
    list.setItemDelegate(new RubyDelegate([&marks] { return marks; }, &list));
    list.addItem(QStringLiteral("今日は雨です。"));
    QStyleOptionViewItem option;
    option.font = textFont();
    const auto rowHeight = [&] { return list.itemDelegate()->sizeHint(option, list.model()->index(0, 0)).height(); };
    const int plain = rowHeight();
    marks = ReadingMarks::Kana;
    const int kana = rowHeight();
    marks = ReadingMarks::KanaAndAccent;
    const int accent = rowHeight();
    EXPECT_LT(plain, kana);
    EXPECT_LT(kana, accent);
    const RubyLine line(audio::rubyText(QStringLiteral("今日は雨です。")), textFont(), ReadingMarks::KanaAndAccent);
    EXPECT_GE(accent, std::ceil(line.size().height()));
}
