#include "tools/TestMenu.h"

#include "tools/SceneTests.h"

#include <QActionGroup>
#include <QMenu>

namespace talvora {

void buildTestMenu(QMenu& menu, const SceneTests& scenes, std::function<void(int group, int test)> chosen)
{
    auto* groups = new QActionGroup(&menu);
    for (int g = 0; g < scenes.groups().size(); ++g) {
        QMenu* sub = menu.addMenu(scenes.groups().at(g));
        sub->menuAction()->setCheckable(true);
        groups->addAction(sub->menuAction());
        auto* items = new QActionGroup(sub);
        const QStringList& tests = scenes.tests(g);
        for (int t = 0; t < tests.size(); ++t) {
            QAction* item = sub->addAction(tests.at(t));
            item->setCheckable(true);
            items->addAction(item);
            QObject::connect(item, &QAction::triggered, &menu, [chosen, g, t] { chosen(g, t); });
        }
    }
}

void markTest(QMenu& menu, const SceneTests& scenes)
{
    const QList<QAction*> groups = menu.actions();
    if (scenes.group() >= groups.size())
        return;
    QAction* group = groups.at(scenes.group());
    group->setChecked(true);
    const QList<QAction*> items = group->menu()->actions();
    if (scenes.test() < items.size())
        items.at(scenes.test())->setChecked(true);
}

} // namespace talvora
