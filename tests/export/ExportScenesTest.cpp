/*
 * Checks how scenes are assembled for export: the title joins the list title and the scene title
 * with '-', and each sentence keeps only the text before the run of spaces. A custom scene whose
 * number has no sentence file falls back to the sentences of built-in scene 0, 0.
 */
#include "FakePackage.h"

#include "export/ExportScenes.h"
#include "library/SceneCatalogue.h"
#include "support/TextTable.h"

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

using talvora::testing::FakePackage;

TEST(ExportScenesTest, CustomSceneWithoutSentencesReadsTheFirstBuiltInScene)
{
    FakePackage content;
    content.put(tx(Text::BigSceneListEntry), {QStringLiteral("大")});
    content.put(SceneCatalogue::smallListEntry(0), {QStringLiteral("小")});
    // The empty entry between the two sentences is dropped, as the two-sentence result for the
    // fallback shows.
    content.put(SceneCatalogue::sentenceEntry(0, 0), {QStringLiteral("はい。   是"), QString(), QStringLiteral("いいえ。   不")});
    auto library = std::make_unique<FakePackage>();
    library->put(tx(Text::CustomTitleListEntry), {QStringLiteral("我的对话"), QStringLiteral("空的")});
    library->put(tx(Text::CustomNumberListEntry), {QStringLiteral("7"), QStringLiteral("8")});
    library->put(QStringLiteral("7") + tx(Text::CustomSentenceFileSuffix), {QStringLiteral("カスタム。   自定义")});
    // The factory moves the library out on its first call, so the catalogue gets the one prepared
    // package.
    SceneCatalogue catalogue(content, [&library](bool) { return std::move(library); });
    catalogue.loadCatalogue();
    catalogue.OpenCustomLibrary();

    const ExportScene own = customScene(catalogue, 0, QStringLiteral("自定义情景对话"));
    EXPECT_EQ(own.titleText(), QStringLiteral("自定义情景对话-我的对话"));
    EXPECT_EQ(own.sentences, QStringList({QStringLiteral("カスタム。")}));
    // Entry 1 has number "8", and no "8" sentence file was put, so this is the fallback case.
    const ExportScene missing = customScene(catalogue, 1, QStringLiteral("自定义情景对话"));
    EXPECT_EQ(missing.titleText(), QStringLiteral("自定义情景对话-空的"));
    EXPECT_EQ(missing.sentences, QStringList({QStringLiteral("はい。"), QStringLiteral("いいえ。")}));
    EXPECT_EQ(builtInScene(catalogue, 0, 0).titleText(), QStringLiteral("大-小"));
}

} // namespace

} // namespace talvora::mp3::test
