#pragma once
// The word bar window: the only long-lived window. It owns the running state (settings,
// timers) and runs the lifecycle steps in their order: FormCreate on construction,
// FirstShow/StartUp on the first showing, FormDestroy at a normal exit.
#include "support/Settings.h"
#include "app/SettingsStore.h"

#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace talvora {

class ClockTimer;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Hooks that tests replace: the shell's "open" and the application's error box.
    struct Shell {
        std::function<void(const QString& path)> open;
        std::function<void(const QString& message)> showError;
    };

    TForm1(QString programDir, bool windowEffects, Shell shell, QWidget* parent = nullptr);
    ~TForm1() override;

    Settings& settings() { return m_settings; }
    QMenu* popupMenu() const { return m_menu; }

    void ApplySettings();
    // Runs the exit steps: timers off, settings saved. Called once, after the message loop.
    void FormDestroy();

public slots:
    void ExitMenuClick();

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    void FirstShow();
    void StartUp();
    void buildMenu();

    QString m_programDir;
    bool m_windowEffects;
    Shell m_shell;
    SettingsStore m_store;
    Settings m_settings;
    bool m_firstShowDone = false;
    bool m_destroyed = false;

    QWidget* m_wordShowBar = nullptr;
    QLabel* m_englishWord = nullptr;
    QLabel* m_chineseWord = nullptr;
    QLabel* m_sceneContent = nullptr;
    QMenu* m_menu = nullptr;
    ClockTimer* m_readTimer = nullptr;
};

} // namespace talvora
