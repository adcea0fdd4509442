// The characters the build puts into the program folder: readable, with every animation the
// tables name for their ids, a smooth greeting, and frames that draw something.
#include "agent/CharacterWindow.h"
#include "reader/cast/AnimationTables.h"
#include "support/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

constexpr int kMinGreetingFrames = 8;

// Run by hand, the test finds the build folder from its own place.
QString buildDir()
{
    return qEnvironmentVariable("TALVORA_BUILD_DIR",
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
}

QString sourceDir()
{
    return qEnvironmentVariable("TALVORA_SOURCE_DIR", QStringLiteral(TALVORA_SOURCE_DIR));
}

// The ids of the characters drawn in content/characters.
QStringList drawnIds()
{
    QStringList ids;
    QDir folder(sourceDir() + QStringLiteral("/content/characters"));
    for (const QString& id : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (folder.exists(id + QStringLiteral("/look.py")))
            ids.append(id);
    return ids;
}

int rowOf(const QString& id)
{
    const QStringList known = cast::knownCharacterIds();
    const auto it = std::find_if(known.begin(), known.end(),
                                 [&](const QString& k) { return k.compare(id, Qt::CaseInsensitive) == 0; });
    return static_cast<int>(it - known.begin());
}

bool drawsSomething(const QByteArray& image, QSize size)
{
    const QImage frame = agent::renderFrameImage(image, size);
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
            if (qAlpha(frame.pixel(x, y)) > 200)
                return true;
    return false;
}

TEST(ShippedCharacters, AtLeastFourIncludingBothDefaults)
{
    const QStringList ids = drawnIds();
    EXPECT_GE(ids.size(), 4);
    for (Text file : {Text::DefaultCharacterAFile, Text::DefaultCharacterBFile})
        EXPECT_TRUE(ids.contains(tx(file).section(u'.', 0, 0))) << tx(file).toStdString();
}

TEST(ShippedCharacters, HaveEveryAnimationTheirRowNamesAndASmoothGreeting)
{
    const QString dist = buildDir() + QStringLiteral("/dist/");
    if (QDir(dist).entryList({tx(Text::CharacterFileMask)}).isEmpty())
        GTEST_SKIP() << "the build has not put character files into " << dist.toStdString();
    for (const QString& id : drawnIds()) {
        SCOPED_TRACE(id.toStdString());
        QString error;
        const auto file = agent::CharacterFile::readFile(dist + id + tx(Text::CharacterFileExtension), &error);
        ASSERT_TRUE(file) << error.toStdString();
        const int row = rowOf(id);
        QStringList needed = {tx(Text::RestPoseAnimation), tx(Text::BlinkAnimation)};
        for (Text table : {Text::GreetingAnimations, Text::GestureLeftAnimations, Text::GestureRightAnimations,
                           Text::AnswerGreatAnimations, Text::AnswerOtherAnimations, Text::PeekAnimations,
                           Text::QuestionAnimations})
            needed += cast::animationsAt(table, row);
        for (const QString& name : needed)
            EXPECT_TRUE(file->animation(name)) << name.toStdString();
        const agent::Animation* greeting = file->animation(cast::animationsAt(Text::GreetingAnimations, row).first());
        ASSERT_TRUE(greeting);
        EXPECT_GE(greeting->frames.size(), kMinGreetingFrames);
        EXPECT_GE(file->mouth.size(), 3) << "a closed mouth and open shapes";
        for (auto it = file->images.begin(); it != file->images.end(); ++it)
            EXPECT_TRUE(drawsSomething(it.value(), file->frameSize)) << it.key().toStdString();
    }
}

TEST(ShippedCharacters, DefaultVoicesSuitTheirRoles)
{
    const QString dist = buildDir() + QStringLiteral("/dist/");
    const auto a = agent::CharacterFile::readFile(dist + tx(Text::DefaultCharacterAFile), nullptr);
    const auto b = agent::CharacterFile::readFile(dist + tx(Text::DefaultCharacterBFile), nullptr);
    if (!a || !b)
        GTEST_SKIP() << "the build has not put the default characters into " << dist.toStdString();
    EXPECT_EQ(a->voice, agent::Voice::Female);
    EXPECT_EQ(b->voice, agent::Voice::Male);
}

} // namespace
