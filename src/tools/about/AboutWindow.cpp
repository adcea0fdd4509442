#include "tools/about/AboutWindow.h"

#include "support/TextTable.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace talvora {

AboutWindow::AboutWindow(const QString& helpFile, const QString& settingsFile, const QString& userFolder,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tx(Text::AboutCaption));
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(tx(Text::ProductTitle) + u' ' + QStringLiteral(TALVORA_VERSION), this);
    title->setObjectName(QStringLiteral("AboutTitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setOpenExternalLinks(true);
    text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    text->setText(tx(Text::AboutText).arg(QUrl::fromLocalFile(helpFile).toString(QUrl::FullyEncoded)));
    text->setMinimumWidth(440);
    layout->addWidget(text);

    auto* files = new QLabel(tx(Text::AboutFiles).arg(QDir::toNativeSeparators(settingsFile).toHtmlEscaped(),
                                                      QDir::toNativeSeparators(userFolder).toHtmlEscaped()),
                             this);
    files->setObjectName(QStringLiteral("AboutFiles"));
    files->setWordWrap(true);
    files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(files);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace talvora
