#pragma once
// TForm4, the print preview: the handout of the scenes in the print list as it will be
// printed, rebuilt whenever a choice changes (arrangement, size, colours); a print list that
// grows from big and small scene choices; printing as one job and page setup. Rebuilding lets
// events through between scenes, so its gauge moves and the window can close meanwhile.
#include "library/SceneCatalogue.h"
#include "tools/print/DocumentPrinter.h"
#include "tools/print/HandoutLayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

namespace talvora {

// What the opener hands over: the first scene and the colours of its word labels.
struct PrintPreviewStart {
    QString bigScene;
    QString smallScene;
    QString entryName;
    QColor japanese;
    QColor chinese;
    int reading = 1; // ShowReading: what is printed above the Japanese
};

class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    PrintPreviewWindow(PackageEntries& content, const SceneCatalogue& catalogue, const PrintPreviewStart& start,
                       QWidget* parent = nullptr);

    DocumentPrinter& printer() { return m_printer; }
    const PrintList& printList() const { return m_list; }
    QTextDocument& document();
    const QString& heading() const { return m_layout.lastHeading(); }
    // The refused-duplicate warning; tests answer it.
    std::function<void(const QString&)> warn;

    // The first showing: the preview, full screen, the choices preset to the handed scene.
    void FormShow();
    void Regenerate();
    void SAddBtnClick();
    void SDelBtnClick();
    void PrintBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HandoutStyle style() const;
    void SetBusy(bool enabled);
    void PrintBigSceneChange();
    void PrintSmallSceneListBoxClick();
    void PrintSceneListListBoxClick();
    void setColour(QToolButton* button, const QColor& colour);
    QToolButton* colourButton(const char* name, const QColor& automatic);

    const SceneCatalogue& m_catalogue;
    HandoutLayout m_layout;
    PrintList m_list;
    DocumentPrinter m_printer;
    PrintPreviewStart m_start;
    bool m_choicesReady = false;
    bool m_closing = false;
    bool m_shownOnce = false;

    QPushButton* m_close;
    QPushButton* m_print;
    QComboBox* m_arrangement;
    QComboBox* m_size;
    QCheckBox* m_colour;
    QToolButton* m_japaneseColour;
    QToolButton* m_chineseColour;
    QList<QLabel*> m_colourLabels;
    QCheckBox* m_wrap;
    QCheckBox* m_multiple;
    QTextEdit* m_preview;
    QWidget* m_panel;
    QListWidget* m_sceneList;
    QCheckBox* m_live;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_regenerate;
    QProgressBar* m_gauge;
    QComboBox* m_bigScene;
    QListWidget* m_smallScene;
    QList<QWidget*> m_busyControls;
};

} // namespace talvora
