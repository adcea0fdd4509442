#include "tools/fulltext/FullTextReader.h"
#include "reader/EngineFixture.h"

using namespace talvora;
using talvora::testing::EngineFixture;

namespace {

constexpr Speaker A = Speaker::A;
constexpr Speaker B = Speaker::B;

struct FullText : EngineFixture {
    std::unique_ptr<FullTextReader> reader;
    QList<SentencePair> scene;

    void SetUp() override
    {
        EngineFixture::SetUp();
        reader = std::make_unique<FullTextReader>(*engine, *cast, settings);
        engine->setEventSink(&reader->events());
        reader->setShown(true);
        for (int i = 0; i < 3; ++i)
            scene.append({QStringLiteral("s%1").arg(i), QStringLiteral("c%1").arg(i)});
    }
    void TearDown() override
    {
        engine->setEventSink(nullptr);
        reader.reset();
        EngineFixture::TearDown();
    }
    static std::pair<Speaker, QString> read(Speaker s, int sentence)
    {
        return {s, ReadingEngine::mapForm(QStringLiteral("s%1").arg(sentence))};
    }
};

TEST_F(FullText, SpeakersAlternateWithEveryReadingAndTheSceneStartsAgain)
{
    struct Case {
        int repeats;
        std::vector<std::pair<Speaker, QString>> expected;
    };
    const Case cases[] = {
        {1, {read(A, 0), read(B, 1), read(A, 2), read(B, 0), read(A, 1)}},
        {2, {read(A, 0), read(B, 0), read(A, 1), read(B, 1), read(A, 2), read(B, 2), read(A, 0)}},
    };
    for (const Case& c : cases) {
        cast->spoken.clear();
        reader->repeats = c.repeats;
        reader->startScene(scene);
        readUntil(c.expected.size());
        EXPECT_EQ(cast->speakers(), c.expected) << c.repeats;
    }
}

TEST_F(FullText, TheIntervalRunsFromTheEndOfEachReading)
{
    reader->startScene(scene);
    readUntil(3);
    EXPECT_EQ(cast->spoken[1].at - cast->spoken[0].at, 1500 + 2000);
    reader->setIntervalSeconds(5);
    readUntil(4);
    EXPECT_EQ(cast->spoken[3].at - cast->spoken[2].at, 1500 + 5000);
}

TEST_F(FullText, WithoutLoopingOneReadingOnly)
{
    reader->looping = false;
    reader->startScene(scene);
    clock.advance(60000);
    EXPECT_EQ(cast->speakers(), (std::vector{read(A, 0)}));
    EXPECT_FALSE(engine->isSpeaking());
}

TEST_F(FullText, AClickReadsFromTheClickedSentenceAndKeepsTheTurn)
{
    std::vector<int> shown;
    QObject::connect(reader.get(), &FullTextReader::reading, [&](int i) { shown.push_back(i); });
    reader->startScene(scene);
    clock.advance(500); // A is reading sentence 0
    reader->clickSentence(2);
    EXPECT_EQ(reader->shownIndex(), 2);
    readUntil(3);
    EXPECT_EQ(cast->speakers(), (std::vector{read(A, 0), read(B, 2), read(A, 0)}));
    EXPECT_EQ(shown, (std::vector{0, 2, 0}));

    // With automatic reading off a click only moves the position.
    reader->autoRead = false;
    reader->looping = false;
    clock.advance(60000);
    cast->spoken.clear();
    reader->clickSentence(1);
    clock.advance(60000);
    EXPECT_TRUE(cast->spoken.empty());
    EXPECT_EQ(reader->readingPosition(), 1);
}

TEST_F(FullText, NothingIsReadBeforeTheWindowIsShownOrFromAMissingScene)
{
    reader->setShown(false);
    reader->startScene(scene);
    reader->setShown(true);
    reader->startScene(QList<SentencePair>{}); // a scene without pairs
    clock.advance(60000);
    EXPECT_TRUE(cast->spoken.empty());

    reader->startScene(scene);
    reader->startScene(std::nullopt); // its entry is missing: the previous sentences stay
    EXPECT_EQ(reader->pairs().size(), 3);
    readUntil(1);
    EXPECT_EQ(cast->speakers().front(), read(A, 0));
}

} // namespace
