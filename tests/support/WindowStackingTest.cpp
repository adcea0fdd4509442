// Under a window manager, a message box and a nested dialog raised from a tool window open in
// front of it: the manager's stacking order (_NET_CLIENT_LIST_STACKING) puts them above the
// window. On a bare X server every window is on top, so these tests need one (see
// window_stacking.sh) and skip without it.
#include "support/ModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

// The root window's property as xprop prints it, or nothing.
QString rootProperty(const char* name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0)
        return {};
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

bool windowManagerRuns()
{
    return QGuiApplication::platformName() == u"xcb" && rootProperty("_NET_SUPPORTING_WM_CHECK").contains(u'#');
}

// Client windows from bottom to top.
QList<quint64> stacking()
{
    QList<quint64> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (const QRegularExpressionMatch& m : id.globalMatch(rootProperty("_NET_CLIENT_LIST_STACKING")))
        ids.append(m.captured().toULongLong(nullptr, 16));
    return ids;
}

// Waits until the window manager lists `window`, the way a learner waits for it to appear.
bool managed(const QWidget& window)
{
    for (int i = 0; i < 50; ++i) {
        if (stacking().contains(window.winId()))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

TEST(WindowStacking, BoxesAndNestedDialogsOpenInFrontOfTheWindowThatRaisedThem)
{
    if (!windowManagerRuns())
        GTEST_SKIP() << "needs an X display with a window manager (window_stacking.sh)";
    QDialog tool;
    tool.setWindowTitle(QStringLiteral("工具窗口"));
    tool.resize(500, 400);
    QTimer::singleShot(0, &tool, [&] {
        ASSERT_TRUE(managed(tool));
        const struct {
            const char* what;
            std::function<void()> raise;
        } cases[] = {
            {"message box", [] { showMessage(QMessageBox::Question, QStringLiteral("问"), QStringLiteral("要记入排行榜吗？"),
                                             QMessageBox::Yes | QMessageBox::No); }},
            {"nested dialog", [] {
                 QDialog nested(windowInFront());
                 nested.resize(300, 200);
                 runModal(nested);
             }},
        };
        for (const auto& c : cases) {
            bool checked = false;
            QTimer::singleShot(0, &tool, [&] {
                QWidget* raised = QApplication::activeModalWidget();
                ASSERT_NE(raised, nullptr) << c.what;
                ASSERT_NE(raised, &tool) << c.what;
                checked = true;
                EXPECT_TRUE(managed(*raised)) << c.what;
                const QList<quint64> order = stacking();
                EXPECT_GT(order.indexOf(raised->winId()), order.indexOf(tool.winId())) << c.what;
                raised->close();
            });
            c.raise();
            EXPECT_TRUE(checked) << c.what;
        }
        tool.accept();
    });
    runModal(tool);
}
