// Changes the custom scene library at PATH without end, for the test that kills it at random
// moments: adds a dialogue, gives it sentences that name its title, changes them, and deletes
// the oldest dialogue now and then.
#include "library/CustomSceneLibrary.h"

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace talvora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    CustomSceneLibrary lib(QString::fromLocal8Bit(argv[1]));
    for (quint64 step = 0;; ++step) {
        const QString title = QStringLiteral("d%1").arg(QRandomGenerator::global()->generate());
        if (lib.addDialogue(title) != CustomSceneLibrary::AddResult::Added)
            continue;
        const int i = lib.count() - 1;
        QStringList japanese, chinese;
        for (quint64 k = 0; k <= step % 4; ++k) {
            japanese.append(QStringLiteral("%1-j%2").arg(title).arg(k));
            chinese.append(QStringLiteral("译%1").arg(k));
            if (!lib.saveSentences(i, japanese, chinese))
                return 1;
        }
        if (step % 3 == 2 && !lib.deleteDialogue(0))
            return 1;
    }
}
