#include "support/TLxJS.h"
#include "support/TextCodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

TEST(TLxJS, SplitsEveryKindOfLineEnd)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        TLxJS list;
        list.loadFromBytes(c.bytes);
        EXPECT_EQ(list.Lines, c.lines) << c.bytes.toStdString();
    }
}

TEST(TLxJS, SavesCrLfAfterEveryLine)
{
    TLxJS list;
    list.Lines = {"one", "", "three"};
    EXPECT_EQ(list.saveToBytes(), QByteArray("one\r\n\r\nthree\r\n"));
    list.Lines.clear();
    EXPECT_TRUE(list.saveToBytes().isEmpty());
}

TEST(TextCodec, KeepsGbkBytesAndCharactersGbkLacks)
{
    // GBK bytes of 日本語 stay what GBK gives.
    EXPECT_EQ(encodeLocalText(QStringLiteral("日本語")), QByteArray("\xC8\xD5\xB1\xBE\xD5\x5A"));
    const QString japanese = QStringLiteral("コーヒー・紅茶〜ｶﾀｶﾅ　です。");
    EXPECT_EQ(decodeLocalText(encodeLocalText(japanese)), japanese);
}

TEST(TLxJS, FileRoundTripOfJapaneseText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TLxJS out;
    out.Lines = {QStringLiteral("おはようございます・〜   早上好"), QStringLiteral("ｱｲｳ")};
    ASSERT_TRUE(out.saveToFile(path));
    TLxJS in;
    ASSERT_TRUE(in.loadFromFile(path));
    EXPECT_EQ(in.Lines, out.Lines);
    EXPECT_FALSE(in.loadFromFile(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(in.Lines.isEmpty());
}
