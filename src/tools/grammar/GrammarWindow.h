#pragma once
// TForm13, the grammar compendium: the topic list on the left, the selected topic's text on
// the right (read-only, wrapped unless the user turns wrapping off), a font choice, printing
// and page setup. It does not pause the reading.
#include "reader/ToolFrame.h"
#include "tools/grammar/GrammarNotes.h"
#include "tools/print/DocumentPrinter.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QTextEdit;

namespace talvora {

class GrammarWindow : public QDialog {
    Q_OBJECT
public:
    GrammarWindow(PackageEntries& content, QWidget* parent = nullptr);

    // Over the reader: its own title, reading goes on.
    static ToolWindowStyle style();

    DocumentPrinter& printer() { return m_printer; }
    // The print job's title: the program's title, "-" and the selected topic.
    QString jobTitle() const;

    void YFListListBoxClick();
    void ZDHuanHangClick();
    void YFMeanFontClick();
    void YFMeanPrintClick();

private:
    GrammarNotes m_notes;
    DocumentPrinter m_printer;
    QListWidget* m_list;
    QTextEdit* m_text;
    QCheckBox* m_wrap;
};

} // namespace talvora
