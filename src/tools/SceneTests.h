#pragma once
// The scene menu of the study tools that work on one dialogue at a time (the dictation, the
// repeater): groups in menu order (the custom group first when present), the dialogue chosen
// and its sentence pairs, with the fall-back to the first built-in dialogue.
#include "library/SceneCatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvora {

// Where the dialogues come from.
class SceneTestSource {
public:
    virtual ~SceneTestSource() = default;
    // The custom group's caption when the custom library holds scenes, else nothing.
    virtual std::optional<QString> customGroup() const = 0;
    virtual QStringList bigScenes() const = 0;
    virtual QStringList smallScenes(int big) const = 0;
    virtual QStringList customScenes() const = 0;
    virtual QStringList sentenceLines(int big, int small) = 0;
    // Nothing when the custom library lacks the scene's sentences.
    virtual std::optional<QStringList> customSentenceLines(int index) = 0;
};

// The dialogue the reader is on, which the tools open with.
struct ReaderScene {
    int bigScene = 0;
    int smallScene = 0;
    // The custom scene's index when the reader is on one.
    std::optional<int> customScene;
};
ReaderScene readerScene(const SceneCatalogue& catalogue);

// The catalogue of the running program as a source of dialogues.
class CatalogueTestSource : public SceneTestSource {
public:
    explicit CatalogueTestSource(SceneCatalogue& catalogue) : m_catalogue(catalogue) {}
    std::optional<QString> customGroup() const override;
    QStringList bigScenes() const override;
    QStringList smallScenes(int big) const override;
    QStringList customScenes() const override;
    QStringList sentenceLines(int big, int small) override;
    std::optional<QStringList> customSentenceLines(int index) override;

private:
    SceneCatalogue& m_catalogue;
};

class SceneTests {
public:
    explicit SceneTests(SceneTestSource& source);

    const QStringList& groups() const { return m_groups; }
    const QStringList& tests(int group) const { return m_tests.at(group); }
    bool hasCustomGroup() const { return m_custom.has_value(); }

    // The dialogue of the reader's scene; the first built-in one when there is no such scene.
    void start(const ReaderScene& scene);
    // A dialogue from the menu; true when it differs from the current one and was loaded.
    bool choose(int group, int test);
    // The next dialogue in menu order, wrapping from the last to the first; groups without
    // dialogues are passed over.
    void advance();

    int group() const { return m_group; }
    int test() const { return m_test; }
    // "group-dialogue", as the ranking and the status lines show it.
    QString name() const { return m_name; }
    const QStringList& japanese() const { return m_japanese; }
    const QStringList& chinese() const { return m_chinese; }
    int count() const { return static_cast<int>(m_japanese.size()); }

private:
    void load();

    SceneTestSource& m_source;
    std::optional<QString> m_custom;
    QStringList m_groups;
    std::vector<QStringList> m_tests;
    int m_group = 0;
    int m_test = 0;
    QString m_name;
    QStringList m_japanese;
    QStringList m_chinese;
};

} // namespace talvora
