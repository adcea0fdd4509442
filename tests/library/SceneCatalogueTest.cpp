#include "library/SceneCatalogue.h"
#include "FakePackage.h"
#include "support/TextTable.h"

#include <gtest/gtest.h>

using namespace talvora;
using talvora::testing::FakePackage;

TEST(SentenceLine, ParsingCases)
{
    struct Case {
        const char* line;
        bool isPair;
        const char* japanese;
        const char* chinese;
    };
    const Case cases[] = {
        {"おはよう。   早上好。", true, "おはよう。", "早上好。"},
        {"はい。     是的。", true, "はい。", "  是的。"},
        {"   只有中文", true, "", "只有中文"},
        {"ことば  两个空格", false, "", ""},
        {"", false, "", ""},
        {"a   b   c", true, "a", "b   c"},
    };
    for (const Case& c : cases) {
        const auto pair = parseSentenceLine(QString::fromUtf8(c.line));
        ASSERT_EQ(pair.has_value(), c.isPair) << c.line;
        if (pair) {
            EXPECT_EQ(pair->japanese, QString::fromUtf8(c.japanese));
            EXPECT_EQ(pair->chinese, QString::fromUtf8(c.chinese));
        }
    }
}

namespace {

// Four big scenes with three small scenes each; scene (b, s) has b + 2 sentence pairs.
struct CatalogueFixture : ::testing::Test {
    FakePackage content;
    FakePackage* library = nullptr;
    std::unique_ptr<FakePackage> libraryFile;
    std::unique_ptr<SceneCatalogue> catalogue;
    int loads = 0;

    void SetUp() override
    {
        QStringList bigs;
        for (int b = 0; b < 4; ++b) {
            bigs << QStringLiteral("Big%1").arg(b);
            QStringList smalls;
            for (int s = 0; s < 3; ++s) {
                smalls << QStringLiteral("Small%1-%2").arg(b).arg(s);
                QStringList lines{QString()};
                for (int k = 0; k < b + 2; ++k)
                    lines << QStringLiteral("J%1-%2-%3   C%1-%2-%3").arg(b).arg(s).arg(k);
                content.put(SceneCatalogue::sentenceEntry(b, s), lines);
            }
            content.put(SceneCatalogue::smallListEntry(b), smalls);
        }
        content.put(tx(Text::BigSceneListEntry), bigs);
        makeCatalogue();
    }
    void makeCatalogue()
    {
        catalogue = std::make_unique<SceneCatalogue>(content, [this](bool create) -> std::unique_ptr<PackageEntries> {
            if (!libraryFile && create)
                return std::make_unique<FakePackage>();
            return std::move(libraryFile);
        });
        catalogue->onSceneLoaded = [this] { ++loads; };
        catalogue->loadCatalogue();
    }
    void withCustomScenes(const QStringList& titles, const QStringList& numbers, int withText)
    {
        libraryFile = std::make_unique<FakePackage>();
        library = libraryFile.get();
        library->put(tx(Text::CustomTitleListEntry), titles);
        library->put(tx(Text::CustomNumberListEntry), numbers);
        for (int i = 0; i < withText; ++i)
            library->put(numbers[i] + tx(Text::CustomSentenceFileSuffix), {QStringLiteral("カスタム%1   自定义%1").arg(i)});
        catalogue->OpenCustomLibrary();
    }
    std::pair<int, int> position() const { return {catalogue->bigScene, catalogue->smallScene}; }
};

} // namespace

TEST_F(CatalogueFixture, LoadsListsAndScenes)
{
    EXPECT_EQ(catalogue->MBigScene.Lines.size(), 4);
    EXPECT_EQ(catalogue->smallSceneTitles(2).value(1), QStringLiteral("Small2-1"));
    catalogue->selectSmallScene(2, 1);
    EXPECT_EQ(catalogue->pairCount(), 4);
    EXPECT_EQ(catalogue->ReadEnglish.Lines.first(), QStringLiteral("J2-1-0"));
    EXPECT_EQ(catalogue->ReadChinese.Lines.last(), QStringLiteral("C2-1-3"));
    EXPECT_EQ(catalogue->sceneCaption(), tx(Text::SceneCaptionFormat).arg("Big2", "Small2-1"));
    EXPECT_EQ(loads, 1);
}

TEST_F(CatalogueFixture, BlankSentenceFileGivesAnEmptyScene)
{
    content.put(SceneCatalogue::sentenceEntry(1, 1), {"", "", ""});
    catalogue->selectSmallScene(1, 1);
    EXPECT_EQ(catalogue->pairCount(), 0);
}

TEST_F(CatalogueFixture, StoredPositionBeyondTheCatalogueLoadsSceneZero)
{
    catalogue->bigScene = 9;
    catalogue->smallScene = 2;
    catalogue->restoreAtStartUp();
    EXPECT_EQ(position(), std::make_pair(0, 2)); // a missing small list resets the big scene only
    catalogue->bigScene = 1;
    catalogue->smallScene = 7;
    catalogue->LoadScene(true);
    EXPECT_EQ(position(), std::make_pair(1, 0));
    catalogue->bigScene = 4;
    catalogue->validatePosition();
    EXPECT_EQ(position(), std::make_pair(0, 0));
}

TEST_F(CatalogueFixture, SteppingBuiltInScenes)
{
    using Step = SceneCatalogue::Step;
    struct Case {
        int big, small;
        Step step;
        int wantBig, wantSmall;
    };
    const Case cases[] = {
        {3, 0, Step::Previous, 2, 0}, // back from the first small scene: first of the previous big scene
        {0, 0, Step::Previous, 0, 0},
        {1, 2, Step::Next, 2, 0},
        {3, 2, Step::Next, 3, 2}, // forward from the very last stays
        {2, 1, Step::First, 2, 0},
        {2, 0, Step::Last, 2, 2},
        {1, 1, Step::Next, 1, 2},
    };
    for (const Case& c : cases) {
        catalogue->selectSmallScene(c.big, c.small);
        catalogue->StepScene(c.step);
        EXPECT_EQ(position(), std::make_pair(c.wantBig, c.wantSmall)) << c.big << "," << c.small;
        EXPECT_FALSE(catalogue->customMode);
    }
}

TEST_F(CatalogueFixture, AdvancingWrapsAroundTheCatalogue)
{
    catalogue->selectSmallScene(1, 2);
    catalogue->AdvanceScene();
    EXPECT_EQ(position(), std::make_pair(2, 0));
    catalogue->selectSmallScene(3, 2);
    catalogue->AdvanceScene();
    EXPECT_EQ(position(), std::make_pair(0, 0));
    EXPECT_EQ(catalogue->pairCount(), 2);
}

TEST_F(CatalogueFixture, CustomScenesSelectStepAndFallBack)
{
    withCustomScenes({"甲", "乙", "丙"}, {"11", "25", "30"}, 2); // the third has no sentence file
    ASSERT_TRUE(catalogue->libraryOpen);
    ASSERT_TRUE(catalogue->listsPresent);

    catalogue->selectCustomScene(1);
    EXPECT_TRUE(catalogue->customMode);
    EXPECT_EQ(catalogue->customIndex, 1);
    EXPECT_EQ(catalogue->ReadEnglish.Lines, QStringList{"カスタム1"});
    EXPECT_EQ(catalogue->sceneCaption(), tx(Text::SceneCaptionFormat).arg(tx(Text::CustomSceneMenuCaption), "乙"));

    // The next one cannot be read: back to the first built-in scene.
    catalogue->StepScene(SceneCatalogue::Step::Next);
    EXPECT_FALSE(catalogue->customMode);
    EXPECT_EQ(position(), std::make_pair(0, 0));

    // Back before the first custom scene: the first small scene of the last big scene.
    catalogue->selectCustomScene(0);
    catalogue->bigScene = 1;
    catalogue->smallScene = 2;
    catalogue->StepScene(SceneCatalogue::Step::Previous);
    EXPECT_FALSE(catalogue->customMode);
    EXPECT_EQ(position(), std::make_pair(3, 0));

    // Advancing past the last readable custom scene falls back to the first built-in scene.
    catalogue->selectCustomScene(1);
    catalogue->AdvanceScene();
    EXPECT_FALSE(catalogue->customMode);
    EXPECT_EQ(position(), std::make_pair(0, 0));

    catalogue->selectCustomScene(2);
    EXPECT_FALSE(catalogue->customMode);
}

// The manager closes after a change while a scene is being read: a built-in scene stays, a
// custom scene is followed by its number, and only a custom scene gone or emptied falls back.
TEST_F(CatalogueFixture, LibraryChangeKeepsTheSceneBeingRead)
{
    struct Case {
        const char* what;
        int readingCustom; // -1: built-in scene (2, 1) is being read
        QStringList titlesAfter;
        QStringList numbersAfter;
        int withTextAfter;
        bool customAfter;
        int customIndexAfter;
        std::pair<int, int> builtInAfter;
    };
    const Case cases[] = {
        {"built-in, a dialogue added", -1, {"甲", "乙", "丙"}, {"1", "2", "3"}, 3, false, 0, {2, 1}},
        {"built-in, every dialogue removed", -1, {}, {}, 0, false, 0, {2, 1}},
        {"custom, another one added", 1, {"甲", "乙", "丙"}, {"1", "2", "3"}, 3, true, 1, {0, 0}},
        {"custom, the one before removed", 1, {"乙"}, {"2"}, 1, true, 0, {0, 0}},
        {"custom, renamed", 0, {"甲甲", "乙"}, {"1", "2"}, 2, true, 0, {0, 0}},
        {"custom, itself removed", 0, {"乙"}, {"2"}, 1, false, 0, {0, 0}},
        {"custom, its sentences removed", 1, {"甲", "乙"}, {"1", "2"}, 1, false, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeCatalogue();
        withCustomScenes({"甲", "乙"}, {"1", "2"}, 2);
        if (c.readingCustom < 0)
            catalogue->selectSmallScene(2, 1);
        else
            catalogue->selectCustomScene(c.readingCustom);

        libraryFile = std::make_unique<FakePackage>();
        libraryFile->put(tx(Text::CustomTitleListEntry), c.titlesAfter);
        libraryFile->put(tx(Text::CustomNumberListEntry), c.numbersAfter);
        for (int i = 0; i < c.withTextAfter; ++i)
            libraryFile->put(c.numbersAfter[i] + tx(Text::CustomSentenceFileSuffix),
                             {QStringLiteral("カスタム%1   自定义%1").arg(c.numbersAfter[i])});
        loads = 0;
        catalogue->customLibraryChanged();

        EXPECT_EQ(catalogue->customMode, c.customAfter);
        if (c.customAfter) {
            EXPECT_EQ(catalogue->customIndex, c.customIndexAfter);
            EXPECT_EQ(catalogue->customTitle, c.titlesAfter.at(c.customIndexAfter));
            EXPECT_EQ(catalogue->ReadEnglish.Lines,
                      QStringList{QStringLiteral("カスタム%1").arg(c.numbersAfter.at(c.customIndexAfter))});
        } else {
            EXPECT_EQ(position(), c.builtInAfter);
            EXPECT_EQ(catalogue->ReadEnglish.Lines.value(0),
                      QStringLiteral("J%1-%2-0").arg(c.builtInAfter.first).arg(c.builtInAfter.second));
        }
        // A built-in scene being read is not loaded again (its reading goes on).
        EXPECT_EQ(loads, c.readingCustom < 0 ? 0 : 1);
        EXPECT_EQ(catalogue->CSceneList.Lines, c.titlesAfter);
    }
}

TEST_F(CatalogueFixture, StartUpRestore)
{
    // No library file: custom mode is dropped.
    catalogue->customMode = true;
    catalogue->customIndex = 1;
    catalogue->OpenCustomLibrary();
    EXPECT_FALSE(catalogue->libraryOpen);
    catalogue->restoreAtStartUp();
    EXPECT_FALSE(catalogue->customMode);
    EXPECT_EQ(catalogue->customIndex, 0);

    // With the library, a saved index past the list becomes 0 and that scene is restored.
    makeCatalogue();
    withCustomScenes({"甲", "乙"}, {"1", "2"}, 2);
    catalogue->customMode = true;
    catalogue->customIndex = 5;
    catalogue->restoreAtStartUp();
    EXPECT_TRUE(catalogue->customMode);
    EXPECT_EQ(catalogue->customIndex, 0);
    EXPECT_EQ(catalogue->customTitle, QStringLiteral("甲"));
}

TEST_F(CatalogueFixture, EnsureStartsAnEmptyLibraryWhenThereIsNoFile)
{
    catalogue->OpenCustomLibrary();
    EXPECT_FALSE(catalogue->libraryOpen);
    catalogue->EnsureCustomLibrary();
    EXPECT_TRUE(catalogue->libraryOpen);
    EXPECT_FALSE(catalogue->listsPresent);
    EXPECT_TRUE(catalogue->CSceneList.Lines.isEmpty());
}
