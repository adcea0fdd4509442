#pragma once
// Printing a rich-text document from a window: the print dialog, one job per document titled
// as the caller says, the page setup dialog, and the page margins it sets (25 mm until the
// user changes them) applied to every printout. With no printer installed the print dialog
// still offers printing to a PDF file.
#include <QPrinter>

#include <functional>

class QLabel;
class QTextDocument;
class QWidget;

namespace talvora {

class DocumentPrinter {
public:
    DocumentPrinter();

    // Runs the print dialog; on OK prints `doc` as one job titled `title`. False when the
    // user cancelled.
    bool print(QWidget* parent, const QTextDocument& doc, const QString& title);
    // Runs the page setup dialog (paper, orientation, margins); what it changes applies to
    // later printing. Each margin is kept within 0 to kLargestMarginMm: the dialog itself
    // takes any margin the paper leaves room for.
    void pageSetup(QWidget* parent);
    static constexpr double kLargestMarginMm = 50.0;

    QPrinter& printer() { return m_printer; }

    // A line saying that this machine has no printer at all and how to print to a PDF file
    // instead; nullptr when there is a printer.
    static QLabel* noPrinterNotice(QWidget* parent);

    // The two dialogs, each given the printer to set up; true on OK. Tests answer them.
    std::function<bool(QPrinter&, QWidget*)> askPrint;
    std::function<bool(QPrinter&, QWidget*)> askPageSetup;

private:
    QPrinter m_printer;
};

} // namespace talvora
