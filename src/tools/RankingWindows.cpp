#include "tools/RankingWindows.h"

#include "reader/LxBalloonHint.h"
#include "support/ModalLoop.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Narrow enough that the window fits an 800-pixel-wide screen.
const int kColumnWidths[] = {44, 56, 44, 56, 56, 56, 56, 48, 48, 130, 120};

} // namespace

QStringList RankingWindow::readFile(const QString& path)
{
    TLxJS file;
    return file.loadFromFile(path) ? file.Lines : QStringList();
}

RankingWindow::RankingWindow(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
    , m_table(lines)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(tx(Text::RankingCaption));
    m_list->setObjectName(QStringLiteral("PHList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels(tx(Text::RankingColumnCaptions).split(u'|'));
    int width = 0;
    for (int c = 0; c < ranking::kShownColumns; ++c) {
        m_list->setColumnWidth(c, kColumnWidths[c]);
        width += kColumnWidths[c];
    }
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(true);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_table.clickHeader(column);
        fill();
    });
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_list->setToolTip(m_table.rowHint(m_list->indexOfTopLevelItem(item)));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(width + 40, 360);
    fill();
}

void RankingWindow::fill()
{
    m_list->clear();
    for (const ranking::Table::Row& row : m_table.rows())
        m_list->addTopLevelItem(new QTreeWidgetItem(row.columns));
}

NameEntryWindow::NameEntryWindow(ranking::Result result, Storage storage, QWidget* parent)
    : QDialog(parent)
    , m_result(std::move(result))
    , m_storage(std::move(storage))
    , m_name(new QLineEdit(this))
    , m_balloon(new LxBalloonHint(this))
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(tx(Text::NameEntryCaption));
    m_name->setObjectName(QStringLiteral("UNEdit"));
    m_name->setText(m_storage.userName);
    auto* ok = new QPushButton(tx(Text::NameEntryOk), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tx(Text::NameEntryCancel), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &NameEntryWindow::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_name, &QLineEdit::returnPressed, this, &NameEntryWindow::OKBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tx(Text::NameEntryPrompt), this));
    layout->addWidget(m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    if (!m_storage.showRanking)
        m_storage.showRanking = [this](const QStringList& lines) {
            RankingWindow ranking(lines, this);
            runModal(ranking);
        };
}

void NameEntryWindow::OKBtnClick()
{
    m_balloon->CancelHint();
    if (m_name->text().trimmed().isEmpty()) {
        m_balloon->ActivateHint(m_name, tx(Text::NameBlankTitle), tx(Text::NameBlankText), 6000);
        m_name->setFocus();
        return;
    }
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString when = locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
    const QString name = m_name->text();
    TLxJS file;
    if (QFileInfo::exists(m_storage.rankingFile) && !file.loadFromFile(m_storage.rankingFile)) {
        m_storage.showError(tx(Text::RankingWriteFailed).arg(m_storage.rankingFile));
        return;
    }
    file.Lines.append(ranking::resultLine(when, name, m_result));
    // Written whole through a temporary file: a crash keeps the earlier results.
    if (!file.saveToFile(m_storage.rankingFile)) {
        m_storage.showError(tx(Text::RankingWriteFailed).arg(m_storage.rankingFile));
        return;
    }
    trace::write(QStringLiteral("ranking"), QStringLiteral("save"), name);
    m_storage.showRanking(file.Lines);
    if (m_storage.saveUserName)
        m_storage.saveUserName(name);
    accept();
}

} // namespace talvora
