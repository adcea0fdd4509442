#include "app/MainWindow.h"

#include "support/Clock.h"
#include "support/TextTable.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QRandomGenerator>

namespace talvora {

namespace {
constexpr int kDesignClientWidth = 503;
constexpr int kDesignClientHeight = 93;
constexpr int kWordShowBarHeight = 51;
constexpr int kEnglishWordTop = 5;
} // namespace

TForm1::TForm1(QString programDir, bool windowEffects, Shell shell, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_programDir(std::move(programDir))
    , m_windowEffects(windowEffects)
    , m_shell(std::move(shell))
    , m_store(m_programDir, m_windowEffects)
{
    setObjectName(QStringLiteral("TForm1"));
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    resize(kDesignClientWidth, kDesignClientHeight);

    m_wordShowBar = new QWidget(this);
    m_wordShowBar->setObjectName(QStringLiteral("WordShowBar"));
    m_wordShowBar->setGeometry(0, 0, kDesignClientWidth, kWordShowBarHeight);
    m_englishWord = new QLabel(m_wordShowBar);
    m_englishWord->setObjectName(QStringLiteral("EnglishWord"));
    m_englishWord->move(8, kEnglishWordTop);
    m_chineseWord = new QLabel(m_wordShowBar);
    m_chineseWord->setObjectName(QStringLiteral("ChineseWord"));
    m_chineseWord->move(8, kEnglishWordTop + 22);
    m_sceneContent = new QLabel(this);
    m_sceneContent->setObjectName(QStringLiteral("SceneContent"));
    m_sceneContent->move(8, kWordShowBarHeight + 8);

    m_readTimer = clock().createTimer(this);
    m_readTimer->setObjectName(QStringLiteral("ReadTimer"));

    m_settings = m_store.load([] { return QRandomGenerator::global()->bounded(1, 20); });
    buildMenu();
    ApplySettings();
}

void TForm1::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("XHMenu"));
    QAction* exit = m_menu->addAction(tx(Text::ExitMenu), this, &TForm1::ExitMenuClick);
    exit->setObjectName(QStringLiteral("ExitMenu"));
}

void TForm1::ApplySettings()
{
    m_readTimer->setInterval(m_settings.AgentInterval);
    m_englishWord->setVisible(m_settings.AutoShowEWord);
    m_chineseWord->setVisible(m_settings.AutoShowCWord);
    QFont ef(m_settings.EFontName);
    ef.setPointSize(m_settings.EFontSize);
    m_englishWord->setFont(ef);
    m_englishWord->setStyleSheet(QStringLiteral("color: %1").arg(m_settings.EFontColor.name()));
    QFont cf(m_settings.CFontName);
    cf.setPointSize(m_settings.CFontSize);
    m_chineseWord->setFont(cf);
    m_chineseWord->setStyleSheet(QStringLiteral("color: %1").arg(m_settings.CFontColor.name()));
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FirstShow();
}

void TForm1::FirstShow()
{
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // The caption names the window for the desktop; the single-instance check uses a lock.
    setWindowTitle(tx(Text::MainWindowCaption));
    StartUp();
}

void TForm1::StartUp()
{
    raise();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

void TForm1::ExitMenuClick()
{
    m_readTimer->stop();
    close();
    QCoreApplication::quit();
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_readTimer->stop();
    const QString error = m_store.save(m_settings, {}, {}, m_shell.open);
    if (!error.isEmpty())
        m_shell.showError(error);
}

} // namespace talvora
