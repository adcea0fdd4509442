/*
 * Shows a frameless, always-on-top balloon next to a control, with an icon, a bold title, wrapped
 * text and a drawn close cross. ActivateHint measures the text with layoutFor, decides whether the
 * balloon sits below or above the control, places it, beeps and starts a single-shot timer.
 * paintEvent draws the shape from the m_pointsUp and m_tipX values that ActivateHint leaves
 * behind. CancelHint is the only way the balloon closes, whether by timer or by click, and it
 * emits closed once per visible showing.
 */
#include "reader/LxBalloonHint.h"

#include "support/Clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace talvora {

namespace {
// The tip takes a band this tall at the top (pointing up) or the bottom (pointing down), outside
// the rounded body.
constexpr int kTip = 12;      // height of the pointer
constexpr int kPadding = 10;
// Side of the square information icon; the text starts this far plus 8 px from the padding.
constexpr int kIcon = 24;
// Side of the close cross's square; the title's wrap width leaves this much room for it.
constexpr int kClose = 14;
} // namespace

LxBalloonHint::LxBalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_closeTimer(clock().createTimer(this))
{
    setObjectName(QStringLiteral("LxBalloonHint"));
    // Lets the area outside the rounded body and the tip stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the balloon does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_closeTimer->setSingleShot(true);
    // When the close time runs out, the balloon goes through the same path as a click on the close
    // cross.
    connect(m_closeTimer, &ClockTimer::timeout, this, &LxBalloonHint::CancelHint);
}

QSize LxBalloonHint::layoutFor(const QString& title, const QString& text) const
{
    QFont bold = font();
    bold.setBold(true);
    // With kMaxWidth 313, this is 313 − 20 − 24 − 8 = 261 px. The title wraps at 247 px, leaving
    // room for the cross.
    const int textWidth = kMaxWidth - 2 * kPadding - kIcon - 8;
    const QRect titleRect = QFontMetrics(bold).boundingRect(QRect(0, 0, textWidth - kClose, 1000), Qt::TextWordWrap, title);
    const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, text);
    // Example: a title 100 px wide and text 150 px wide give 52 + max(120, 150) = 202 px.
    const int width = std::min(kMaxWidth, 2 * kPadding + kIcon + 8 + std::max(titleRect.width() + kClose + 6, textRect.width()));
    const int height = 2 * kPadding + titleRect.height() + 6 + textRect.height() + kTip;
    // The height is never less than the padding, icon and tip together: 20 + 24 + 12 = 56 px.
    return {width, std::max(height, 2 * kPadding + kIcon + kTip)};
}

void LxBalloonHint::ActivateHint(QWidget* control, const QString& title, const QString& text, int closeAfterMs)
{
    m_title = title;
    m_text = text;
    const QSize size = layoutFor(title, text);
    const QRect target(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect screen = control->screen() ? control->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // Below the control is preferred, and the balloon goes above only when its full height would
    // pass the screen's bottom.
    m_pointsUp = target.bottom() + size.height() <= screen.bottom();
    // The tip sits 30 px into the balloon, and the balloon is then kept on screen horizontally.
    // Example: a control centred at x 500 with width 202 gives x 470.
    int x = std::clamp(target.center().x() - 30, screen.left(), screen.right() - size.width());
    const int y = m_pointsUp ? target.bottom() : target.top() - size.height();
    // This keeps the tip at least 16 px from either edge, so its 16 px base stays within the
    // rounded body. In the example, 500 − 470 = 30.
    m_tipX = std::clamp(target.center().x() - x, 16, size.width() - 16);
    setGeometry(x, y, size.width(), size.height());
    QApplication::beep();
    show();
    raise();
    update();
    m_closeTimer->start(closeAfterMs);
}

void LxBalloonHint::CancelHint()
{
    // The timer is stopped even when the balloon is already hidden, so a pending close can never
    // fire later.
    m_closeTimer->stop();
    if (!isVisible())
        return;
    hide();
    emit closed();
}

QRect LxBalloonHint::closeButtonRect() const
{
    const int top = (m_pointsUp ? kTip : 0) + 6;
    return {width() - kClose - 8, top, kClose, kClose};
}

void LxBalloonHint::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere except the cross counts as a click on the balloon. Every press closes it.
    if (!closeButtonRect().contains(event->position().toPoint()))
        emit balloonClicked();
    CancelHint();
}

void LxBalloonHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1 px border on pixel centres. The tip's band is left out of
    // the body.
    const QRectF body = QRectF(rect()).adjusted(0.5, m_pointsUp ? kTip + 0.5 : 0.5, -0.5, m_pointsUp ? -0.5 : -kTip - 0.5);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    QPolygonF tip;
    if (m_pointsUp)
        tip << QPointF(m_tipX - 8, body.top() + 1) << QPointF(m_tipX, 0.5) << QPointF(m_tipX + 8, body.top() + 1);
    else
        tip << QPointF(m_tipX - 8, body.bottom() - 1) << QPointF(m_tipX, height() - 0.5) << QPointF(m_tipX + 8, body.bottom() - 1);
    path.addPolygon(tip);
    path = path.simplified();
    // The skin's hint colours.
    const QPalette& colours = palette();
    p.setPen(QPen(colours.color(QPalette::Mid), 1));
    p.setBrush(colours.color(QPalette::ToolTipBase));
    p.drawPath(path);

    const int top = static_cast<int>(body.top()) + kPadding;
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon.paint(&p, QRect(kPadding, top, kIcon, kIcon));
    const int textLeft = kPadding + kIcon + 8;
    const int textWidth = width() - textLeft - kPadding;
    QFont bold = font();
    bold.setBold(true);
    p.setPen(colours.color(QPalette::ToolTipText));
    p.setFont(bold);
    QRect titleRect(textLeft, top, textWidth - kClose - 6, height());
    // The real bounds of the wrapped title decide where the text below starts.
    titleRect = p.boundingRect(titleRect, Qt::TextWordWrap, m_title);
    p.drawText(titleRect, Qt::TextWordWrap, m_title);
    p.setFont(font());
    p.drawText(QRect(textLeft, titleRect.bottom() + 6, textWidth, height()), Qt::TextWordWrap, m_text);

    const QRect close = closeButtonRect();
    p.setPen(QPen(colours.color(QPalette::ToolTipText), 1.5));
    // The cross is two diagonals, inset 3 px in the close rectangle.
    p.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
    p.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
}

} // namespace talvora
