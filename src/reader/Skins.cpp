#include "reader/Skins.h"

#include "library/PackageFile.h"
#include "reader/LxBalloonHint.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace talvora {

int SkinBook::scheme(int n)
{
    return n >= 1 && n <= kCount ? n : package::kDefaultSkinScheme;
}

QString SkinBook::menuCaption(int n)
{
    return tx(Text::SkinCaptions).split(u'|').value(scheme(n) - 1);
}

QString SkinBook::listCaption(int n)
{
    // The list's default caption has no space before its bracket.
    return scheme(n) == package::kDefaultSkinScheme ? tx(Text::SkinDefaultListCaption) : menuCaption(n);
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
    if (qApp->styleSheet() == skin.styleSheet && QApplication::palette() == skin.palette())
        return;
    // Qt replaces one application style sheet by another by polishing each widget once for
    // itself and once more for every ancestor (five times each with the tool windows open).
    // Dropping the sheet and then setting the new one goes over every widget only twice. The
    // palette is set in between, while no sheet has to follow it.
    qApp->setStyleSheet(QString());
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
