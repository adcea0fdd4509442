// Process entry: the start checks, the main window, the message loop.
#include "app/BundledFonts.h"
#include "app/MainWindow.h"
#include "app/Platform.h"
#include "app/StartChecks.h"
#include "audio/SpeechEngine.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

using namespace talvora;

namespace {

void openWithShell(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TForm1::Shell desktopShell()
{
    return {
        openWithShell,
        [](const QString& message) { QMessageBox::critical(nullptr, tx(Text::MessageCaption), message); },
        [](const QString& question) {
            return QMessageBox::question(nullptr, tx(Text::MessageCaption), question) == QMessageBox::Yes;
        },
        [](const QString& message) { QMessageBox::information(nullptr, tx(Text::MessageCaption), message); },
    };
}

} // namespace

int main(int argc, char** argv)
{
    TextTable::fill();
    QApplication app(argc, argv);
    app.setApplicationName(tx(Text::ProductTitle));
    app.setQuitOnLastWindowClosed(false);
    const QString programDir = QCoreApplication::applicationDirPath() + u'/';
    const bool windowEffects = windowEffectsSupported();

    if (isTraditionalChineseLocale(QLocale::system())) {
        QMessageBox::information(nullptr, tx(Text::LanguageCheckTitle), tx(Text::LanguageCheckMessage));
        openWithShell(programDir + tx(Text::LanguageCheckTarget));
        return 0;
    }
    if (!missingFiles(programDir, requiredFiles()).isEmpty()) {
        QMessageBox::critical(nullptr, tx(Text::MessageCaption), tx(Text::MissingFilesMessage));
        return 1;
    }
    SingleInstance instance;
    if (!instance.acquire())
        return 0;
    if (!contentPackageHasMarker(programDir)) {
        QMessageBox::critical(nullptr, tx(Text::MessageCaption), tx(Text::DamagedPackageMessage));
        return 1;
    }

    useBundledFonts(programDir);
    TForm1 window(programDir, windowEffects, desktopShell(), audio::speechEngine());
    window.show();
    const int status = app.exec();
    window.FormDestroy();
    return status;
}
