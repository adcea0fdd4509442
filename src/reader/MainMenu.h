#pragma once
// The word bar's popup menu XHMenu: every command of the program. Items carry the object
// names, captions and tags of the menu design; radio items under one parent form one group.
// Commands whose windows do not exist yet are shown disabled.
#include "support/Settings.h"

#include <QMenu>
#include <QObject>

#include <functional>

namespace talvora {

class SceneCatalogue;

class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* owner);

    QMenu* menu() const { return m_menu; }
    // The item or submenu action named `objectName` (nullptr when there is none).
    QAction* item(const QString& objectName) const;
    QMenu* submenu(const QString& objectName) const;

    // The character submenus, filled by the characters' code.
    QMenu* characterAMenu() const { return submenu(QStringLiteral("AgentAMenu")); }
    QMenu* characterBMenu() const { return submenu(QStringLiteral("AgentBMenu")); }

    // Appends the big scenes with their small scenes after the scene menu's fixed items.
    void buildSceneMenu(const SceneCatalogue& catalogue);
    // Rebuilds the custom scene submenu: the manager command, then one item per title.
    void buildCustomSceneMenu(const QStringList& titles);
    // Moves the scene check marks to the current scene.
    void markScene(const SceneCatalogue& catalogue);
    // "切换 句子/情景对话" as it opens: which scene steps are possible.
    void updateSceneSteps(const SceneCatalogue& catalogue, bool autoSelectScene);

    // Sets every check mark that mirrors a setting.
    void applySettings(const Settings& settings);
    // The start/stop item: Tag 0 "停止朗读", Tag 1 its start caption.
    void setPlayStopTag(int tag);

signals:
    // A command ran: the action that was triggered (its object name and tag tell which).
    void command(QAction* action);
    void smallSceneChosen(int big, int small);
    void customSceneChosen(int index);

private:
    QAction* add(QMenu* parent, const char* name, const QString& caption, int tag = 0, QActionGroup* group = nullptr);
    QMenu* addSubmenu(QMenu* parent, const char* name, const QString& caption);
    void separator(QMenu* parent, const char* name);
    void check(const char* name, bool on);
    void checkTag(const char* submenu, int tag);

    QMenu* m_menu;
    QMenu* m_sceneMenu = nullptr;
    QMenu* m_customMenu = nullptr;
    QActionGroup* m_bigSceneGroup = nullptr;
};

} // namespace talvora
