#include "tools/tip/TipWindow.h"

#include "support/TextTable.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

constexpr int kTipWidth = 360;
constexpr int kTipHeight = 96;
constexpr int kPictureSize = 48;

// A light bulb: the panel's picture.
QPixmap bulbPicture()
{
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glass(QPointF(20, 16), 20);
    glass.setColorAt(0, QColor(255, 252, 210));
    glass.setColorAt(1, QColor(250, 205, 60));
    QPainterPath bulb;
    bulb.addEllipse(QRectF(9, 3, 30, 30));
    QPainterPath neck;
    neck.addRect(QRectF(17, 26, 14, 8));
    p.setPen(QPen(QColor(170, 120, 20), 1.5));
    p.setBrush(glass);
    p.drawPath(bulb.united(neck));
    p.setPen(QPen(QColor(190, 130, 30), 1.2));
    p.drawPolyline(QPolygonF({QPointF(20, 26), QPointF(22, 18), QPointF(24, 22), QPointF(26, 18), QPointF(28, 26)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 125, 135));
    p.drawRoundedRect(QRectF(16, 34, 16, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(16, 39, 16, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(19, 43, 10, 3), 1.5, 1.5);
    return picture;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TipWindow::TipWindow(QStringList tips, Settings& settings, std::function<int(int)> draw, QWidget* parent)
    : QDialog(parent)
    , m_tip(std::move(tips), std::move(draw))
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TEveryDayTip"));
    setWindowTitle(tx(Text::TipCaption));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette light = panel->palette();
    light.setColor(QPalette::Window, light.color(QPalette::Base));
    panel->setPalette(light);
    auto* picture = new QLabel(panel);
    picture->setPixmap(bulbPicture());
    picture->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(tx(Text::TipHeading), panel);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    m_tipShow = new QLabel(panel);
    m_tipShow->setObjectName(QStringLiteral("TipShow"));
    QFont tipFont = m_tipShow->font();
    tipFont.setPixelSize(13);
    m_tipShow->setFont(tipFont);
    m_tipShow->setWordWrap(true);
    m_tipShow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tipShow->setFixedSize(kTipWidth, kTipHeight);

    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(m_tipShow);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(picture, 0, Qt::AlignTop);
    panelLayout->addLayout(text);

    m_autoLoad = new QCheckBox(tx(Text::TipAutoShow), this);
    m_autoLoad->setObjectName(QStringLiteral("AutoLoad"));
    m_autoLoad->setToolTip(tx(Text::TipAutoShowHint));
    QPushButton* back = button(this, "BackTipBtn", tx(Text::TipBack), tx(Text::TipBackHint));
    QPushButton* next = button(this, "NextTipBtn", tx(Text::TipNext), tx(Text::TipNextHint));
    QPushButton* close = button(this, "CloseBtn", tx(Text::TipClose), tx(Text::TipCloseHint));
    connect(back, &QPushButton::clicked, this, &TipWindow::BackTipBtnClick);
    connect(next, &QPushButton::clicked, this, &TipWindow::NextTipBtnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autoLoad);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TipWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_autoLoad->setChecked(m_settings.StartTip);
    m_tip.showing();
    showTip();
}

void TipWindow::done(int result)
{
    m_settings.StartTip = m_autoLoad->isChecked();
    QDialog::done(result);
}

void TipWindow::BackTipBtnClick()
{
    m_tip.back();
    showTip();
}

void TipWindow::NextTipBtnClick()
{
    m_tip.next();
    showTip();
}

void TipWindow::showTip()
{
    m_tipShow->setText(m_tip.text());
}

} // namespace talvora
