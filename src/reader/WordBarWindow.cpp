#include "reader/WordBarWindow.h"

#include "support/Clock.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

namespace talvora {

using namespace wordbar;

namespace {
constexpr int kDesignWidth = 503;
constexpr int kDesignHeight = 93;
constexpr int kSlideFrameMs = 15;
constexpr int kBorderHeight = 1;
} // namespace

WordBarWindow::WordBarWindow(Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_settings(settings)
    , m_wordShowBar(new QFrame(this))
    , m_englishWord(new QLabel(m_wordShowBar))
    , m_chineseWord(new QLabel(m_wordShowBar))
    , m_sceneContent(new QLabel(m_wordShowBar))
    , m_rubyWord(new RubyLabel(m_wordShowBar))
    , m_balloon(new LxBalloonHint(this))
    , m_autoHideTimer(clock().createTimer(this))
    , m_slideTimer(clock().createTimer(this))
{
    resize(kDesignWidth, kDesignHeight);
    setCursor(Qt::SizeAllCursor);
    m_wordShowBar->setObjectName(QStringLiteral("WordShowBar"));
    // Its frame and background come from the skin (#WordShowBar).
    m_wordShowBar->setGeometry(0, kBarTop, kMinClientWidth, kBaseHeight);
    m_englishWord->setObjectName(QStringLiteral("EnglishWord"));
    m_englishWord->move(kLabelLeft, kBaseTop);
    m_chineseWord->setObjectName(QStringLiteral("ChineseWord"));
    m_chineseWord->move(kLabelLeft, 32);
    m_sceneContent->setObjectName(QStringLiteral("SceneContent"));
    m_sceneContent->move(kLabelLeft, 18);
    QFont sceneFont = m_sceneContent->font();
    sceneFont.setPixelSize(15);
    sceneFont.setBold(true);
    m_sceneContent->setFont(sceneFont);
    m_sceneContent->setStyleSheet(QStringLiteral("color: rgb(0, 64, 64)"));
    m_sceneContent->hide();
    m_rubyWord->setObjectName(QStringLiteral("RubyWord"));
    m_rubyWord->hide();
    for (QWidget* label : std::initializer_list<QWidget*>{m_englishWord, m_chineseWord, m_sceneContent, m_rubyWord})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    pointerPosition = [] { return QCursor::pos(); };
    m_autoHideTimer->setInterval(kSlideMs);
    connect(m_autoHideTimer, &ClockTimer::timeout, this, &WordBarWindow::AutoHideCheck);
    m_autoHideTimer->start();
    m_slideTimer->setInterval(kSlideFrameMs);
    connect(m_slideTimer, &ClockTimer::timeout, this, &WordBarWindow::slideStep);
    connect(m_balloon, &LxBalloonHint::balloonClicked, this, &WordBarWindow::CloseTipBalloon);
}

void WordBarWindow::contextMenuEvent(QContextMenuEvent* event)
{
    dragging = true;
    emit menuRequested(event->globalPos());
}

void WordBarWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closeRequested();
}

void WordBarWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    emit firstShown();
}

void WordBarWindow::settingsChanged(const SettingsChange& change)
{
    if (change.anyChanged(&Settings::EFontName, &Settings::EFontColor, &Settings::EFontSize, &Settings::CFontName,
                          &Settings::CFontColor, &Settings::CFontSize, &Settings::AutoShowEWord,
                          &Settings::AutoShowCWord, &Settings::AutoCiXing, &Settings::ShowReading))
        applyLabelSettings();
    if (change.changed(&Settings::ShowReading) && !m_englishWord->text().isEmpty())
        FitWordBar();
    if (change.changed(&Settings::AutoHide) && !m_settings.AutoHide) {
        if (y() < screenGeometry().top())
            move(x(), screenGeometry().top());
        if (m_shownBefore)
            show();
    }
}

void WordBarWindow::setScreenGeometry(const QRect& screen, const QRect& workArea)
{
    m_screen = screen;
    m_workArea = workArea;
}

const QScreen* WordBarWindow::currentScreen() const
{
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

QRect WordBarWindow::screenGeometry() const
{
    if (m_screen.isValid())
        return m_screen;
    const QScreen* s = currentScreen();
    return s ? s->geometry() : QRect(0, 0, 1280, 800);
}

QRect WordBarWindow::workArea() const
{
    if (m_workArea.isValid())
        return m_workArea;
    const QScreen* s = currentScreen();
    return s ? s->availableGeometry() : screenGeometry();
}

Label WordBarWindow::labelOf(const QLabel* label) const
{
    const QFontMetrics metrics(label->font());
    const bool visible = label == m_englishWord ? m_settings.AutoShowEWord : m_settings.AutoShowCWord;
    if (label == m_englishWord && showsReadings()) {
        const RubyLine line = m_rubyWord->line();
        return {label->text(), static_cast<int>(std::ceil(line.width())), metrics.height(), visible,
                static_cast<int>(std::ceil(line.lineHeight())) - metrics.height()};
    }
    return {label->text(), metrics.horizontalAdvance(label->text()), metrics.height(), visible};
}

bool WordBarWindow::showsReadings() const
{
    return m_settings.ShowReading > 0 && m_settings.AutoShowEWord && !m_englishWord->text().isEmpty();
}

void WordBarWindow::updateRuby()
{
    const ReadingMarks marks = readingMarks(m_settings.ShowReading);
    if (showsReadings() && (m_rubyWord->ruby().text != m_englishWord->text() || m_rubyWord->marks() != marks))
        m_rubyWord->setRuby(audio::rubyText(m_englishWord->text()), marks);
    m_rubyWord->setVisible(showsReadings());
    m_englishWord->setVisible(m_settings.AutoShowEWord && !showsReadings());
}

void WordBarWindow::setClientWidth(int width)
{
    resize(width, height());
}

void WordBarWindow::LayoutWordBar()
{
    if (onLayout)
        onLayout();
    const Layout l = wordbar::layout(width(), labelOf(m_englishWord), labelOf(m_chineseWord), m_settings.ShowFull);
    m_englishWord->setWordWrap(l.englishWrapped);
    m_englishWord->setGeometry(l.english);
    m_rubyWord->setWrapping(l.englishWrapped);
    m_rubyWord->setGeometry(l.english);
    m_englishWord->setToolTip(l.englishHint);
    m_chineseWord->setWordWrap(l.chineseWrapped);
    m_chineseWord->setGeometry(l.chinese);
    m_chineseWord->setToolTip(l.chineseHint);
    m_wordShowBar->setGeometry(0, kBarTop, l.barWidth, l.barHeight);
    m_sceneContent->move(kLabelLeft, (l.barHeight - m_sceneContent->height()) / 2);
    resize(width(), l.clientHeight);
}

void WordBarWindow::FitWordBar()
{
    const QRect screen = screenGeometry();
    setClientWidth(fittedWidth(needWidth(labelOf(m_englishWord), labelOf(m_chineseWord)), screen.width()));
    LayoutWordBar();
    const bool centre = m_settings.AutoCenter || centreOnce;
    centreOnce = false;
    move(screen.left() + fittedLeft(x() - screen.left(), width(), screen.width(), centre), y());
}

void WordBarWindow::InitialWordBarLayout()
{
    const QRect screen = screenGeometry();
    setClientWidth(initialWidth(needWidth(labelOf(m_englishWord), labelOf(m_chineseWord)), width(), screen.width()));
    LayoutWordBar();
    move(screen.left() + (screen.width() - width()) / 2, screen.top());
}

void WordBarWindow::RefreshWordHints()
{
    if (onLayout)
        onLayout();
    m_englishWord->setToolTip(hintFor(labelOf(m_englishWord), width()));
    m_chineseWord->setToolTip(hintFor(labelOf(m_chineseWord), width()));
}

void WordBarWindow::showSentence(const QString& japanese, const QString& chinese)
{
    if (m_englishWord->text() != japanese)
        trace::write(QStringLiteral("bar"), QStringLiteral("text"), japanese);
    m_englishWord->setText(japanese);
    m_chineseWord->setText(chinese);
    updateRuby();
    if (dragging)
        RefreshWordHints();
    else
        FitWordBar();
}

void WordBarWindow::menuClosed()
{
    if (!dragging)
        return;
    dragging = rightButton = false;
    if (!m_englishWord->text().isEmpty())
        FitWordBar();
}

void WordBarWindow::showSceneCaption(const QString& caption)
{
    m_englishWord->clear();
    m_chineseWord->clear();
    updateRuby();
    m_sceneContent->setText(caption);
    m_sceneContent->adjustSize();
    m_sceneContent->show();
    setClientWidth(m_sceneContent->width() + 2 * m_sceneContent->x() + 12);
    m_wordShowBar->resize(width(), m_wordShowBar->height());
}

void WordBarWindow::hideSceneLabel()
{
    if (!m_sceneContent->isHidden())
        m_sceneContent->hide();
}

void WordBarWindow::applyLabelSettings()
{
    auto apply = [](QLabel* label, const QString& family, int points, const QColor& color, bool visible) {
        QFont f(family);
        f.setPointSize(points);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
        label->setVisible(visible);
    };
    apply(m_englishWord, m_settings.EFontName, m_settings.EFontSize, m_settings.EFontColor, m_settings.AutoShowEWord);
    apply(m_chineseWord, m_settings.CFontName, m_settings.CFontSize, m_settings.CFontColor, m_settings.AutoShowCWord);
    m_rubyWord->setFont(m_englishWord->font());
    m_rubyWord->setPalette(m_englishWord->palette());
    updateRuby();
    m_snapDistance = m_settings.AutoCiXing ? 18 : 1;
}

void WordBarWindow::SnapToWorkArea()
{
    move(snapToWorkArea(geometry(), workArea(), m_snapDistance));
}

void WordBarWindow::SlideWordBar(bool show)
{
    if (!autoHideApplies(m_settings.AutoHide, y() - screenGeometry().top(), m_snapDistance))
        return;
    QRect target = slideTarget(geometry().translated(0, -screenGeometry().top()), show, kBorderHeight);
    target.translate(0, screenGeometry().top());
    if (target == geometry() || (m_slideTimer->isActive() && target == m_slideTo))
        return;
    m_slideFrom = geometry();
    m_slideTo = target;
    m_slideStart = clock().nowMs();
    m_slideTimer->start();
}

void WordBarWindow::slideStep()
{
    const qint64 elapsed = clock().nowMs() - m_slideStart;
    setGeometry(wordbar::slideStep(m_slideFrom, m_slideTo, elapsed));
    if (elapsed >= kSlideMs) {
        m_slideTimer->stop();
        emit slideFinished();
    }
}

void WordBarWindow::AutoHideMenuItemClick(bool on)
{
    const int top = screenGeometry().top();
    if (!on) {
        if (y() < top)
            move(x(), top);
    } else if (y() - top > m_snapDistance) {
        // Auto-hide works at the top edge only: a bar further down comes up to the docking
        // distance, so turning it on visibly does something. A bar already there stays put.
        move(x(), top + m_snapDistance);
    }
    m_settings.AutoHide = on;
    SlideWordBar(on);
}

QString WordBarWindow::hintAt(const QPoint& pos) const
{
    for (const QLabel* label : {m_englishWord, m_chineseWord}) {
        const QRect area(label->mapTo(this, QPoint(0, 0)), label->size());
        const bool shown = label->isVisibleTo(this) || (label == m_englishWord && m_rubyWord->isVisibleTo(this));
        if (shown && area.contains(pos))
            return label->toolTip();
    }
    return {};
}

bool WordBarWindow::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = hintAt(help->pos());
    if (hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), hint, this);
    }
    return true;
}

void WordBarWindow::AutoHideCheck()
{
    if (isActiveWindow())
        return;
    const int distance = QApplication::startDragDistance();
    if (pointerNearWindow(geometry(), pointerPosition(), {distance, distance}))
        return;
    SlideWordBar(false);
}

void WordBarWindow::setTaskbarButton(bool shown)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::Tool, !shown);
    setWindowFlag(Qt::Window, true);
    if (visible)
        show();
}

void WordBarWindow::EnterToolMode()
{
    m_savedTop = y();
    m_savedAutoHide = m_settings.AutoHide;
    if (!m_settings.AutoHide) {
        if (y() > screenGeometry().top())
            move(x(), screenGeometry().top());
        m_settings.AutoHide = true;
        SlideWordBar(true);
    }
    setTaskbarButton(true);
}

void WordBarWindow::LeaveToolMode()
{
    if (!m_savedAutoHide) {
        m_slideTimer->stop();
        move(x(), m_savedTop);
        m_settings.AutoHide = false;
    }
    setTaskbarButton(false);
}

void WordBarWindow::ShowTipBalloon()
{
    m_balloon->ActivateHint(m_wordShowBar, tx(Text::TipBalloonTitle), tx(Text::TipBalloonText), 8000);
}

void WordBarWindow::CloseTipBalloon()
{
    if (m_balloon->isShowing())
        m_balloon->CancelHint();
}

void WordBarWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        rightButton = false;
        m_moved = false;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    } else if (event->button() == Qt::RightButton) {
        rightButton = true;
    } else {
        dragging = rightButton = false;
    }
    CloseTipBalloon();
}

void WordBarWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (dragging) {
            move(event->globalPosition().toPoint() - m_dragOffset);
            m_moved = true;
        }
        return;
    }
    if (dragging && !rightButton) {
        // A one-pixel jolt repaints the bar after a drag or a menu.
        move(x() - 1, y());
        move(x() + 1, y());
        dragging = rightButton = false;
    }
    SlideWordBar(true);
}

void WordBarWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_moved)
            SnapToWorkArea();
        dragging = rightButton = false;
    }
}

void WordBarWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    SlideWordBar(true);
}

void WordBarWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        dragging = rightButton = false;
        SlideWordBar(false);
    }
}

} // namespace talvora
