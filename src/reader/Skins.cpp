#include "reader/Skins.h"

#include "library/PackageFile.h"
#include "reader/LxBalloonHint.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace talvora {

namespace {
// The captions of "界面方案", scheme 1 first.
const char* const kMenuCaptions[SkinBook::kCount] = {
    "Vista 标准版", "Vista 之动感", "Vista 之变幻", "Office 2007 （默认）", "WinXP 蓝色", "WinXP 绿色", "WinXP 银色",
    "银色苹果",     "白马王子",     "粉领一族",     "梦幻雪景",             "动感时代",   "摩登时代",   "梦幻世界",
    "绿色精灵",     "蓝色精灵",     "银色金属",     "苹果电脑 标准版",      "苹果电脑 之清新"};
} // namespace

int SkinBook::scheme(int n)
{
    return n >= 1 && n <= kCount ? n : package::kDefaultSkinScheme;
}

QString SkinBook::menuCaption(int n)
{
    return QString::fromUtf8(kMenuCaptions[scheme(n) - 1]);
}

QString SkinBook::listCaption(int n)
{
    // The list's default caption has no space before its bracket.
    return scheme(n) == package::kDefaultSkinScheme ? QStringLiteral("Office 2007（默认）") : menuCaption(n);
}

std::optional<package::SkinData> SkinBook::load(PackageFile& content, int n)
{
    // A skin entry that cannot be read has gone to the content package's failure channel.
    const QByteArray stored = content.extract(package::skinEntryName(scheme(n)));
    const std::optional<QByteArray> data = package::readStoredSkin(stored);
    return data ? package::SkinData::fromBytes(*data) : std::nullopt;
}

void applySkin(const package::SkinData& skin)
{
    QApplication::setPalette(skin.palette());
    qApp->setStyleSheet(skin.styleSheet);
}

WindowAlpha::WindowAlpha(QObject* parent)
    : QObject(parent)
{
}

void WindowAlpha::setHints(bool on, int value)
{
    m_hints = on ? value / 255.0 : 1.0;
}

void WindowAlpha::setMessageBoxes(bool on, int value)
{
    m_messageBoxes = on ? value / 255.0 : 1.0;
}

bool WindowAlpha::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (qobject_cast<QMessageBox*>(w))
            w->setWindowOpacity(m_messageBoxes);
        else if (w->windowType() == Qt::ToolTip || qobject_cast<LxBalloonHint*>(w))
            w->setWindowOpacity(m_hints);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace talvora
