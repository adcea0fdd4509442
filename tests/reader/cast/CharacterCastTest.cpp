// The cast: character files and menus, loading with fallbacks, places, showing and parking,
// voices, speech tags and stopping.
#include "CastFixture.h"

#include <QActionGroup>
#include <QFile>
#include <QMenu>

using namespace talvora;
using namespace talvora::testing;

namespace {

using CharacterCastTest = CastFixture;

TEST_F(CharacterCastTest, ListsTheCharacterFilesByMaskWithTheirIds)
{
    QTemporaryDir own;
    for (const char* name : {"Leo.lxc", "Max.blue.lxc", "notes.txt", "cami.LXC"})
        QFile(own.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    CharacterCast other(own.path() + u'/', settings, speech);
    other.ListCharacterFiles();
    EXPECT_EQ(other.AgentFileList.Lines, (QStringList{"cami.LXC", "Leo.lxc", "Max.blue.lxc"}));
    EXPECT_EQ(other.AgentFIList.Lines, (QStringList{"cami", "Leo", "Max"}));
    EXPECT_EQ(other.ADRAgentList.Lines.size(), 12);
}

class CharacterMenus : public CastFixture {
protected:
    CharacterMenus()
    {
        cast.ListCharacterFiles();
        cast.BuildCharacterMenus(&menuA, &menuB);
        cast.FindCharacterPositions();
        cast.MarkCharacterMenus();
        load(Speaker::A, settings.AgentAName);
        load(Speaker::B, settings.AgentBName);
    }
    // The items checked ("C") and disabled ("-"), by caption: "Cami C, Leo -".
    static QString marks(const QMenu& menu)
    {
        QStringList out;
        for (const QAction* item : menu.actions())
            if (item->isChecked() || !item->isEnabled())
                out.append(item->text() + (item->isChecked() ? QStringLiteral(" C") : QStringLiteral(" -")));
        return out.join(QStringLiteral(", "));
    }
    QAction* item(const QMenu& menu, const QString& caption)
    {
        for (QAction* a : menu.actions())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return nullptr;
    }
    QMenu menuA;
    QMenu menuB;
};

TEST_F(CharacterMenus, OneRadioItemPerFileAndOneFileNeverServesBoth)
{
    ASSERT_EQ(menuA.actions().size(), cast.AgentFIList.Lines.size());
    for (qsizetype i = 0; i < cast.AgentFIList.Lines.size(); ++i) {
        EXPECT_EQ(menuA.actions()[i]->text(), cast.AgentFIList.Lines[i]);
        EXPECT_EQ(menuB.actions()[i]->data().toInt(), i);
    }
    EXPECT_TRUE(menuA.actions()[0]->actionGroup()->isExclusive());
    EXPECT_EQ(cast.AgentFIList.Lines[cast.position(Speaker::A)], QStringLiteral("Cami"));
    EXPECT_EQ(cast.AgentFIList.Lines[cast.position(Speaker::B)], QStringLiteral("Leo"));
    EXPECT_EQ(marks(menuA), QStringLiteral("Cami C, Leo -"));
    EXPECT_EQ(marks(menuB), QStringLiteral("Cami -, Leo C"));
}

TEST_F(CharacterMenus, ChoosingTheCurrentOrTheOtherRolesFileDoesNothing)
{
    agent::AgentCharacter* before = cast.character(Speaker::A);
    item(menuA, QStringLiteral("Cami"))->trigger(); // A's own
    item(menuA, QStringLiteral("Leo"))->trigger();  // B's: disabled
    cast.ChooseCharacterA(item(menuA, QStringLiteral("Leo")));
    EXPECT_EQ(cast.character(Speaker::A), before);
    EXPECT_EQ(settings.AgentAName, QStringLiteral("Cami.lxc"));
    EXPECT_EQ(marks(menuA), QStringLiteral("Cami C, Leo -"));
    EXPECT_TRUE(played().isEmpty());
}

TEST_F(CharacterMenus, ChoosingAnotherFileReloadsGreetsAndMovesTheMarks)
{
    item(menuA, QStringLiteral("Gourdy"))->trigger();
    EXPECT_EQ(settings.AgentAName, QStringLiteral("Gourdy.lxc"));
    EXPECT_EQ(cast.character(Speaker::A)->Name(), QStringLiteral("Gourdy"));
    EXPECT_EQ(cast.AgentA.Characters().Character(QStringLiteral("Cami")), nullptr);
    EXPECT_EQ(marks(menuA), QStringLiteral("Gourdy C, Leo -"));
    EXPECT_EQ(marks(menuB), QStringLiteral("Gourdy -, Leo C"));
    EXPECT_EQ(played(), QStringList{"A Idle1_1"});

    item(menuB, QStringLiteral("Birdie"))->trigger();
    EXPECT_EQ(settings.AgentBName, QStringLiteral("Birdie.lxc"));
    EXPECT_EQ(marks(menuA), QStringLiteral("Birdie -, Gourdy C"));
    EXPECT_EQ(marks(menuB), QStringLiteral("Birdie C, Gourdy -"));
    EXPECT_EQ(played(), (QStringList{"B Wave", "B RestPose"}));
}

TEST_F(CharacterCastTest, AMissingFileFallsBackToTheRolesDefaultOrTheOtherOne)
{
    struct Case {
        Speaker which;
        const char* file;
        const char* otherFile;
        const char* loaded;
    };
    const Case cases[] = {
        {Speaker::A, "Gone.lxc", "Leo.lxc", "Cami.lxc"},
        {Speaker::A, "Gone.lxc", "Cami.lxc", "Leo.lxc"},
        {Speaker::A, "Gone.lxc", "CAMI.LXC", "Leo.lxc"},
        {Speaker::B, "Gone.lxc", "Cami.lxc", "Leo.lxc"},
        {Speaker::B, "", "Leo.lxc", "Cami.lxc"},
        {Speaker::A, "Max.lxc", "Cami.lxc", "Max.lxc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " beside " + c.otherFile);
        QString& file = c.which == Speaker::A ? settings.AgentAName : settings.AgentBName;
        QString& otherFile = c.which == Speaker::A ? settings.AgentBName : settings.AgentAName;
        otherFile = QString::fromLatin1(c.otherFile);
        load(c.which, QString::fromLatin1(c.file));
        EXPECT_EQ(file, QString::fromLatin1(c.loaded)) << "the setting keeps the file loaded";
        EXPECT_EQ(cast.character(c.which)->Name(), QString::fromLatin1(c.loaded).section(u'.', 0, 0));
        cast.UnloadCharacter(c.which);
    }
}

TEST_F(CharacterCastTest, ADamagedFileIsTreatedAsAMissingOne)
{
    // One changed byte in the middle of a character file: its checksum no longer matches.
    auto damage = [this](const QString& name) {
        QFile file(programDir + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 middle = file.size() / 2;
        file.seek(middle);
        const char byte = file.read(1).at(0);
        file.seek(middle);
        file.write(QByteArray(1, static_cast<char>(byte ^ 0x5a)));
    };
    ASSERT_TRUE(QFile::copy(programDir + QStringLiteral("Max.lxc"), programDir + QStringLiteral("Broken.lxc")));
    damage(QStringLiteral("Broken.lxc"));
    settings.AgentBName = QStringLiteral("Leo.lxc");
    load(Speaker::A, QStringLiteral("Broken.lxc"));
    EXPECT_EQ(settings.AgentAName, QStringLiteral("Cami.lxc"));
    EXPECT_EQ(cast.character(Speaker::A)->Name(), QStringLiteral("Cami"));
    cast.UnloadCharacter(Speaker::A);

    // A damaged default has nothing to fall back on: the error names the file.
    const QString defaultA = programDir + QStringLiteral("Cami.lxc");
    const QString saved = programDir + QStringLiteral("Cami.saved");
    ASSERT_TRUE(QFile::copy(defaultA, saved));
    damage(QStringLiteral("Cami.lxc"));
    settings.AgentAName = QStringLiteral("Broken.lxc");
    QString error;
    EXPECT_FALSE(cast.LoadCharacter(Speaker::A, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Cami.lxc"))) << error.toStdString();
    QFile::remove(defaultA);
    QFile::rename(saved, defaultA);
    QFile::remove(programDir + QStringLiteral("Broken.lxc"));
}

TEST_F(CharacterCastTest, LoadingSetsLanguageVoiceAndNoPopupMenu)
{
    settings.AgentAFY = 1;
    settings.AgentBFY = 0;
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    EXPECT_EQ(cast.AgentAAniList.Lines, cast.character(Speaker::A)->AnimationNames());
    for (Speaker which : {Speaker::A, Speaker::B}) {
        EXPECT_EQ(cast.character(which)->LanguageID(), 2052);
        EXPECT_FALSE(cast.character(which)->AutoPopupMenu());
        EXPECT_TRUE(cast.character(which)->Visible());
    }
    EXPECT_EQ(cast.character(Speaker::A)->TTSModeID(), tx(Text::SpeechModeFemale));
    EXPECT_EQ(cast.character(Speaker::B)->TTSModeID(), tx(Text::SpeechModeMale));
}

TEST_F(CharacterCastTest, SavedPlacesAreUsedOnlyWhileTheyStillFit)
{
    // Test characters are 100 x 120; the screen 1280 x 800, the main window 503 x 93 high.
    struct Case {
        const char* what;
        bool firstRun;
        bool autoSave;
        int left, top;
        QPoint expected;
    };
    const QPoint defaultA(300 - 100, 800 - 120 - 58);
    const Case cases[] = {
        {"saved", false, true, 42, 398, {42, 398}},
        {"right and bottom limits", false, true, 1180, 587, {1180, 587}},
        {"first run", true, true, 42, 398, defaultA},
        {"not saving places", false, false, 42, 398, defaultA},
        {"left of the screen", false, true, -1, 398, defaultA},
        {"past the right edge", false, true, 1181, 398, defaultA},
        {"above the screen", false, true, 42, -1, defaultA},
        {"over the main window's height", false, true, 42, 588, defaultA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.FirstRun = c.firstRun;
        settings.AgentAutoSaveWZ = c.autoSave;
        settings.AgentALeft = c.left;
        settings.AgentATop = c.top;
        load(Speaker::A, QStringLiteral("Cami.lxc"));
        EXPECT_EQ(QPoint(cast.character(Speaker::A)->Left(), cast.character(Speaker::A)->Top()), c.expected);
        cast.UnloadCharacter(Speaker::A);
    }
}

TEST_F(CharacterCastTest, DefaultPlacesStandBesideTheMainWindow)
{
    settings.FirstRun = true;
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    EXPECT_EQ(cast.character(Speaker::B)->Left(), 300 + 503);
    EXPECT_EQ(cast.character(Speaker::B)->Top(), 800 - 120 - 58);
    cast.UnloadCharacter(Speaker::B);

    mainWindow.moveLeft(700); // B would cross the right edge
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    EXPECT_EQ(cast.character(Speaker::B)->Left(), 1280 - 100 - 58);
}

TEST_F(CharacterCastTest, ParkedCharactersReturnToTheirOwnPlaces)
{
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    settings.AutoShowAgent = false;
    cast.ShowCharacters();
    EXPECT_EQ(cast.character(Speaker::A)->Left(), CharacterCast::kParkedLeft);
    EXPECT_EQ(cast.character(Speaker::B)->Left(), CharacterCast::kParkedLeft);
    EXPECT_EQ(cast.character(Speaker::A)->LanguageID(), 1033);

    settings.AutoShowAgent = true;
    cast.character(Speaker::B)->setLeft(333); // dragged back by hand meanwhile
    cast.ShowCharacters();
    EXPECT_EQ(cast.character(Speaker::A)->Left(), CharacterCast::kReturnLeftA);
    EXPECT_EQ(cast.character(Speaker::B)->Left(), 333);
    EXPECT_EQ(cast.character(Speaker::B)->LanguageID(), 2052);
    clock.advance(1000);
    EXPECT_EQ(log.lines, (QStringList{"A+Show 0@2000", "A-Show 0@2000", "B+Show 0@2000", "B-Show 0@2000"}))
        << "both shown, A first; already visible, so at once";
}

TEST_F(CharacterCastTest, LoadedHiddenAStartsJustOffTheScreenAndIsParkedAtTheFirstSentence)
{
    settings.AutoShowAgent = false;
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    EXPECT_EQ(cast.character(Speaker::A)->Left(), CharacterCast::kHiddenAtLoadLeft);
    cast.ShowCharacters();
    EXPECT_EQ(cast.character(Speaker::A)->Left(), CharacterCast::kParkedLeft);
    settings.AutoShowAgent = true;
    cast.ShowCharacters();
    EXPECT_EQ(cast.character(Speaker::A)->Left(), CharacterCast::kReturnLeftA);
}

TEST_F(CharacterCastTest, VoiceModeSetsTheLanguageAndEachCharactersVoice)
{
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    settings.AgentAFY = 0;
    settings.AgentBFY = 1;
    cast.SetVoiceMode(QStringLiteral("Hide"));
    EXPECT_EQ(cast.character(Speaker::A)->LanguageID(), 1033);
    EXPECT_EQ(cast.character(Speaker::A)->TTSModeID(), tx(Text::SpeechModeMale));
    EXPECT_EQ(cast.character(Speaker::B)->TTSModeID(), tx(Text::SpeechModeFemale));
    cast.SetVoiceMode(QStringLiteral("Show"));
    EXPECT_EQ(cast.character(Speaker::B)->LanguageID(), 2052);
}

TEST_F(CharacterCastTest, SpeedAndPitchTags)
{
    const QStringList speeds = {"\\Spd=80\\ ", "\\Spd=100\\ ", "\\Spd=130\\ ", "\\Spd=160\\ ", "\\Spd=190\\ "};
    for (int i = 0; i < speeds.size(); ++i) {
        settings.AgentSuDu = i;
        cast.MakeSpeedTag();
        EXPECT_EQ(cast.speedTag(), speeds[i]);
    }
    const QStringList pitches = {"\\Pit=50\\ ", "", "\\Pit=150\\ "};
    for (int i = 0; i < pitches.size(); ++i) {
        settings.AgentYinDiao = i;
        cast.MakePitchTag();
        EXPECT_EQ(cast.pitchTag(), pitches[i]);
    }
}

TEST_F(CharacterCastTest, StopAllRequestsEndsBothCharactersWorkAtOnce)
{
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    load(Speaker::B, QStringLiteral("Leo.lxc"));
    int stopped = 0;
    QObject::connect(&cast, &CharacterCast::allRequestsStopped, [&] { ++stopped; });
    cast.character(Speaker::A)->Speak(QStringLiteral("あいうえお"));
    cast.PlayGreeting(Speaker::B);
    clock.advance(50);
    log.lines.clear();
    cast.StopAllRequests();
    EXPECT_EQ(log.lines, (QStringList{"A-Speak!@2050", "B-Play! Greet@2050"}));
    EXPECT_EQ(stopped, 1);
}

TEST_F(CharacterCastTest, UnloadingEmptiesTheCommandsAndReleasesTheCharacter)
{
    load(Speaker::A, QStringLiteral("Cami.lxc"));
    cast.character(Speaker::A)->Commands().Add(QStringLiteral("Hello"));
    cast.UnloadCharacter(Speaker::A);
    EXPECT_EQ(cast.character(Speaker::A), nullptr);
    EXPECT_EQ(cast.AgentA.Characters().Character(QStringLiteral("Cami")), nullptr);
    load(Speaker::A, QStringLiteral("Cami.lxc")); // the id is free again
}

} // namespace
