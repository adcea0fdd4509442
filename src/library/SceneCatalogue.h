#pragma once
// The scene catalogue: big scenes holding small scenes, each a sentence file of the content
// package, plus the user's custom scenes from the custom scene library. It knows where the
// reader stands (big and small scene, custom mode and index) and loads the current scene's
// sentence pairs; selecting and stepping follow the catalogue's rules, including the fall
// back to the built-in scenes when a custom scene cannot be read.
#include "library/PackageEntries.h"
#include "support/TLxJS.h"

#include <functional>
#include <optional>
#include <memory>

namespace talvora {

struct SentencePair {
    QString japanese;
    QString chinese;
};

// A sentence file line holding three spaces is a pair: the Japanese before the first three
// spaces, the Chinese after them. Other lines give nothing.
std::optional<SentencePair> parseSentenceLine(const QString& line);
// The pairs of a sentence file's lines, in order, into two parallel lists (cleared first).
void parseSentencePairs(const QStringList& lines, QStringList& japanese, QStringList& chinese);
// The pairs of sentence file `entry` of `package`, or nothing when the package has no such entry.
std::optional<QList<SentencePair>> readSentenceEntry(PackageEntries& package, const QString& entry);

class SceneCatalogue {
public:
    enum class Step { Previous = 1, Next = 2, First = 3, Last = 4 };

    // Opens the custom scene library: its file when it exists, else a new, empty library when
    // `create` is true (written with its first entry), else nullptr.
    using LibraryOpener = std::function<std::unique_ptr<PackageEntries>(bool create)>;

    SceneCatalogue(PackageEntries& content, LibraryOpener openLibrary);

    // Entry names.
    static QString smallListEntry(int big);
    static QString sentenceEntry(int big, int small);
    QString customSentenceEntry(int index) const;

    // The sentence file lines of built-in small scene (big, small).
    QStringList sentenceLines(int big, int small);
    // The sentence file lines of custom scene `index`; nullopt when the library lacks them.
    std::optional<QStringList> customSentenceLines(int index);
    // Clears `list` and fills it from `entryName` of the content package.
    void LoadPackageList(TLxJS& list, const QString& entryName);

    // Start-up: the big scene list and every small scene list (for the scene menu).
    void loadCatalogue();
    // The small scene titles of big scene `big`, as the scene menu shows them.
    const QStringList& smallSceneTitles(int big) const;

    void OpenCustomLibrary();
    // Like OpenCustomLibrary, but starts a new, empty library when there is no file.
    void EnsureCustomLibrary();
    void ReadCustomLists();
    // After the library manager changed the library: reads it again (it may be gone). A custom
    // scene being read is reloaded where it now stands, or the first built-in scene stands in
    // when it is gone or empty; a built-in scene being read stays as it is.
    void customLibraryChanged();
    // The start-up restore: the saved custom scene when it can be read, else the saved built-in one.
    void restoreAtStartUp();

    // Loads the current built-in scene (true) or parses the custom scene already in ReadText.
    void LoadScene(bool builtIn);
    void selectSmallScene(int big, int small);
    void selectCustomScene(int index);
    void FallBackToBuiltIn(bool resetBig);
    void StepScene(Step step);
    void AdvanceScene();
    // Brings a stored position into the catalogue (a big or small scene beyond it becomes 0).
    void validatePosition();

    // The caption the word bar shows between two scenes.
    QString sceneCaption() const;
    int pairCount() const { return static_cast<int>(ReadEnglish.Lines.size()); }

    TLxJS MBigScene, MSmallScene, ReadText, ReadEnglish, ReadChinese, CSceneList, FSceneList;
    int bigScene = 0;
    int smallScene = 0;
    bool customMode = false;
    int customIndex = 0;
    QString customTitle;
    bool libraryOpen = false;
    bool listsPresent = false;

    // Called after every scene load (the reader resets its sentence index and shows the caption).
    std::function<void()> onSceneLoaded;

private:
    bool customIndexValid() const;
    bool loadCustomText(int index);

    PackageEntries& m_content;
    LibraryOpener m_openLibrary;
    std::unique_ptr<PackageEntries> m_library;
    std::vector<QStringList> m_smallTitles;
};

} // namespace talvora
