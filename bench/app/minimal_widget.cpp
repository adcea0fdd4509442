// The yardstick for the program's start-up time: a minimal Qt widget program that prints the
// milliseconds from its loading to its first window being shown, then quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {
struct LoadClock {
    LoadClock() { elapsed.start(); }
    QElapsedTimer elapsed;
} loadClock;
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("日本語 中文"));
    label.show();
    QTimer::singleShot(0, &app, [] {
        std::printf("%lld\n", static_cast<long long>(loadClock.elapsed.elapsed()));
        QCoreApplication::quit();
    });
    return app.exec();
}
