#include "tools/print/DocumentPrinter.h"

#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "support/Trace.h"
#include "tools/print/HandoutLayout.h"

#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTextDocument>

#include <algorithm>

namespace talvora {

DocumentPrinter::DocumentPrinter()
    : m_printer(QPrinter::HighResolution)
{
    m_printer.setPageMargins(QMarginsF(kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm),
                             QPageLayout::Millimeter);
    askPrint = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(tx(Text::PrintDialogTitle));
        return runModal(dialog) == QDialog::Accepted;
    };
    askPageSetup = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog dialog(&printer, parent);
        dialog.setWindowTitle(tx(Text::PageSetupDialogTitle));
        return runModal(dialog) == QDialog::Accepted;
    };
}

QLabel* DocumentPrinter::noPrinterNotice(QWidget* parent)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return nullptr;
    auto* notice = new QLabel(tx(Text::NoPrinterNotice), parent);
    notice->setObjectName(QStringLiteral("NoPrinterNotice"));
    notice->setWordWrap(true);
    return notice;
}

bool DocumentPrinter::print(QWidget* parent, const QTextDocument& doc, const QString& title)
{
    if (!askPrint(m_printer, parent))
        return false;
    m_printer.setDocName(title);
    trace::write(QStringLiteral("print"), QStringLiteral("job"), title);
    printWithinMargins(doc, m_printer);
    return true;
}

void DocumentPrinter::pageSetup(QWidget* parent)
{
    if (!askPageSetup(m_printer, parent))
        return;
    const QMarginsF set = m_printer.pageLayout().margins(QPageLayout::Millimeter);
    const auto bounded = [](qreal mm) { return std::clamp<qreal>(mm, 0.0, kLargestMarginMm); };
    m_printer.setPageMargins(QMarginsF(bounded(set.left()), bounded(set.top()), bounded(set.right()), bounded(set.bottom())),
                             QPageLayout::Millimeter);
}

} // namespace talvora
