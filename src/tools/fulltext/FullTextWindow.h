#pragma once
// TForm3, the full-text reading window: the tree of all scenes, the chosen scene's Japanese
// sentences and Chinese translations in two lists that move together, the pair being read on
// a word bar at the top, and the characters at the two bottom corners reading the scene
// aloud (FullTextReader). From here the print preview opens with the current scene.
#include "library/SceneCatalogue.h"
#include "reader/ToolFrame.h"
#include "tools/fulltext/FullTextReader.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvora {

// What the window takes from the main window.
struct FullTextSetup {
    PackageEntries& content;
    const SceneCatalogue& catalogue;
    ReadingEngine& engine;
    ReadingHost& host;
    const Settings& settings;
    ToolFrame& frame;
    // The word bar's labels, whose fonts and colours the window's bar takes.
    const QLabel& japaneseLabel;
    const QLabel& chineseLabel;
};

class FullTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit FullTextWindow(const FullTextSetup& setup, QWidget* parent = nullptr);

    // How the window stands over the reader, and where it puts the characters: A at the
    // bottom left, B at the bottom right of the screen.
    static ToolWindowStyle style();
    static void placeCharacters(CharacterCast& cast, const QDialog& window);

    FullTextReader& reader() { return *m_reader; }
    // The sentence entry of the named scene, or empty when the catalogue has no such scene.
    QString SceneEntryName(const QString& bigScene, const QString& smallScene) const;

    void SKTreeChange(QTreeWidgetItem* node);
    void listClick(int index);
    void openPrintPreview();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadSceneTree();
    void ShowShownSentence(int index);
    void showReading(int index);
    void selectInLists(int index);

    FullTextSetup m_setup;
    FullTextReader* m_reader;
    QString m_bigScene;
    QString m_smallScene;

    QCheckBox* m_autoRead;
    QCheckBox* m_loop;
    QSpinBox* m_repeats;
    QSpinBox* m_interval;
    QCheckBox* m_balloon;
    QWidget* m_toolPanel;
    QLabel* m_englishWord;
    QLabel* m_chineseWord;
    QLabel* m_treeCaption;
    QTreeWidget* m_tree;
    QListWidget* m_eText;
    QListWidget* m_cText;
};

} // namespace talvora
