#include "tools/grammar/GrammarWindow.h"

#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "tools/ToolWidgets.h"
#include "tools/print/HandoutLayout.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace talvora {

namespace {
// The topic list takes at most this much of an 800-pixel-wide window.
constexpr int kWidestTopicList = 300;
} // namespace

GrammarWindow::GrammarWindow(PackageEntries& content, QWidget* parent)
    : QDialog(parent)
    , m_notes(content)
    , m_list(new QListWidget(this))
    , m_text(new QTextEdit(this))
    , m_wrap(checkBox(this, "ZDHuanHang", Text::GrammarWrap, std::nullopt, true))
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(tx(Text::GrammarTitle));
    m_list->setObjectName(QStringLiteral("YFList"));
    m_list->addItems(m_notes.topics());
    // The topics whole, without a sideways scroll bar; a long one is cut short at its end.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setMinimumWidth(std::min(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth()
                                         + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4,
                                     kWidestTopicList));
    m_text->setObjectName(QStringLiteral("YFMean"));
    m_text->setReadOnly(true);
    QFont font(tx(Text::DefaultChineseFont));
    font.setPixelSize(16);
    m_text->setFont(font);

    QPushButton* fontButton = pushButton(this, "YFMeanFont", Text::GrammarFont);
    QPushButton* print = pushButton(this, "YFMeanPrint", Text::GrammarPrint, Text::GrammarPrintHint);
    QPushButton* pageSetup = pushButton(this, "YFMeanPageSetup", Text::GrammarPageSetup, Text::GrammarPageSetupHint);
    QPushButton* close = pushButton(this, "CloseBtn", Text::GrammarClose);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tx(Text::GrammarTopicsLabel), this));
    left->addWidget(m_list);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tx(Text::GrammarTextLabel), this));
    right->addWidget(m_text);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 0);
    panes->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_wrap);
    buttons->addWidget(fontButton);
    buttons->addWidget(print);
    buttons->addWidget(pageSetup);
    if (QLabel* notice = DocumentPrinter::noPrinterNotice(this))
        buttons->addWidget(notice, 1);
    else
        buttons->addStretch(1);
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(panes, 1);
    all->addLayout(buttons);
    resize(860, 580);

    connect(m_list, &QListWidget::currentRowChanged, this, &GrammarWindow::YFListListBoxClick);
    connect(m_wrap, &QCheckBox::toggled, this, &GrammarWindow::ZDHuanHangClick);
    connect(fontButton, &QPushButton::clicked, this, &GrammarWindow::YFMeanFontClick);
    connect(print, &QPushButton::clicked, this, &GrammarWindow::YFMeanPrintClick);
    connect(pageSetup, &QPushButton::clicked, this, [this] { m_printer.pageSetup(this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

ToolWindowStyle GrammarWindow::style()
{
    ToolWindowStyle s;
    s.title = Text::GrammarTitle;
    s.caption = Text::GrammarTitle;
    return s;
}

QString GrammarWindow::jobTitle() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return HandoutLayout::jobTitle(item ? item->text() : QString());
}

void GrammarWindow::YFListListBoxClick()
{
    const QListWidgetItem* item = m_list->currentItem();
    m_list->setToolTip(item ? item->text() : QString());
    if (m_notes.load(m_list->currentRow(), *m_text->document()))
        m_text->moveCursor(QTextCursor::Start);
}

void GrammarWindow::ZDHuanHangClick()
{
    m_text->setLineWrapMode(m_wrap->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void GrammarWindow::YFMeanFontClick()
{
    if (const auto font = chooseFont(this, m_text->font(), tx(Text::FontDialogTitle)))
        m_text->setFont(*font);
}

void GrammarWindow::YFMeanPrintClick()
{
    m_printer.print(this, *m_text->document(), jobTitle());
}

} // namespace talvora
