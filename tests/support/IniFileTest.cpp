#include "support/IniFile.h"
#include "IniFixture.h"
#include "support/TLxJS.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

using talvora::testing::loadedIni;

TEST(IniFile, ReadsIntegersInEveryNotation)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42}, {"-7", -7}, {"$10", 16}, {"0x10", 16}, {"0X1f", 31}, {" 12 ", 12},
        {"$FFFFFFFF", -1}, {"abc", 5}, {"", 5}, {"1.5", 5}, {"0x", 5}, {"--1", 5},
        {"99999999999", 5},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        IniFile ini = loadedIni(dir, QByteArray("[S]\r\nk=") + c.text + "\r\n");
        EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("k"), 5), c.expected) << c.text;
    }
}

TEST(IniFile, ReadsBoolAsIntegerAndNamesWithoutCase)
{
    QTemporaryDir dir;
    IniFile ini = loadedIni(dir, "[talvora]\nA=1\nb=0\nC=2\nD=yes\n");
    const QString s = QStringLiteral("Talvora");
    EXPECT_TRUE(ini.readBool(s, QStringLiteral("a"), false));
    EXPECT_FALSE(ini.readBool(s, QStringLiteral("B"), true));
    EXPECT_TRUE(ini.readBool(s, QStringLiteral("C"), false));
    EXPECT_TRUE(ini.readBool(s, QStringLiteral("D"), true));
    EXPECT_FALSE(ini.readBool(s, QStringLiteral("D"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Other"), QStringLiteral("A"), false));
}

TEST(IniFile, CutsStringsAt2047Characters)
{
    QTemporaryDir dir;
    IniFile ini = loadedIni(dir, "[S]\nk=" + QByteArray(3000, 'x') + "\n");
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), {}).size(), 2047);
}

TEST(IniFile, ColoursByNameOrBgrHex)
{
    struct Case {
        QColor color;
        const char* text;
    };
    const Case cases[] = {
        {QColor(0, 0, 0), "clBlack"},
        {QColor(255, 0, 0), "clRed"},
        {QColor(0, 0, 128), "clNavy"},
        {QColor(0x12, 0x34, 0x56), "$00563412"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniFile::colorToText(c.color), QString::fromLatin1(c.text));
        QColor parsed;
        ASSERT_TRUE(IniFile::parseColor(QString::fromLatin1(c.text), parsed));
        EXPECT_EQ(parsed, c.color);
    }
    QColor parsed;
    EXPECT_FALSE(IniFile::parseColor(QStringLiteral("clNoSuch"), parsed));
}

TEST(IniFile, WritesBackInOrderKeepingUnknownKeys)
{
    QTemporaryDir dir;
    IniFile ini = loadedIni(dir, "[Other]\nx=1\n[S]\nb=2\n");
    ini.writeInt(QStringLiteral("S"), QStringLiteral("a"), 1);
    ini.writeInt(QStringLiteral("s"), QStringLiteral("B"), 3);
    ini.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("日本・〜"));
    ASSERT_TRUE(ini.flush());
    TLxJS text;
    ASSERT_TRUE(text.loadFromFile(ini.path()));
    EXPECT_EQ(text.Lines, QStringList({"[Other]", "x=1", "", "[S]", "b=3", "a=1", "", "[New]",
                                        QStringLiteral("k=日本・〜"), ""}));
}

TEST(IniFile, EveryValueReadsBackAsWritten)
{
    const QString values[] = {QStringLiteral("plain"), QStringLiteral("  blanks at the ends "), QStringLiteral("\"quoted\""),
                              QStringLiteral("'single'"), QStringLiteral("\"\""), QStringLiteral("\""), QStringLiteral("a \"b\" c"),
                              QString()};
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("t.ini")));
    for (const QString& v : values)
        ini.writeString(QStringLiteral("S"), v.isEmpty() ? QStringLiteral("empty") : v.trimmed(), v);
    ASSERT_TRUE(ini.flush());
    IniFile again(ini.path());
    again.load();
    for (const QString& v : values)
        EXPECT_EQ(again.readString(QStringLiteral("S"), v.isEmpty() ? QStringLiteral("empty") : v.trimmed(), QStringLiteral("?")), v)
            << v.toStdString();
}

TEST(IniFile, RefusedWriteIsReported)
{
    IniFile ini(QStringLiteral("/proc/talvora-no-such-dir/t.ini"));
    ini.writeInt(QStringLiteral("S"), QStringLiteral("a"), 1);
    EXPECT_FALSE(ini.flush());
}
