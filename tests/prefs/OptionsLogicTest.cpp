// The options dialog's logic: filling, previews, OK and Cancel.
#include "OptionsFixture.h"
#include "export/Id3Tags.h"
#include "support/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace talvora;
using Options = talvora::testing::OptionsFixture;

namespace {

TEST_F(Options, FillsFromTheSettingsAndTheWordBar)
{
    settings.AgentInterval = 2500;
    settings.NFaceIndex = 9;
    settings.AgentBName = "Nobody.lxc";
    settings.MusicIndex = 1;
    OptionsLogic& l = open();
    EXPECT_EQ(l.intervalSeconds(), 2);
    EXPECT_EQ(l.skinPosition(), 8);
    EXPECT_EQ(l.characterPosition(Speaker::A), 0);
    EXPECT_EQ(l.characterPosition(Speaker::B), -1); // not installed: nothing selected
    EXPECT_EQ(l.lineFont(false), (LineFont{"Jp", 12, Qt::blue}));
    EXPECT_EQ(l.rememberedTrack(), "b.mid");
    EXPECT_FALSE(l.customGroup);
    EXPECT_EQ(l.bigScene, 1);
    EXPECT_EQ(l.smallScenes, (QStringList{"Small1-0", "Small1-1"}));
    EXPECT_EQ(l.smallScene, 1);

    l.accept();
    EXPECT_EQ(settings.AgentInterval, 2000);
    EXPECT_EQ(settings.AgentBName, "Nobody.lxc"); // nothing chosen, nothing changed
}

TEST_F(Options, OkCopiesEveryValueThenChoosesTheSceneThenApplies)
{
    OptionsLogic& l = open();
    l.shown();
    l.edited.AgentSuDu = 4;
    l.edited.AgentRepeat = 7;
    l.setIntervalSeconds(9);
    l.edited.AutoHide = true;
    l.setLineFont(false, {"Jp2", 14, Qt::green});
    l.edited.MusicVolume = 20;
    l.clickSkin(11);
    l.clickBigScene(2);
    l.smallScene = 1;
    calls.clear();
    l.accept();
    EXPECT_EQ(calls, (QStringList{"centre", "apply interval=9000 scene=2,1 custom=0", "stop"}));
    EXPECT_EQ(settings.AgentSuDu, 4);
    EXPECT_EQ(settings.AgentRepeat, 7);
    EXPECT_TRUE(settings.AutoHide);
    EXPECT_EQ(settings.EFontName, "Jp2");
    EXPECT_EQ(settings.EFontSize, 14);
    EXPECT_EQ(settings.EFontColor, QColor(Qt::green));
    EXPECT_EQ(settings.MusicVolume, 20);
    EXPECT_EQ(settings.NFaceIndex, 12);
    EXPECT_FALSE(settings.RandomFace);
}

// The dialog edits a copy: what the program changed meanwhile (the track playing on, the
// characters' places) stays as the program left it.
TEST_F(Options, OkKeepsWhatTheProgramChangedWhileTheDialogWasOpen)
{
    OptionsLogic& l = open();
    l.edited.AgentRepeat = 3;
    settings.MusicIndex = 2;
    settings.AgentALeft = 77;
    l.accept();
    EXPECT_EQ(settings.AgentRepeat, 3);
    EXPECT_EQ(settings.MusicIndex, 2);
    EXPECT_EQ(settings.AgentALeft, 77);
}

TEST_F(Options, TheSameSceneStaysLoaded)
{
    OptionsLogic& l = open();
    calls.clear();
    l.accept();
    EXPECT_EQ(calls, (QStringList{"apply interval=3000 scene=1,1 custom=0", "stop"}));
}

TEST_F(Options, CustomScenesComeFirstAndAnEmptyOneFallsBackToTheFirstScene)
{
    withCustomScenes();
    struct Case {
        int small;
        QString applied;
    };
    const Case cases[] = {
        {0, "apply interval=3000 scene=0,0 custom=1"},
        {1, "apply interval=3000 scene=0,0 custom=0"}, // no text: built-in scene (0, 0)
    };
    for (const Case& c : cases) {
        catalogue->selectSmallScene(1, 1);
        OptionsLogic& l = open();
        EXPECT_TRUE(l.customGroup);
        EXPECT_EQ(l.bigScenes.first(), tx(Text::CustomSceneMenuCaption));
        EXPECT_EQ(l.bigScene, 2);
        l.clickBigScene(0);
        EXPECT_EQ(l.smallScenes, (QStringList{"Mine0", "Mine1"}));
        EXPECT_EQ(l.smallScene, 0);
        l.smallScene = c.small;
        calls.clear();
        l.accept();
        EXPECT_EQ(calls.value(0), c.applied) << c.small;
    }
    // Opening again in custom mode shows the custom group with the current custom scene.
    catalogue->selectCustomScene(0);
    OptionsLogic& l = open();
    EXPECT_EQ(l.bigScene, 0);
    EXPECT_EQ(l.smallScenes, (QStringList{"Mine0", "Mine1"}));
}

TEST_F(Options, ChoosingACharacter)
{
    struct Case {
        int position;
        int expected;
        QStringList calls;
    };
    const QString sample = open().sampleUtterance();
    const Case cases[] = {
        {2, 0, {}},              // B's character: back to A's
        {1, 0, {}},              // its file is missing: back
        {0, 0, {}},              // unchanged
        {3, 3, {"load A " + file("Max") + " 1 1", "speak A " + sample}},
    };
    for (const Case& c : cases) {
        OptionsLogic& l = open();
        l.shown();
        calls.clear();
        l.setCharacter(Speaker::A, c.position);
        EXPECT_EQ(l.characterPosition(Speaker::A), c.expected) << c.position;
        EXPECT_EQ(calls, c.calls) << c.position;
    }
}

TEST_F(Options, NothingIsPreviewedBeforeTheDialogShows)
{
    OptionsLogic& l = open(true);
    l.setSpeed(0);
    l.setVoice(Speaker::A, 0);
    l.setCharacter(Speaker::A, 3);
    l.setTranslucency(Translucent::MainWindow, true, 200);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u'\n').toStdString();
}

TEST_F(Options, SampleSentenceFollowsTheDialogsSpeedPitchAndBalloon)
{
    OptionsLogic& l = open();
    l.shown();
    l.setPitch(0);
    l.edited.AutoShowBalloon = false;
    l.setSpeed(4);
    const QString tags = tx(Text::PitchTags).split(u'|')[0] + tx(Text::SpeedTags).split(u'|')[4];
    EXPECT_EQ(calls.last(), "speak A " + tags + ReadingEngine::mapForm(tx(Text::OptionsSampleSentence)));
    EXPECT_EQ(settings.AgentSuDu, 2); // only OK copies it
}

TEST_F(Options, CancelUndoesSkinVoicesAndCharacters)
{
    settings.NFaceIndex = 4;
    OptionsLogic& l = open(true);
    l.shown();
    l.clickSkin(8);
    l.setVoice(Speaker::A, 0);
    EXPECT_EQ(settings.AgentAFY, 0); // the voice previews at once
    l.setCharacter(Speaker::B, 3);
    l.setTranslucency(Translucent::Menu, true, 140);
    calls.clear();
    l.undo();
    EXPECT_EQ(calls, (QStringList{"skin 4", "load A " + file("Cami") + " 0 1", "load B " + file("Leo") + " 0 1",
                                  "translucent 0 0 166", "translucent 1 0 166", "translucent 2 0 166",
                                  "translucent 3 0 166"}));
    EXPECT_EQ(settings.AgentAFY, 1);
    EXPECT_EQ(settings.NFaceIndex, 4);
}

TEST_F(Options, CancelWithoutPreviewsChangesNothing)
{
    OptionsLogic& l = open();
    l.shown();
    l.undo();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u'\n').toStdString();
}

TEST_F(Options, OneLineAlwaysStaysShown)
{
    struct Case {
        bool chinese, on;
        bool cWordBefore, eWordBefore;
        bool cWord, eWord;
    };
    const Case cases[] = {
        {true, false, true, false, false, true},  // hiding Chinese with Japanese hidden shows Japanese
        {false, false, false, true, true, false}, // and the other way round
        {true, false, true, true, false, true},
        {false, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        OptionsLogic& l = open();
        l.edited.AutoShowCWord = c.cWordBefore;
        l.edited.AutoShowEWord = c.eWordBefore;
        l.setLineShown(c.chinese, c.on);
        EXPECT_EQ(l.edited.AutoShowCWord, c.cWord);
        EXPECT_EQ(l.edited.AutoShowEWord, c.eWord);
    }
}

TEST_F(Options, DefaultFontsAreTwelvePointJapaneseAndElevenPointChinese)
{
    OptionsLogic& l = open();
    l.edited.EFontSize = l.edited.CFontSize = 16;
    l.defaultFont(false);
    l.defaultFont(true);
    QColor japaneseColor, chineseColor;
    IniFile::parseColor(tx(Text::DefaultJapaneseColor), japaneseColor);
    IniFile::parseColor(tx(Text::DefaultChineseColor), chineseColor);
    EXPECT_EQ(l.lineFont(false), (LineFont{tx(Text::DefaultJapaneseFont), 12, japaneseColor}));
    EXPECT_EQ(l.lineFont(true), (LineFont{tx(Text::DefaultChineseFont), 11, chineseColor}));
    // A first start and "恢复默认设置" show the word bar in the same sizes.
    const Settings first = Settings::defaults();
    EXPECT_EQ(std::make_pair(first.EFontSize, first.CFontSize), std::make_pair(12, 11));
}

TEST_F(Options, PlaylistEditing)
{
    OptionsLogic& l = open();
    l.addMusic({"/n/d.MID"});
    EXPECT_EQ(l.musicNames.last(), "d.MID");
    EXPECT_EQ(l.moveMusic(0, -1), 0); // the first stays first
    EXPECT_EQ(l.moveMusic(3, 1), 3);
    EXPECT_EQ(l.moveMusic(3, -1), 2);
    l.removeMusic({0, 3});
    EXPECT_EQ(l.musicNames, (QStringList{"b.mid", "d.MID"}));
    EXPECT_EQ(l.musicPaths, (QStringList{"/m/b.mid", "/n/d.MID"}));
    EXPECT_EQ(musicNames.size(), 3); // only OK copies the playlist
    l.accept();
    EXPECT_TRUE(l.musicListChanged());
    EXPECT_EQ(musicPaths, (QStringList{"/m/b.mid", "/n/d.MID"}));

    OptionsLogic& again = open();
    again.accept();
    EXPECT_FALSE(again.musicListChanged());
}

TEST_F(Options, RandomAndSingleTrackExcludeEachOther)
{
    OptionsLogic& l = open();
    l.setRandomPlay(true);
    l.setSinglePlay(true);
    EXPECT_FALSE(l.edited.RandomPlay);
    l.setRandomPlay(true);
    EXPECT_FALSE(l.edited.SinglePlay);
    l.setRandomPlay(false);
    EXPECT_FALSE(l.edited.SinglePlay);
}

TEST(OptionsTrack, TheRememberedTrackAfterTheDialog)
{
    const QStringList names{"a.mp3", "B.mid", "b.mid"};
    struct Case {
        QString name;
        int index;
    };
    const Case cases[] = {{"b.MID", 1}, {"a.mp3", 0}, {"gone.mp3", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OptionsLogic::trackIndex(names, c.name), c.index) << c.name.toStdString();
    EXPECT_EQ(OptionsLogic::trackIndex({}, "a.mp3"), 0);
}

TEST(OptionsPages, PageOfEachCommandsTag)
{
    struct Case {
        int tag;
        bool effects;
        OptionsPage page;
    };
    const Case cases[] = {
        {0, false, OptionsPage::Scene},     {1, false, OptionsPage::System}, {3, false, OptionsPage::Music},
        {4, true, OptionsPage::Translucency}, {4, false, OptionsPage::Music},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsLogic::pageOf(c.tag, c.effects), c.page) << c.tag;
}

} // namespace

// An exported dialogue added to the playlist shows the title its tag carries; a file without
// one shows its name.
TEST(MusicName, TheTagsTitleBeforeTheFileName)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        const char* v2Title; // nullptr: no ID3v2 tag
        const char* v1Title; // nullptr: no ID3v1 tag
        const char* shown;
    };
    const Case cases[] = {
        {"a.mp3", "问候与介绍-初次见面", nullptr, "问候与介绍-初次见面"},
        {"b.mp3", nullptr, "Track one", "Track one"},
        {"c.mp3", "  ", "v1", "v1"},
        {"d.mp3", nullptr, nullptr, "d.mp3"},
        {"e.MID", nullptr, nullptr, "e.MID"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\0'));
        file.close();
        if (c.v2Title) {
            mp3::TID3v2 tag;
            tag.setTitle(QString::fromUtf8(c.v2Title));
            ASSERT_TRUE(tag.WriteTag(path)) << c.file;
        }
        if (c.v1Title) {
            mp3::TID3v1 tag;
            tag.setTitle(QString::fromUtf8(c.v1Title));
            ASSERT_TRUE(tag.WriteTag(path)) << c.file;
        }
        EXPECT_EQ(musicName(path), QString::fromUtf8(c.shown)) << c.file;
    }
}
