/*
 * These tests cover the background-music player over three generated half-second tone MP3s in a
 * temporary folder, with time driven by a virtual clock installed as the Clock instance. The
 * fixture builds the player from Settings and a set of hooks (default names, folder, error sink,
 * bounded random source). It records the name of each started track and each error message. A
 * parameterised table checks the play order under each mode and menu command. Separate tests cover
 * random play, mutually exclusive modes, an unreadable file, start-up from saved playlist files
 * and the hand-off after the options dialog. SetUp installs the clock before any file or player
 * exists, and TearDown destroys the player before uninstalling the clock.
 */
#include "reader/BackgroundMusic.h"
#include "SoundFiles.h"
#include "audio/Mixer.h"
#include "support/Clock.h"
#include "support/TLxJS.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace talvora;

namespace {

// Track length in seconds for the tone generator, with the same length in milliseconds for clock
// arithmetic; the two must agree.
constexpr double kTrackSeconds = 0.5;
constexpr qint64 kTrackMs = 500;

// The music over real MP3 files in a temporary folder, on the virtual clock.
class BackgroundMusicTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The clock is installed before the player is built, so the player's timers run on virtual
        // time.
        Clock::setInstance(&clock);
        // Resets the shared mixer so that state from an earlier test does not carry over.
        audio::mixer() = audio::Mixer();
        for (const QString& name : {QStringLiteral("t0.mp3"), QStringLiteral("t1.mp3"), QStringLiteral("t2.mp3")})
            ASSERT_TRUE(audio::test::writeToneMp3(folder() + name, kTrackSeconds, 440));
        settings = Settings::defaults();
        // FirstRun is cleared here; the start-up test sets it per case.
        settings.FirstRun = false;
        music = std::make_unique<BackgroundMusic>(settings, hooks());
        // Each started index is turned into its name at the moment it starts, so `played` stays
        // right even after the playlist is later replaced.
        QObject::connect(music.get(), &BackgroundMusic::started, [this](int i) { played.append(music->names().at(i)); });
        music->setPlaylist(defaultNames, pathsOf(defaultNames));
    }
    void TearDown() override
    {
        music.reset();
        // Advancing before uninstalling lets timers already queued on the virtual clock fire while
        // it is still the instance.
        clock.advance(50); // the engine goes to sleep on this clock
        Clock::setInstance(nullptr);
    }

    QString folder() const { return dir.path() + u'/'; }
    QStringList pathsOf(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& n : names)
            paths.append(folder() + n);
        return paths;
    }
    BackgroundMusic::Hooks hooks()
    {
        // The hooks are, in order: a supplier of the default names, the music folder, an error
        // sink, and a random source returning a value in [0, bound) from the seeded generator.
        return {[this] { return defaultNames; }, folder(), [this](const QString& m) { errors.append(m); },
                [this](int bound) { return static_cast<int>(random.bounded(bound)); }};
    }
    // Plays on until `count` tracks have started, or twice their time has passed.
    void playUntil(int count)
    {
        // The time limit is 2 × (count + 1) × 500 ms, so playUntil(5) allows 6000 ms of virtual
        // time before giving up.
        clock.advanceUntil([&] { return played.size() >= count; }, 2 * (count + 1) * kTrackMs);
    }

    VirtualClock clock;
    QTemporaryDir dir;
    QStringList defaultNames = {QStringLiteral("t0.mp3"), QStringLiteral("t1.mp3"), QStringLiteral("t2.mp3")};
    Settings settings;
    // A fixed seed makes the random-order cases repeat identically on every run.
    QRandomGenerator random{20261213};
    std::unique_ptr<BackgroundMusic> music;
    QStringList played;
    QStringList errors;
};

// Each case holds the name used as the test's suffix, the actions to run, the expected sequence of
// started names, and whether music should still be playing at the end.
struct Case {
    const char* name;
    std::function<void(BackgroundMusicTest&)> run;
    QStringList played;
    bool playingAfter;
};

class PlayOrder : public BackgroundMusicTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PlayOrder, FollowsThePlayModes)
{
    const Case& c = GetParam();
    c.run(*this);
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(music->isPlaying(), c.playingAfter);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

const QString t0 = QStringLiteral("t0.mp3");
const QString t1 = QStringLiteral("t1.mp3");
const QString t2 = QStringLiteral("t2.mp3");

INSTANTIATE_TEST_SUITE_P(
    Modes, PlayOrder,
    ::testing::Values(
        Case{"RepeatGoesRoundTheList",
             [](BackgroundMusicTest& t) {
                 t.music->PlayCurrent();
                 // Repeat is on by default, so after t2 the list wraps to t0, giving t0 t1 t2 t0
                 // t1 for five starts.
                 t.playUntil(5);
             },
             {t0, t1, t2, t0, t1}, true},
        Case{"WithoutRepeatTheTrackEndsTheMusic",
             [](BackgroundMusicTest& t) {
                 t.settings.RepeatPlay = false;
                 t.settings.MusicIndex = 1;
                 t.music->PlayCurrent();
                 // 4 × 500 = 2000 ms is well past the end of the one track, yet only t1 ever
                 // starts.
                 t.clock.advance(4 * kTrackMs);
             },
             {t1}, false},
        Case{"RandomAloneStopsAfterTheTrack",
             [](BackgroundMusicTest& t) {
                 t.settings.RepeatPlay = false;
                 t.settings.RandomPlay = true;
                 // Random order without repeat behaves like plain play: one track, then silence.
                 t.music->PlayCurrent();
                 t.clock.advance(4 * kTrackMs);
             },
             {t0}, false},
        Case{"SingleRepeatsTheTrack",
             [](BackgroundMusicTest& t) {
                 t.settings.SinglePlay = true;
                 t.settings.MusicIndex = 2;
                 t.music->PlayCurrent();
                 t.playUntil(4);
             },
             {t2, t2, t2, t2}, true},
        Case{"RandomWithOneTrackPlaysItAgain",
             [](BackgroundMusicTest& t) {
                 t.settings.RandomPlay = true;
                 // With a single entry, random order cannot pick a different track, so t1 plays
                 // again each time.
                 t.music->setPlaylist({t1}, t.pathsOf({t1}));
                 t.music->PlayCurrent();
                 t.playUntil(3);
             },
             {t1, t1, t1}, true},
        Case{"PreviousOnTheFirstPlaysTheFirst",
             [](BackgroundMusicTest& t) {
                 t.music->PlayCurrent();
                 // Menu tag 1 steps back; on the first entry it restarts t0 rather than wrapping
                 // to the last.
                 t.music->BackPlayMenuClick(1);
             },
             {t0, t0}, true},
        Case{"NextOnTheLastPlaysTheFirst",
             [](BackgroundMusicTest& t) {
                 t.settings.MusicIndex = 2;
                 t.music->PlayCurrent();
                 // Tag 4 steps forward; from the last entry it wraps to t0.
                 t.music->BackPlayMenuClick(4);
             },
             {t2, t0}, true},
        Case{"DeletedCurrentFileGivesWayToTheNext",
             [](BackgroundMusicTest& t) {
                 t.settings.MusicIndex = 1;
                 t.music->PlayCurrent();
                 // The current file is deleted while it plays. When it ends, t1 is dropped from
                 // both names and paths, and play continues with t2 and then t0.
                 QFile::remove(t.folder() + t1);
                 t.playUntil(3);
                 EXPECT_EQ(t.music->names(), (QStringList{t0, t2}));
                 EXPECT_EQ(t.music->paths(), t.pathsOf({t0, t2}));
             },
             {t1, t2, t0}, true},
        Case{"IndexBeyondTheListPlaysTheFirst",
             [](BackgroundMusicTest& t) {
                 t.settings.MusicIndex = 7;
                 t.music->PlayCurrent();
                 // An index of 7 on a three-entry list is reset to 0 before t0 plays.
                 EXPECT_EQ(t.settings.MusicIndex, 0);
             },
             {t0}, true},
        Case{"TickingAutoPlayStartsTheMusic",
             [](BackgroundMusicTest& t) {
                 t.music->SinglePlayMenuClick(2, true); // auto-play off: nothing starts
                 // Tag 1 ticks auto-play, which starts the current track t0.
                 t.music->SinglePlayMenuClick(1, true);
                 t.music->SinglePlayMenuClick(2, true); // playing already: no restart
             },
             {t0}, true},
        Case{"PauseStopsAndPlayStartsTheTrackAgain",
             [](BackgroundMusicTest& t) {
                 t.settings.MusicIndex = 1;
                 t.music->PlayCurrent();
                 t.clock.advance(kTrackMs / 2);
                 // Tag 3 pauses halfway through t1. Tag 2 then starts t1 again from position 0,
                 // which counts as a second start.
                 t.music->BackPlayMenuClick(3);
                 EXPECT_FALSE(t.music->isPlaying());
                 t.clock.advance(4 * kTrackMs);
                 t.music->BackPlayMenuClick(2);
                 EXPECT_EQ(t.music->player().position(), 0);
             },
             {t1, t1}, true},
        Case{"ChoosingThePlayingEntryChangesNothing",
             [](BackgroundMusicTest& t) {
                 t.music->PlayCurrent();
                 // Choosing the entry that is already playing does not restart it. Choosing index
                 // 2 switches to t2.
                 t.music->PlayListItemClick(0);
                 t.music->PlayListItemClick(2);
             },
             {t0, t2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Forty starts take up to 2 × 41 × 500 = 41000 ms. No two neighbours may be equal, and all three
// tracks must appear.
TEST_F(BackgroundMusicTest, RandomNeverRepeatsATrackAndReachesEveryOne)
{
    settings.RandomPlay = true;
    music->PlayCurrent();
    playUntil(40);
    ASSERT_EQ(played.size(), 40);
    for (qsizetype i = 1; i < played.size(); ++i)
        EXPECT_NE(played.at(i), played.at(i - 1)) << i;
    EXPECT_EQ((std::set<QString>(played.begin(), played.end())), (std::set<QString>{t0, t1, t2}));
}

// Ticking random clears single, and ticking single clears random. Tag 1 turns auto-play on, which
// also starts the music.
TEST_F(BackgroundMusicTest, ModesExcludeEachOther)
{
    settings.SinglePlay = true;
    music->SinglePlayMenuClick(3, true);
    EXPECT_TRUE(settings.RandomPlay);
    EXPECT_FALSE(settings.SinglePlay);
    music->SinglePlayMenuClick(4, true);
    EXPECT_TRUE(settings.SinglePlay);
    EXPECT_FALSE(settings.RandomPlay);
    music->SinglePlayMenuClick(1, true);
    EXPECT_TRUE(settings.AutoPlayMusic);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(BackgroundMusicTest, UnreadableFileGivesOneMessageAndNothingPlays)
{
    QFile bad(folder() + QStringLiteral("bad.mp3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not decodable audio. With repeat on, three seconds pass, yet only one
    // error is reported and no start is recorded.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    music->setPlaylist({QStringLiteral("bad.mp3")}, {bad.fileName()});
    settings.RepeatPlay = true;
    music->PlayCurrent();
    clock.advance(3000);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).contains(QStringLiteral("bad.mp3"))) << errors.value(0).toStdString();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(played.isEmpty());
}

// On a first run the saved files are ignored and the default names are used, keeping index 1. On
// later runs the saved lists are used and the index is kept. Without files the default list is
// used and index 2 is reset to 0. AutoPlayMusic is on, so startUp plays the entry at the resulting
// index, and FirstRun always ends false.
TEST_F(BackgroundMusicTest, StartUpTakesThePlaylistFilesOrTheDefault)
{
    struct StartCase {
        const char* name;
        bool firstRun;
        bool files;
        int index;
        QStringList names;
        int indexAfter;
    };
    const QStringList saved = {t2, t1};
    const StartCase cases[] = {
        {"first run", true, true, 1, defaultNames, 1},
        {"saved files", false, true, 1, saved, 1},
        {"no files", false, false, 2, defaultNames, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString namesFile = folder() + QStringLiteral("names.lst");
        const QString pathsFile = folder() + QStringLiteral("paths.lst");
        // Both files are removed first, so the "no files" case really finds none.
        QFile::remove(namesFile);
        QFile::remove(pathsFile);
        if (c.files) {
            ASSERT_TRUE(TLxJS{saved}.saveToFile(namesFile));
            ASSERT_TRUE(TLxJS{pathsOf(saved)}.saveToFile(pathsFile));
        }
        settings.FirstRun = c.firstRun;
        settings.MusicIndex = c.index;
        settings.AutoPlayMusic = true;
        played.clear();
        BackgroundMusic fresh(settings, hooks());
        QStringList built;
        // playlistChanged is caught to check that the list handed out on that signal matches the
        // final names.
        QObject::connect(&fresh, &BackgroundMusic::playlistChanged, [&] { built = fresh.names(); });
        QObject::connect(&fresh, &BackgroundMusic::started, [&](int i) { played.append(fresh.names().at(i)); });
        fresh.startUp(namesFile, pathsFile);
        EXPECT_EQ(fresh.names(), c.names);
        EXPECT_EQ(fresh.paths(), pathsOf(c.names));
        EXPECT_EQ(built, c.names);
        EXPECT_FALSE(settings.FirstRun);
        EXPECT_EQ(played, QStringList{c.names.at(c.indexAfter)});
    }
    // An empty playlist file is no playlist: the default one, from its first entry.
    ASSERT_TRUE(TLxJS{}.saveToFile(folder() + QStringLiteral("names.lst")));
    // Index 2 is valid for the default list, yet it ends at 0 because the start is from the first
    // entry.
    settings.MusicIndex = 2;
    BackgroundMusic fresh(settings, hooks());
    fresh.startUp(folder() + QStringLiteral("names.lst"), folder() + QStringLiteral("paths.lst"));
    EXPECT_EQ(fresh.names(), defaultNames);
    EXPECT_EQ(settings.MusicIndex, 0);
}

// Four outcomes are checked. An unchanged list keeps index 1 with no restart. A moved t1 keeps
// playing at its new index 0. Removing the playing t1 starts t0 at index 0. Emptying the list also
// starts t0 at index 0. `marked` fires only when the list changed.
TEST_F(BackgroundMusicTest, AfterTheOptionsDialog)
{
    struct OptionsCase {
        const char* name;
        QStringList names; // the dialog's playlist
        QStringList playedAfter;
        int indexAfter;
    };
    const OptionsCase cases[] = {
        {"unchanged", defaultNames, {}, 1},
        {"moved, same track", {t1, t0, t2}, {}, 0},
        {"playing track removed", {t0, t2}, {t0}, 0},
        {"emptied", {}, {t0}, 0},
    };
    int markedAt = -1;
    // The marked index is recorded, and -1 means the signal was not emitted.
    QObject::connect(music.get(), &BackgroundMusic::marked, [&](int i) { markedAt = i; });
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        markedAt = -1;
        music->setPlaylist(defaultNames, pathsOf(defaultNames));
        settings.MusicIndex = 1;
        music->PlayCurrent();
        played.clear();
        QStringList rebuilt;
        // The connection is removed at the end of each case because the lambda captures this
        // iteration's local `rebuilt`.
        const auto connection = QObject::connect(music.get(), &BackgroundMusic::playlistChanged, [&] { rebuilt = music->names(); });
        // The current name is read before setPlaylist replaces the list, since afterOptions needs
        // the old track.
        const QString remembered = music->currentName();
        EXPECT_EQ(remembered, t1);
        const bool changed = music->setPlaylist(c.names, pathsOf(c.names));
        // setPlaylist reports a change exactly when the new names differ from the old ones.
        EXPECT_EQ(changed, c.names != defaultNames);
        music->afterOptions(remembered, changed);
        QObject::disconnect(connection);
        EXPECT_EQ(played, c.playedAfter);
        EXPECT_EQ(settings.MusicIndex, c.indexAfter);
        EXPECT_EQ(rebuilt, changed ? music->names() : QStringList());
        EXPECT_EQ(markedAt, changed ? c.indexAfter : -1);
    }
}

} // namespace
