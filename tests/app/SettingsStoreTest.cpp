#include "support/SettingsStore.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString programDir = dir.path() + u'/';
    UserFiles files{programDir};
    QStringList opened;

    QString save(SettingsStore& store, Settings& s)
    {
        return store.save(s, {QStringLiteral("a.mid")}, {programDir + QStringLiteral("music/a.mid")},
                          [this](const QString& p) { opened.append(p); });
    }
    QStringList keysOf(const QString& file)
    {
        TLxJS text;
        EXPECT_TRUE(text.loadFromFile(programDir + file));
        QStringList keys;
        for (const QString& line : std::as_const(text.Lines))
            keys.append(line.section(u'=', 0, 0));
        return keys;
    }
};

} // namespace

TEST(SettingsStore, WritesKeysInFileOrderAndFirstExitOnce)
{
    Fixture f;
    SettingsStore store(f.files, false);
    Settings s = store.load([] { return 1; });
    EXPECT_TRUE(f.save(store, s).isEmpty());
    const QStringList expected = {
        "[Talvora]", "NFaceIndex", "FirstRun", "RandomFace", "IsCustomScene", "CSSmallScene", "RepeatPlay",
        "RandomPlay", "SinglePlay", "AutoPlayMusic", "MusicIndex", "AutoSelectScene", "BigScene", "SmallScene",
        "AgentAFY", "AgentBFY", "AgentSuDu", "AgentYinDiao", "AgentRepeat", "AgentInterval", "AutoShowAgent",
        "AnimateAgent", "AgentAutoSaveWZ", "AgentAName", "AgentBName", "AgentALeft", "AgentATop", "AgentBLeft",
        "AgentBTop", "AutoShowCWord", "AutoShowEWord", "AutoCenter", "AutoHide", "StartTip", "AutoSave",
        "LoadCurIndex", "AutoCiXing", "ShowFull", "AutoShowBalloon", "EFontName", "EFontColor", "EFontSize",
        "CFontName", "CFontColor", "CFontSize", "MusicVolume", "ShowReading", tx(Text::FirstExitKey), "ShowQMRMBTip", "", "[Kelmora]",
        "AGZFace", ""};
    EXPECT_EQ(f.keysOf(tx(Text::SettingsFileName)), expected);
    EXPECT_EQ(f.opened, QStringList{f.programDir + tx(Text::FirstExitTarget)});

    // The next run reads the flag and never opens the page again.
    SettingsStore again(f.files, false);
    Settings s2 = again.load([] { return 1; });
    EXPECT_TRUE(s2.FirstExitDone);
    EXPECT_TRUE(f.save(again, s2).isEmpty());
    EXPECT_EQ(f.opened.size(), 1);

    TLxJS names;
    ASSERT_TRUE(names.loadFromFile(f.programDir + tx(Text::PlaylistNamesFile)));
    EXPECT_EQ(names.Lines, QStringList{"a.mid"});
}

TEST(SettingsStore, TransparencyKeysStayUntouchedWithoutWindowEffects)
{
    Fixture f;
    TLxJS text;
    text.Lines = {"[Talvora]", "MainWindowTM=1", "MainWindowTMV=$90", "Unknown=keep"};
    ASSERT_TRUE(text.saveToFile(f.programDir + tx(Text::SettingsFileName)));
    SettingsStore store(f.files, false);
    Settings s = store.load([] { return 1; });
    EXPECT_FALSE(s.MainWindowTM);
    EXPECT_TRUE(f.save(store, s).isEmpty());
    ASSERT_TRUE(text.loadFromFile(f.programDir + tx(Text::SettingsFileName)));
    EXPECT_TRUE(text.Lines.contains("MainWindowTM=1"));
    EXPECT_TRUE(text.Lines.contains("MainWindowTMV=$90"));
    EXPECT_TRUE(text.Lines.contains("Unknown=keep"));
    EXPECT_FALSE(text.Lines.contains("MenuTM=0"));

    SettingsStore withEffects(f.files, true);
    Settings e = withEffects.load([] { return 1; });
    EXPECT_TRUE(e.MainWindowTM);
    EXPECT_EQ(e.MainWindowTMV, 144);
    EXPECT_TRUE(f.save(withEffects, e).isEmpty());
    ASSERT_TRUE(text.loadFromFile(f.programDir + tx(Text::SettingsFileName)));
    EXPECT_TRUE(text.Lines.contains("MainWindowTMV=144"));
    EXPECT_TRUE(text.Lines.contains("MessageWindowTMV=166"));
}

TEST(SettingsStore, RefusedWriteNamesTheFileAndLosesNothing)
{
    Fixture f;
    const QString path = f.programDir + tx(Text::SettingsFileName);
    TLxJS text;
    text.Lines = {"[Talvora]", "AgentRepeat=3"};
    ASSERT_TRUE(text.saveToFile(path));
    SettingsStore store(f.files, false);
    Settings s = store.load([] { return 1; });
    s.AgentRepeat = 5;
    // A read-only folder refuses the new file; root ignores permissions, so block it with a
    // directory where the temporary file would go instead when running as root.
    QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool asRoot = QFileInfo(f.dir.path()).isWritable();
    if (asRoot) {
        QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
    }
    const QString error = f.save(store, s);
    QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path));
    EXPECT_FALSE(QFile::exists(f.programDir + tx(Text::PlaylistNamesFile)));
    if (!asRoot) {
        ASSERT_TRUE(text.loadFromFile(path));
        EXPECT_EQ(text.Lines, QStringList({"[Talvora]", "AgentRepeat=3"}));
    }
}

TEST(SettingsStore, InstalledProgramKeepsSettingsAndPlaylistsInTheUsersFolders)
{
    Fixture f;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    const UserFiles installed(f.programDir, [](const QString&) { return false; });
    SettingsStore store(installed, false);
    Settings s = store.load([] { return 1; });
    s.AgentRepeat = 2;
    EXPECT_EQ(f.save(store, s), QString());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");

    TLxJS text;
    EXPECT_TRUE(text.loadFromFile(home.path() + QStringLiteral("/config/talvora/") + tx(Text::SettingsFileName)));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("AgentRepeat=2")));
    EXPECT_TRUE(text.loadFromFile(home.path() + QStringLiteral("/data/talvora/") + tx(Text::PlaylistNamesFile)));
    EXPECT_EQ(text.Lines, QStringList{QStringLiteral("a.mid")});
    // The program folder itself stays untouched.
    EXPECT_EQ(QDir(f.programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(SettingsStore, OnlyAFileThatHoldsNoSettingsIsSetAside)
{
    struct Case {
        QByteArray bytes;
        bool setAside;
    };
    const Case cases[] = {
        {"", false},
        {"; written by hand\r\n\r\n", false},
        {"[Talvora]\r\nEFontSize=14\r\n", false},
        {"junk before the section\r\n[Talvora]\r\nEFontSize=14\r\n", false},
        {QByteArray("[Talvora]\r\nEFontSize=14\r\n") + QByteArray(64, '\0'), true},
        {"EFontSize=14\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        Fixture f;
        const QString path = f.programDir + tx(Text::SettingsFileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        SettingsStore store(f.files, false);
        const Settings s = store.load([] { return 1; });
        EXPECT_EQ(store.setAside().has_value(), c.setAside);
        EXPECT_EQ(QFile::exists(path), !c.setAside);
        if (!c.setAside && !c.bytes.contains('\0') && c.bytes.contains("EFontSize")) {
            EXPECT_EQ(s.EFontSize, 14);
        }
    }
}
