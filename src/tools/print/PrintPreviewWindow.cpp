#include "tools/print/PrintPreviewWindow.h"

#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "support/Trace.h"
#include "tools/ToolWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

QComboBox* comboBox(QWidget* parent, const char* name, Text items, Text hint, int index)
{
    auto* c = named(new QComboBox(parent), name, hint);
    c->addItems(tx(items).split(u'|'));
    c->setCurrentIndex(index);
    return c;
}

} // namespace

PrintPreviewWindow::PrintPreviewWindow(PackageEntries& content, const SceneCatalogue& catalogue,
                                       const PrintPreviewStart& start, QWidget* parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
    , m_layout(content)
    , m_start(start)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(tx(Text::PrintPreviewCaption));
    warn = [this](const QString& message) {
        showMessage(QMessageBox::Warning, tx(Text::PrintPreviewCaption), message, QMessageBox::Ok, this);
    };

    m_close = pushButton(this, "CloseBtn", Text::PreviewClose, Text::PreviewCloseHint);
    m_print = pushButton(this, "PrintBtn", Text::PreviewPrint, Text::PreviewPrintHint);
    auto* pageSetup = pushButton(this, "PageSetupDlgBtn", Text::PreviewPageSetup, Text::PreviewPageSetup);
    m_arrangement = comboBox(this, "PrintPaiLie", Text::PreviewArrangements, Text::PreviewArrangementHint, 0);
    m_size = comboBox(this, "PrintFontSize", Text::PreviewSizes, Text::PreviewSizeHint, 1);
    m_colour = checkBox(this, "SKPrintColor", Text::PreviewColour, Text::PreviewColourHint, true);
    m_colourLabels = {new QLabel(tx(Text::PreviewJapaneseColour), this), new QLabel(tx(Text::PreviewChineseColour), this)};
    HandoutStyle automatic;
    m_japaneseColour = colourButton("EFontColor", automatic.japanese);
    m_chineseColour = colourButton("CFontColor", automatic.chinese);
    setColour(m_japaneseColour, start.japanese.isValid() ? start.japanese : automatic.japanese);
    setColour(m_chineseColour, start.chinese.isValid() ? start.chinese : automatic.chinese);
    m_wrap = checkBox(this, "SKHuanHan", Text::PreviewWrap, Text::PreviewWrap, false);
    m_multiple = checkBox(this, "SKPrintMLine", Text::PreviewMultiple, Text::PreviewMultiple, true);

    m_preview = named(new QTextEdit(this), "SKPrint");
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    m_preview->setFont(QFont(tx(Text::DefaultChineseFont)));

    m_panel = named(new QWidget(this), "PrintMPanel");
    auto* listLabel = new QLabel(tx(Text::PreviewListLabel), m_panel);
    m_sceneList = named(new QListWidget(m_panel), "PrintSceneList");
    m_live = checkBox(m_panel, "SKShiShi", Text::PreviewLive, Text::PreviewLiveHint, true);
    m_add = pushButton(m_panel, "SAddBtn", Text::PreviewAdd, Text::PreviewAddHint);
    m_delete = pushButton(m_panel, "SDelBtn", Text::PreviewDelete, Text::PreviewDeleteHint);
    m_delete->setEnabled(false);
    // Pressing it leaves the focus in the list, whose leaving disables it.
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_regenerate = pushButton(m_panel, "PrintPreviewBtn", Text::PreviewRegenerate, Text::PreviewRegenerateHint);
    m_gauge = named(new QProgressBar(m_panel), "PrintJD");
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_gauge->hide();
    auto* bigLabel = new QLabel(tx(Text::PreviewBigScene), m_panel);
    m_bigScene = named(new QComboBox(m_panel), "PrintBigScene");
    auto* smallLabel = new QLabel(tx(Text::PreviewSmallScene), m_panel);
    m_smallScene = named(new QListWidget(m_panel), "PrintSmallScene");

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_close, m_print, pageSetup, m_arrangement, m_size, m_colour,
                                                     m_colourLabels[0], m_japaneseColour, m_colourLabels[1],
                                                     m_chineseColour, m_wrap, m_multiple})
        tools->addWidget(w);
    if (QLabel* notice = DocumentPrinter::noPrinterNotice(this))
        tools->addWidget(notice, 1);
    else
        tools->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_regenerate);
    buttons->addWidget(m_gauge);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(listLabel);
    panel->addWidget(m_sceneList, 1);
    panel->addWidget(m_live);
    panel->addLayout(buttons);
    panel->addWidget(bigLabel);
    panel->addWidget(m_bigScene);
    panel->addWidget(smallLabel);
    panel->addWidget(m_smallScene, 2);
    m_panel->setFixedWidth(280);
    auto* body = new QHBoxLayout;
    body->addWidget(m_preview, 1);
    body->addWidget(m_panel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(tools);
    all->addLayout(body, 1);

    m_busyControls = {m_close,    m_print,     m_arrangement, m_size,      m_colour,           m_wrap,
                      m_multiple, m_sceneList, m_bigScene,    m_smallScene, listLabel,         bigLabel,
                      smallLabel, m_colourLabels[0], m_colourLabels[1], m_japaneseColour, m_chineseColour};

    // Opening hands over the first scene of the print list.
    const QString item = start.bigScene + u'-' + start.smallScene;
    m_list.add({item, start.entryName});
    m_sceneList->addItem(item);
    m_sceneList->setToolTip(item);
    m_sceneList->setCurrentRow(0);
    m_bigScene->addItems(m_catalogue.MBigScene.Lines);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &PrintPreviewWindow::PrintBtnClick);
    connect(pageSetup, &QPushButton::clicked, this, [this] { m_printer.pageSetup(this); });
    connect(m_arrangement, &QComboBox::currentIndexChanged, this, &PrintPreviewWindow::Regenerate);
    connect(m_size, &QComboBox::currentIndexChanged, this, &PrintPreviewWindow::Regenerate);
    connect(m_colour, &QCheckBox::toggled, this, &PrintPreviewWindow::Regenerate);
    connect(m_wrap, &QCheckBox::toggled, this,
            [this](bool on) { m_preview->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); });
    connect(m_multiple, &QCheckBox::toggled, m_panel, &QWidget::setVisible);
    connect(m_bigScene, &QComboBox::currentIndexChanged, this, &PrintPreviewWindow::PrintBigSceneChange);
    connect(m_smallScene, &QListWidget::currentRowChanged, this, &PrintPreviewWindow::PrintSmallSceneListBoxClick);
    connect(m_smallScene, &QListWidget::itemClicked, this, &PrintPreviewWindow::PrintSmallSceneListBoxClick);
    connect(m_smallScene, &QListWidget::itemDoubleClicked, this, &PrintPreviewWindow::SAddBtnClick);
    connect(m_add, &QPushButton::clicked, this, &PrintPreviewWindow::SAddBtnClick);
    connect(m_delete, &QPushButton::clicked, this, &PrintPreviewWindow::SDelBtnClick);
    connect(m_regenerate, &QPushButton::clicked, this, &PrintPreviewWindow::Regenerate);
    connect(m_sceneList, &QListWidget::itemClicked, this, &PrintPreviewWindow::PrintSceneListListBoxClick);
    connect(m_sceneList, &QListWidget::currentRowChanged, this, &PrintPreviewWindow::PrintSceneListListBoxClick);
    m_sceneList->installEventFilter(this);
}

QTextDocument& PrintPreviewWindow::document()
{
    return *m_preview->document();
}

QToolButton* PrintPreviewWindow::colourButton(const char* name, const QColor& automatic)
{
    auto* b = named(new QToolButton(this), name);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(b);
    menu->addAction(tx(Text::PreviewAutomaticColour), this, [this, b, automatic] { setColour(b, automatic); });
    for (const QColor c : {QColor(Qt::black), QColor(Qt::darkBlue), QColor(Qt::darkRed), QColor(Qt::darkGreen)}) {
        QPixmap swatch(16, 16);
        swatch.fill(c);
        menu->addAction(QIcon(swatch), c.name(), this, [this, b, c] { setColour(b, c); });
    }
    menu->addAction(tx(Text::PreviewOtherColour), b, &QToolButton::click);
    b->setMenu(menu);
    connect(b, &QToolButton::clicked, this, [this, b] {
        if (const auto chosen = chooseColor(this, b->property("colour").value<QColor>(), tx(Text::ColorDialogTitle)))
            setColour(b, *chosen);
    });
    return b;
}

void PrintPreviewWindow::setColour(QToolButton* button, const QColor& colour)
{
    const bool changed = button->property("colour").value<QColor>() != colour;
    button->setProperty("colour", colour);
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    if (changed && m_shownOnce)
        Regenerate();
}

HandoutStyle PrintPreviewWindow::style() const
{
    HandoutStyle s;
    s.arrangement = static_cast<Arrangement>(m_arrangement->currentIndex());
    s.sizeIndex = m_size->currentIndex();
    s.colour = m_colour->isChecked();
    s.japanese = m_japaneseColour->property("colour").value<QColor>();
    s.chinese = m_chineseColour->property("colour").value<QColor>();
    s.reading = m_start.reading;
    return s;
}

void PrintPreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce)
        FormShow();
}

void PrintPreviewWindow::FormShow()
{
    m_shownOnce = true;
    Regenerate();
    // The whole work area: maximised where a window manager draws a frame around it (the
    // screen's size and a title bar would push its bottom off the screen).
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    m_bigScene->setCurrentIndex(std::max<qsizetype>(0, m_catalogue.MBigScene.Lines.indexOf(m_start.bigScene)));
    m_choicesReady = true;
    PrintBigSceneChange();
    const QList<QListWidgetItem*> found = m_smallScene->findItems(m_start.smallScene, Qt::MatchExactly);
    if (!found.isEmpty())
        m_smallScene->setCurrentItem(found.first());
}

void PrintPreviewWindow::done(int result)
{
    m_closing = true;
    QDialog::done(result);
}

void PrintPreviewWindow::SetBusy(bool enabled)
{
    for (QWidget* w : std::as_const(m_busyControls))
        w->setEnabled(enabled);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_regenerate)})
        w->setVisible(enabled);
    if (enabled) {
        const bool colour = m_colour->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(m_colourLabels[0]), static_cast<QWidget*>(m_colourLabels[1]),
                           static_cast<QWidget*>(m_japaneseColour), static_cast<QWidget*>(m_chineseColour)})
            w->setEnabled(colour);
    }
}

void PrintPreviewWindow::Regenerate()
{
    SetBusy(false);
    m_gauge->setRange(0, std::max(0, m_list.size() - 1));
    m_gauge->setValue(0);
    m_gauge->setVisible(m_list.size() > 1);
    QStringList items;
    for (const PrintEntry& e : m_list.entries())
        items << e.item;
    trace::write(QStringLiteral("print"), QStringLiteral("regenerate"), items.join(u','));
    m_layout.regenerate(document(), m_list.entries(), style(), [this](int k) {
        QCoreApplication::processEvents();
        if (m_closing)
            return false;
        m_gauge->setValue(k);
        return true;
    });
    m_preview->moveCursor(QTextCursor::Start);
    m_gauge->hide();
    SetBusy(true);
}

void PrintPreviewWindow::PrintBigSceneChange()
{
    if (!m_choicesReady)
        return;
    m_bigScene->setToolTip(m_bigScene->currentText());
    m_smallScene->clear();
    const int big = m_bigScene->currentIndex();
    if (big >= 0)
        m_smallScene->addItems(m_catalogue.smallSceneTitles(big));
    m_smallScene->setCurrentRow(0);
    PrintSmallSceneListBoxClick();
}

void PrintPreviewWindow::PrintSmallSceneListBoxClick()
{
    const QListWidgetItem* item = m_smallScene->currentItem();
    m_add->setEnabled(item != nullptr);
    m_smallScene->setToolTip(item ? item->text() : QString());
}

void PrintPreviewWindow::SAddBtnClick()
{
    m_add->setEnabled(false);
    const int big = m_bigScene->currentIndex();
    const int small = m_smallScene->currentRow();
    if (big < 0 || small < 0)
        return;
    const QString item = m_bigScene->currentText() + u'-' + m_smallScene->currentItem()->text();
    if (!m_list.add({item, SceneCatalogue::sentenceEntry(big, small)})) {
        QApplication::beep();
        warn(tx(Text::PrintDuplicateScene).arg(item));
        return;
    }
    m_sceneList->addItem(item);
    m_regenerate->setEnabled(true);
    if (m_live->isChecked())
        Regenerate();
}

void PrintPreviewWindow::PrintSceneListListBoxClick()
{
    const int row = m_sceneList->currentRow();
    m_delete->setEnabled(m_list.canDelete(row));
    if (const QListWidgetItem* item = m_sceneList->currentItem())
        m_sceneList->setToolTip(item->text());
}

bool PrintPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sceneList && event->type() == QEvent::FocusOut)
        m_delete->setEnabled(false); // PrintSceneListExit
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewWindow::SDelBtnClick()
{
    m_delete->setEnabled(false);
    const int row = m_sceneList->currentRow();
    if (!m_list.remove(row))
        return;
    delete m_sceneList->takeItem(row);
    if (m_live->isChecked())
        Regenerate();
    PrintSceneListListBoxClick();
}

void PrintPreviewWindow::PrintBtnClick()
{
    m_printer.print(this, document(), HandoutLayout::jobTitle(heading()));
}

} // namespace talvora
