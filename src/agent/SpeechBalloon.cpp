#include "agent/SpeechBalloon.h"

#include "support/TextTable.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace talvora::agent {

namespace {
constexpr int kMaxTextWidth = 300;
constexpr int kPadding = 10;
constexpr int kTail = 16;
constexpr int kRadius = 12;
constexpr qreal kOutline = 2.0;
// The tail's tip reaches this far down into the figure, onto the top of its head.
constexpr int kTipInset = 4;
const QColor kPaper(255, 253, 244);
const QColor kInk(40, 36, 48);
} // namespace

SpeechBalloon::SpeechBalloon()
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput
                  | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font;
    font.setFamilies({tx(Text::DefaultJapaneseFont), tx(Text::DefaultChineseFont)});
    font.setPixelSize(17);
    setFont(font);
}

void SpeechBalloon::begin(const QString& text, const QRect& figure)
{
    m_text = text;
    m_shown = 0;
    m_layout.clearLayout();
    m_layout.setText(text);
    m_layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(kMaxTextWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    resize(qCeil(widest) + 2 * kPadding, qCeil(y) + 2 * kPadding + kTail);
    follow(figure);
    show();
    // A balloon appearing while a menu is open must not cover the menu.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->raise();
    update();
}

void SpeechBalloon::reveal(int count)
{
    count = std::clamp(count, 0, static_cast<int>(m_text.size()));
    if (count == m_shown)
        return;
    m_shown = count;
    update();
}

void SpeechBalloon::follow(const QRect& figure)
{
    const QPoint tip(figure.center().x(), figure.top() + kTipInset);
    QRect area = QRect(QPoint(0, 0), size());
    area.moveBottom(tip.y());
    area.moveLeft(tip.x() - width() / 2);
    const QScreen* screen = QGuiApplication::screenAt(figure.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        area.moveLeft(std::clamp(area.left(), avail.left(), std::max(avail.left(), avail.right() - width())));
        area.moveTop(std::max(area.top(), avail.top()));
    }
    m_tailX = std::clamp(tip.x() - area.left(), kRadius + kTail, std::max(kRadius + kTail, width() - kRadius - kTail));
    move(area.topLeft());
    update();
}

void SpeechBalloon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QRectF body = QRectF(0, 0, width(), height() - kTail).adjusted(kOutline, kOutline, -kOutline, -kOutline);
    QPainterPath shape;
    shape.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    tail.moveTo(m_tailX - kTail * 0.6, body.bottom() - 1);
    tail.lineTo(m_tailX + kTail * 0.1, height() - kOutline);
    tail.lineTo(m_tailX + kTail * 0.5, body.bottom() - 1);
    tail.closeSubpath();
    shape = shape.united(tail);
    p.setPen(QPen(kInk, kOutline));
    p.setBrush(kPaper);
    p.drawPath(shape);

    // Only the spoken part of each line is drawn; the layout already holds the whole text.
    p.setPen(kInk);
    const QPointF origin(kPadding, kPadding);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        if (line.textStart() >= m_shown)
            break;
        const qreal right = line.cursorToX(std::min(m_shown, line.textStart() + line.textLength()));
        p.save();
        p.setClipRect(QRectF(origin.x() - kPadding, origin.y() + line.y(), kPadding + right, line.height()));
        line.draw(&p, origin);
        p.restore();
    }
}

} // namespace talvora::agent
