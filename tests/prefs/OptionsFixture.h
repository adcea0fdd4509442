#pragma once
// The options dialog over a small catalogue and a program folder holding three character
// files ("Ghost" is listed but its file is gone); the hooks record what the dialog does to
// the running program, one line each.
#include "prefs/OptionsLogic.h"
#include "FakePackage.h"
#include "library/SceneCatalogue.h"
#include "support/TextTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvora::testing {

struct OptionsFixture : ::testing::Test {
    QTemporaryDir dir;
    QString programDir = dir.path() + u'/';
    FakePackage content;
    std::unique_ptr<FakePackage> libraryFile;
    std::unique_ptr<SceneCatalogue> catalogue;
    Settings settings = Settings::defaults();
    QStringList musicNames{"a.mp3", "b.mid", "c.mp3"};
    QStringList musicPaths{"/m/a.mp3", "/m/b.mid", "/m/c.mp3"};
    QStringList calls;
    std::unique_ptr<OptionsLogic> logic;

    void SetUp() override
    {
        for (const char* name : {"Cami", "Leo", "Max"})
            QFile(programDir + name + tx(Text::CharacterFileExtension)).open(QIODevice::WriteOnly);
        settings.AgentAName = "Cami" + tx(Text::CharacterFileExtension);
        settings.AgentBName = "Leo" + tx(Text::CharacterFileExtension);
        QStringList bigs;
        for (int b = 0; b < 3; ++b) {
            bigs << QStringLiteral("Big%1").arg(b);
            QStringList smalls;
            for (int s = 0; s < 2; ++s) {
                smalls << QStringLiteral("Small%1-%2").arg(b).arg(s);
                content.put(SceneCatalogue::sentenceEntry(b, s), {QStringLiteral("J%1%2   C%1%2").arg(b).arg(s)});
            }
            content.put(SceneCatalogue::smallListEntry(b), smalls);
        }
        content.put(tx(Text::BigSceneListEntry), bigs);
        catalogue = std::make_unique<SceneCatalogue>(
            content, [this](bool) -> std::unique_ptr<PackageEntries> { return std::move(libraryFile); });
        catalogue->loadCatalogue();
        catalogue->selectSmallScene(1, 1);
    }
    // Two custom scenes; only the first has text.
    void withCustomScenes()
    {
        libraryFile = std::make_unique<FakePackage>();
        libraryFile->put(tx(Text::CustomTitleListEntry), {"Mine0", "Mine1"});
        libraryFile->put(tx(Text::CustomNumberListEntry), {"n0", "n1"});
        libraryFile->put("n0" + tx(Text::CustomSentenceFileSuffix), {"カスタム   自定义"});
        catalogue->OpenCustomLibrary();
    }
    OptionsLogic& open(bool windowEffects = false)
    {
        OptionsProgram program{settings, *catalogue, {"Cami", "Ghost", "Leo", "Max"}, programDir, windowEffects,
                               musicNames, musicPaths, {"Jp", 11, Qt::blue}, {"Cn", 11, Qt::red}};
        OptionsHooks hooks;
        hooks.speak = [this](Speaker who, const QString& u) { calls << QStringLiteral("speak %1 %2").arg(who == Speaker::A ? "A" : "B", u); };
        hooks.loadCharacter = [this](Speaker who, const QString& file, bool animated, bool greet) {
            calls << QStringLiteral("load %1 %2 %3 %4").arg(who == Speaker::A ? "A" : "B", file).arg(animated).arg(greet);
        };
        hooks.previewSkin = [this](int n) { calls << QStringLiteral("skin %1").arg(n); };
        hooks.previewTranslucency = [this](Translucent what, bool on, int value) {
            calls << QStringLiteral("translucent %1 %2 %3").arg(static_cast<int>(what)).arg(on).arg(value);
        };
        // As the program takes them: the edited preferences, the program's own state kept.
        hooks.changeSettings = [this](const Settings& edited) {
            settings.takePreferences(edited);
            calls << QStringLiteral("apply interval=%1 scene=%2,%3 custom=%4")
                         .arg(settings.AgentInterval)
                         .arg(catalogue->bigScene)
                         .arg(catalogue->smallScene)
                         .arg(catalogue->customMode);
        };
        hooks.stopAllRequests = [this] { calls << "stop"; };
        hooks.centreWordBar = [this] { calls << "centre"; };
        logic = std::make_unique<OptionsLogic>(program, hooks);
        return *logic;
    }
    static QString file(const char* name) { return QString::fromLatin1(name) + tx(Text::CharacterFileExtension); }
};

} // namespace talvora::testing
