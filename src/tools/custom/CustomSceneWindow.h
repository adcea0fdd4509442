#pragma once
// TForm15, the custom scene library manager: dialogues on the left (add, rename, delete),
// the selected dialogue's sentence pairs on the right (add, change, delete), the library's
// place with "另存为..." (a copy for sharing) and "导入..." (dialogues from a shared copy).
// Every change is written to the library at once (CustomSceneLibrary); the window only shows
// it and keeps the two sentence lists in step.
#include "library/CustomSceneLibrary.h"
#include "reader/ToolFrame.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace talvora {

class LxBalloonHint;

// Shows the dialogues of a shared library with check boxes (all checked) and what was left
// out of it; accepted, chosen() holds the checked ones.
class CustomImportDialog : public QDialog {
    Q_OBJECT
public:
    CustomImportDialog(const QString& file, const CustomSceneLibrary::SharedLibrary& shared, QWidget* parent = nullptr);
    QList<CustomSceneLibrary::SharedDialogue> chosen() const;

private:
    QList<CustomSceneLibrary::SharedDialogue> m_dialogues;
    QListWidget* m_list;
};

class CustomSceneWindow : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString libraryPath;
        // Where `*.dialog.txt` files dropped by the learner are imported from at start-up.
        QString importFolder;
        // Every change made in the window calls this (the reader then rebuilds its menu).
        std::function<void()> markChanged;
        std::function<bool(const QString& question)> ask;
        std::function<void(const QString& message)> showError;
        // Opens a folder in the desktop's file manager.
        std::function<void(const QString& folder)> openFolder;
        // The save and open file dialogs; an empty name is a cancel. Tests answer them.
        std::function<QString(QWidget* parent)> chooseSaveFile;
        std::function<QString(QWidget* parent)> chooseOpenFile;
        // Runs the import dialog; true when it was accepted.
        std::function<bool(CustomImportDialog& dialog)> runImport;
        // Given the window before it is shown (translucency).
        std::function<void(QWidget&)> prepare;
    };

    explicit CustomSceneWindow(Context context, QWidget* parent = nullptr);
    ~CustomSceneWindow() override;

    // Reading paused, tool mode, the manager's title (the characters are parked meanwhile).
    static ToolWindowStyle style();

    CustomSceneLibrary& library() { return m_library; }
    const LxBalloonHint& balloon() const { return *m_balloon; }

    void SelectDialogue();
    void CSAddBtnClick();
    void CSRenameBtnClick();
    void CSDelBtnClick();
    void SKETextListBoxClick();
    void SKCTextListBoxClick();
    void AddSenBtnClick();
    void RenameSenBtnClick();
    void DelSenBtnClick();
    void saveLibraryCopy();
    void ImportBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CTextEditChange(QLineEdit* edit);
    void sentenceListClick(QListWidget* list, QListWidget* other);
    // Both sentence lists' hint: pair k, the Japanese above the translation.
    void setPairHint(int k);
    void SaveSentences();
    void ClearSentenceLists();
    void ClearSentenceEdits();
    void showTitles(int selected);
    // After a change to the dialogue list: the titles again with `selected` chosen and shown.
    void showChange(int selected);
    void refuse(QWidget* control, Text title, const QString& text);
    int selectedDialogue() const;

    Context m_c;
    CustomSceneLibrary m_library;
    QStringList m_japanese; // CSEText
    QStringList m_chinese;  // CSCText
    bool m_oneShot = false;
    LxBalloonHint* m_balloon;
    QLineEdit* m_title;
    QPushButton* m_rename;
    QPushButton* m_delete;
    QListWidget* m_scenes;
    QLineEdit* m_japaneseEdit;
    QLineEdit* m_chineseEdit;
    QPushButton* m_renameSentence;
    QPushButton* m_deleteSentence;
    QListWidget* m_japaneseList;
    QListWidget* m_chineseList;
    QLineEdit* m_path;
    QPushButton* m_close;
};

} // namespace talvora
