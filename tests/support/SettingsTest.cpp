#include "support/Settings.h"
#include "IniFixture.h"
#include "support/IniFile.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

Settings readFrom(const QByteArray& content, bool effects = true, int randomSkin = 7)
{
    QTemporaryDir dir;
    const IniFile ini = talvora::testing::loadedIni(dir, content);
    return Settings::read(ini, effects, [=] { return randomSkin; });
}

} // namespace

TEST(Settings, MissingOrGarbageFileGivesDefaults)
{
    for (const QByteArray& content : {QByteArray(), QByteArray("\x00\xff garbage ]]][[\n=\n==x"),
                                      QByteArray("[Talvora]\nNFaceIndex=abc\nAgentInterval=\n")}) {
        const Settings s = readFrom(content);
        EXPECT_EQ(s.NFaceIndex, 4);
        EXPECT_TRUE(s.FirstRun);
        EXPECT_EQ(s.AgentInterval, 3000);
        EXPECT_EQ(s.AgentAName, tx(Text::DefaultCharacterAFile));
        EXPECT_EQ(s.AgentBName, tx(Text::DefaultCharacterBFile));
        EXPECT_FALSE(s.MainWindowTM);
        EXPECT_EQ(s.MainWindowTMV, 166);
        EXPECT_FALSE(s.FirstExitDone);
        EXPECT_TRUE(s.ShowQMRMBTip);
        EXPECT_EQ(s.EFontColor, QColor(0, 0, 128));
        EXPECT_EQ(s.MusicVolume, 35); // files written before the key existed
        EXPECT_EQ(s.ShowReading, 1);
    }
}

TEST(Settings, RangesAndNotations)
{
    struct Case {
        const char* line;
        int Settings::*field;
        int expected;
    };
    const Case cases[] = {
        {"NFaceIndex=0", &Settings::NFaceIndex, 4},
        {"NFaceIndex=20", &Settings::NFaceIndex, 4},
        {"NFaceIndex=-3", &Settings::NFaceIndex, 4},
        {"NFaceIndex=19", &Settings::NFaceIndex, 19},
        {"NFaceIndex=$A", &Settings::NFaceIndex, 10},
        {"AgentInterval=500", &Settings::AgentInterval, 3000},
        {"AgentInterval=12000", &Settings::AgentInterval, 3000},
        {"AgentInterval=10000", &Settings::AgentInterval, 10000},
        {"AgentInterval=0x3E8", &Settings::AgentInterval, 1000},
        {"AgentRepeat=10", &Settings::AgentRepeat, 10},
        {"AgentRepeat=0", &Settings::AgentRepeat, 1},
        {"AgentSuDu=5", &Settings::AgentSuDu, 2},
        {"AgentYinDiao=2", &Settings::AgentYinDiao, 2},
        {"AgentAFY=2", &Settings::AgentAFY, 1},
        {"MainWindowTMV=127", &Settings::MainWindowTMV, 166},
        {"MainWindowTMV=256", &Settings::MainWindowTMV, 166},
        {"MainWindowTMV=128", &Settings::MainWindowTMV, 128},
        {"MainWindowTMV=255", &Settings::MainWindowTMV, 255},
        {"MenuTMV=0x80", &Settings::MenuTMV, 128},
        {"EFontSize=8", &Settings::EFontSize, 12},
        {"CFontSize=16", &Settings::CFontSize, 16},
        {"CSSmallScene=-4", &Settings::CSSmallScene, 0},
        {"MusicIndex=0x10", &Settings::MusicIndex, 16},
        {"BigScene=99", &Settings::BigScene, 99},
        {"MusicVolume=0", &Settings::MusicVolume, 0},
        {"MusicVolume=100", &Settings::MusicVolume, 100},
        {"MusicVolume=101", &Settings::MusicVolume, 35},
        {"MusicVolume=-1", &Settings::MusicVolume, 35},
        {"ShowReading=0", &Settings::ShowReading, 0},
        {"ShowReading=2", &Settings::ShowReading, 2},
        {"ShowReading=3", &Settings::ShowReading, 1},
    };
    for (const Case& c : cases) {
        const Settings s = readFrom(QByteArray("[Talvora]\n") + c.line + "\n");
        EXPECT_EQ(s.*c.field, c.expected) << c.line;
    }
}

TEST(Settings, RandomFaceReplacesTheSkin)
{
    EXPECT_EQ(readFrom("[Talvora]\nNFaceIndex=2\nRandomFace=1\n", true, 13).NFaceIndex, 13);
    EXPECT_EQ(readFrom("[Talvora]\nNFaceIndex=2\nRandomFace=0\n", true, 13).NFaceIndex, 2);
}

TEST(Settings, RandomPlayAndSinglePlayExcludeEachOther)
{
    struct Case {
        const char* content;
        bool random;
        bool single;
    };
    const Case cases[] = {
        {"[Talvora]\nRandomPlay=1\nSinglePlay=1\n", false, false},
        {"[Talvora]\nRandomPlay=1\n", true, false},
        {"[Talvora]\nSinglePlay=1\n", false, true},
    };
    for (const Case& c : cases) {
        const Settings s = readFrom(c.content);
        EXPECT_EQ(s.RandomPlay, c.random) << c.content;
        EXPECT_EQ(s.SinglePlay, c.single) << c.content;
    }
}

TEST(Settings, CharacterNameRule)
{
    const QString defA = tx(Text::DefaultCharacterAFile);
    const QString defB = tx(Text::DefaultCharacterBFile);
    struct Case {
        QByteArray content;
        QString a;
        QString b;
    };
    const Case cases[] = {
        {"AgentAName=X.lxc\nAgentBName=X.lxc\n", defA, "X.lxc"},
        {"AgentAName=\nAgentBName=Y.lxc\n", defA, "Y.lxc"},
        {"AgentAName=X.lxc\nAgentBName=\n", "X.lxc", defB},
        // A becomes the default A; B then equals it and becomes the default B.
        {"AgentAName=" + defA.toUtf8() + "\nAgentBName=" + defA.toUtf8() + "\n", defA, defB},
        {"AgentAName=" + defB.toUtf8() + "\nAgentBName=" + defB.toUtf8() + "\n", defA, defB},
        // Exact comparison: case matters.
        {"AgentAName=x.lxc\nAgentBName=X.lxc\n", "x.lxc", "X.lxc"},
    };
    for (const Case& c : cases) {
        const Settings s = readFrom("[Talvora]\n" + c.content);
        EXPECT_EQ(s.AgentAName, c.a) << c.content.toStdString();
        EXPECT_EQ(s.AgentBName, c.b) << c.content.toStdString();
    }
}

TEST(Settings, TransparencyKeysOnlyWithWindowEffects)
{
    const QByteArray content = "[Talvora]\nMainWindowTM=1\nMainWindowTMV=200\nHintTM=1\n[Kelmora]\nAGZFace=1\n";
    const Settings with = readFrom(content, true);
    EXPECT_TRUE(with.MainWindowTM);
    EXPECT_EQ(with.MainWindowTMV, 200);
    EXPECT_TRUE(with.HintTM);
    EXPECT_TRUE(with.AGZFace);
    const Settings without = readFrom(content, false);
    EXPECT_FALSE(without.MainWindowTM);
    EXPECT_EQ(without.MainWindowTMV, 166);
    EXPECT_FALSE(without.HintTM);
    EXPECT_TRUE(without.AGZFace);
}

TEST(Settings, RestoreDefaultsKeepsPositionPlaylistAndTip)
{
    Settings s = readFrom("[Talvora]\nNFaceIndex=9\nStartTip=0\nBigScene=3\nSmallScene=2\nIsCustomScene=1\n"
                          "CSSmallScene=1\nLoadCurIndex=5\nMusicIndex=2\nFirstRun=0\nShowQMRMBTip=0\n"
                          "AgentRepeat=7\nAgentInterval=9000\nAutoHide=1\nEFontSize=15\nAgentALeft=5\n"
                          "RandomPlay=1\nAutoPlayMusic=1\nAgentAName=Other.lxc\nMainWindowTM=1\nShowReading=2\n");
    s.restoreDefaults();
    const Settings d = Settings::defaults();
    EXPECT_EQ(s.NFaceIndex, 4);
    EXPECT_EQ(s.AgentRepeat, 1);
    EXPECT_EQ(s.AgentInterval, 3000);
    EXPECT_FALSE(s.AutoHide);
    EXPECT_EQ(s.EFontSize, 12);
    EXPECT_FALSE(s.RandomPlay);
    EXPECT_FALSE(s.AutoPlayMusic);
    EXPECT_TRUE(s.RepeatPlay);
    EXPECT_EQ(s.AgentAName, d.AgentAName);
    EXPECT_FALSE(s.MainWindowTM);
    EXPECT_EQ(s.ShowReading, 1);
    // Untouched.
    EXPECT_FALSE(s.StartTip);
    EXPECT_EQ(s.BigScene, 3);
    EXPECT_EQ(s.SmallScene, 2);
    EXPECT_TRUE(s.IsCustomScene);
    EXPECT_EQ(s.CSSmallScene, 1);
    EXPECT_EQ(s.LoadCurIndex, 5);
    EXPECT_EQ(s.MusicIndex, 2);
    EXPECT_FALSE(s.FirstRun);
    EXPECT_FALSE(s.ShowQMRMBTip);
    EXPECT_EQ(s.AgentALeft, 5);
}
