#pragma once
// A program folder of small character files and the cast over it, on the virtual clock. The
// folder is written once per test suite: every file every test needs.
#include "../../agent/AgentFixture.h"

#include "reader/cast/CharacterCast.h"

#include <QTemporaryDir>

namespace talvora::testing {

class CastFixture : public ::testing::Test {
protected:
    static constexpr QSize kScreen{1280, 800};

    CastFixture()
    {
        cast.screenSize = [] { return kScreen; };
        cast.mainWindowGeometry = [this] { return mainWindow; };
        log.watch(cast.AgentA, QStringLiteral("A"), clock);
        log.watch(cast.AgentB, QStringLiteral("B"), clock);
    }

    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QString dir = folder->path() + u'/';
        for (const char* name : {"Birdie.lxc", "Bonzi.lxc", "Cami.lxc", "Gourdy.lxc", "Leo.lxc", "LEO.v2.lxc",
                                 "Max.blue.lxc", "Max.lxc", "Nova.lxc", "Pikachu.lxc", "Waxylite.lxc"})
            ASSERT_TRUE(writeCharacterFile(dir + QString::fromLatin1(name), characterNamed(name, everyTableAnimation())));
        // Joe has none of the table's own animations.
        ASSERT_TRUE(writeCharacterFile(dir + QStringLiteral("Joe.lxc"), characterNamed("Joe.lxc", {})));
    }
    static void TearDownTestSuite() { delete std::exchange(folder, nullptr); }

    // A test character for a file: its id is the name up to the first dot.
    static agent::CharacterFile characterNamed(const char* fileName, const QStringList& animations)
    {
        return makeTestCharacter(QString::fromLatin1(fileName).section(u'.', 0, 0), animations);
    }

    // Every animation any table names, beyond those every test character has.
    static QStringList everyTableAnimation()
    {
        QStringList names = makeTestCharacter({}).animationNames();
        const qsizetype base = names.size();
        for (Text table : {Text::GreetingAnimations, Text::GestureLeftAnimations, Text::GestureRightAnimations,
                           Text::AnswerGreatAnimations, Text::AnswerOtherAnimations, Text::PeekAnimations,
                           Text::QuestionAnimations})
            for (const QString& name : tx(table).split(QRegularExpression(QStringLiteral("[|+]"))))
                if (!name.isEmpty() && !names.contains(name))
                    names.append(name);
        return names.mid(base);
    }

    void load(Speaker which, const QString& fileName, bool animated = false)
    {
        (which == Speaker::A ? settings.AgentAName : settings.AgentBName) = fileName;
        QString error;
        ASSERT_TRUE(cast.LoadCharacter(which, animated, &error)) << error.toStdString();
        clock.advance(1000);
        log.lines.clear();
    }

    // The animations started since the log was last cleared, with their role: "A Wave".
    QStringList played()
    {
        clock.advance(10000);
        QStringList out;
        for (const QString& line : std::as_const(log.lines))
            if (line.contains(u"+Play "))
                out.append(line.left(1) + u' ' + line.section(u' ', 1).section(u'@', 0, 0));
        log.lines.clear();
        return out;
    }

    static inline QTemporaryDir* folder = nullptr;

    VirtualClockInstalled virtualClock;
    VirtualClock& clock = virtualClock.clock;
    QString programDir = folder->path() + u'/';
    Settings settings = Settings::defaults();
    FakeSpeechEngine speech;
    CharacterCast cast{programDir, settings, speech};
    RequestLog log;
    QRect mainWindow{300, 600, 503, 93};
};

} // namespace talvora::testing
