#include "support/DesktopOpen.h"

#include "support/Log.h"
#include "support/ModalLoop.h"
#include "support/TextTable.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace talvora {

bool openOnDesktop(const QString& path, QWidget* parent)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    qCWarning(lcApp).noquote() << "the desktop cannot open" << path;
    showMessage(QMessageBox::Warning, tx(Text::MessageCaption),
                tx(Text::OpenOnDesktopFailed).arg(QDir::toNativeSeparators(path)), QMessageBox::Ok, parent);
    return false;
}

} // namespace talvora
