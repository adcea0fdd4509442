#include "tools/fulltext/FullTextWindow.h"

#include "reader/RubyDelegate.h"
#include "reader/cast/CharacterCast.h"
#include "support/TextTable.h"
#include "tools/ToolWidgets.h"
#include "tools/print/PrintPreviewWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace talvora {

namespace {

QSpinBox* spinBox(QWidget* parent, const char* name, Text hint, int value)
{
    auto* s = named(new QSpinBox(parent), name, hint);
    s->setRange(1, 10);
    s->setValue(value);
    return s;
}

// A captioned panel around one widget.
QWidget* panel(QWidget* parent, const char* name, QLabel* caption, QWidget* content)
{
    auto* p = named(new QWidget(parent), name);
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(0, 0, 0, 0);
    caption->setParent(p);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    content->setParent(p);
    layout->addWidget(content, 1);
    return p;
}

} // namespace

FullTextWindow::FullTextWindow(const FullTextSetup& setup, QWidget* parent)
    : QDialog(parent)
    , m_setup(setup)
    , m_reader(new FullTextReader(setup.engine, setup.host, setup.settings, this))
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(tx(Text::FullTextTitle));

    m_autoRead = checkBox(this, "AutoReadSentence", Text::FullTextAutoRead, Text::FullTextAutoRead, true);
    m_loop = checkBox(this, "RepeatReadSentence", Text::FullTextLoop, Text::FullTextLoop, true);
    m_repeats = spinBox(this, "AgentRepeat", Text::FullTextRepeatsHint, std::clamp(setup.settings.AgentRepeat, 1, 10));
    m_interval = spinBox(this, "AgentInterval", Text::FullTextIntervalHint, 2);
    auto* preview = pushButton(this, "bsSkinSpeedButton1", Text::FullTextPreview, Text::FullTextPreviewHint);
    m_balloon = checkBox(this, "AutoShowBalloon", Text::FullTextBalloon, Text::FullTextBalloonHint, false);

    auto* choices = new QWidget(this);
    auto* grid = new QVBoxLayout(choices);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(m_autoRead);
    row1->addWidget(m_loop);
    row1->addWidget(m_balloon);
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(tx(Text::FullTextRepeats), choices));
    row2->addWidget(m_repeats);
    row2->addWidget(new QLabel(tx(Text::FullTextTimes), choices));
    row2->addSpacing(12);
    row2->addWidget(new QLabel(tx(Text::FullTextInterval), choices));
    row2->addWidget(m_interval);
    row2->addWidget(new QLabel(tx(Text::FullTextSeconds), choices));
    row2->addSpacing(12);
    row2->addWidget(preview);
    row2->addStretch(1);
    grid->addLayout(row1);
    grid->addLayout(row2);

    // The word bar: two labels placed by hand, so a long sentence reaches past the edge.
    m_toolPanel = named(new QWidget(this), "ToolPanel");
    m_toolPanel->setMinimumHeight(84);
    m_toolPanel->setAutoFillBackground(true);
    m_englishWord = named(new QLabel(m_toolPanel), "EnglishWord");
    m_chineseWord = named(new QLabel(m_toolPanel), "ChineseWord");
    for (auto [label, from] : {std::pair{m_englishWord, &setup.japaneseLabel}, std::pair{m_chineseWord, &setup.chineseLabel}}) {
        label->setFont(from->font());
        label->setPalette(from->palette());
        label->move(8, 0);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(choices);
    top->addWidget(m_toolPanel, 1);

    m_tree = named(new QTreeWidget(this), "SKTree");
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(19);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeCaption = new QLabel(tx(Text::FullTextTreeCaption));
    m_eText = named(new QListWidget, "SKEText");
    m_cText = named(new QListWidget, "SKCText");
    m_eText->setItemDelegate(new RubyDelegate([this] { return readingMarks(m_setup.settings.ShowReading); }, m_eText));
    auto* texts = new QSplitter(Qt::Vertical);
    texts->addWidget(panel(texts, "ETextPanel", new QLabel(tx(Text::FullTextJapanese)), m_eText));
    texts->addWidget(panel(texts, "CTextPanel", new QLabel(tx(Text::FullTextChinese)), m_cText));
    texts->setStretchFactor(0, 1);
    texts->setStretchFactor(1, 1);
    auto* splitter = named(new QSplitter(Qt::Horizontal, this), "bsSkinSplitter1");
    splitter->addWidget(panel(splitter, "TreePanel", m_treeCaption, m_tree));
    splitter->addWidget(texts);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(splitter, 1);

    connect(m_autoRead, &QCheckBox::toggled, this, [this](bool on) { m_reader->autoRead = on; });
    connect(m_loop, &QCheckBox::toggled, this, [this](bool on) { m_reader->looping = on; });
    connect(m_balloon, &QCheckBox::toggled, this, [this](bool on) { m_reader->balloon = on; });
    connect(m_repeats, &QSpinBox::valueChanged, this, [this](int n) { m_reader->repeats = n; });
    connect(m_interval, &QSpinBox::valueChanged, m_reader, &FullTextReader::setIntervalSeconds);
    m_reader->repeats = m_repeats->value();
    connect(preview, &QPushButton::clicked, this, &FullTextWindow::openPrintPreview);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { SKTreeChange(node); });
    for (QListWidget* list : {m_eText, m_cText})
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { listClick(list->row(item)); });
    connect(m_reader, &FullTextReader::reading, this, &FullTextWindow::showReading);

    LoadSceneTree();
}

ToolWindowStyle FullTextWindow::style()
{
    ToolWindowStyle s;
    s.pausesReading = true;
    s.toolMode = true;
    s.holdsCharacters = true;
    s.title = Text::FullTextTitle;
    s.caption = Text::FullTextTitle;
    return s;
}

void FullTextWindow::placeCharacters(CharacterCast& cast, const QDialog&)
{
    const QSize screen = cast.screenSize();
    if (agent::AgentCharacter* a = cast.character(Speaker::A)) {
        a->setLeft(100);
        a->setTop(static_cast<qint16>(screen.height() - a->Height() - 58));
    }
    if (agent::AgentCharacter* b = cast.character(Speaker::B)) {
        b->setLeft(static_cast<qint16>(screen.width() - b->Width() - 100));
        b->setTop(static_cast<qint16>(screen.height() - b->Height() - 58));
    }
}

void FullTextWindow::LoadSceneTree()
{
    const QString entry = tx(Text::SceneTreeEntry);
    if (!m_setup.content.hasEntry(entry))
        return;
    TLxJS outline;
    outline.loadFromBytes(m_setup.content.extract(entry));
    QTreeWidgetItem* root = nullptr;
    for (const QString& line : std::as_const(outline.Lines)) {
        qsizetype level = 0;
        while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
            ++level;
        const QString text = line.mid(level);
        if (level == 0 || !root)
            root = new QTreeWidgetItem(m_tree, {text});
        else
            new QTreeWidgetItem(root, {text});
    }
}

void FullTextWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_reader->isShown())
        return;
    m_reader->setShown(true);
    if (const QScreen* s = screen())
        setGeometry(s->geometry());
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0); first && first->childCount() > 0)
        m_tree->setCurrentItem(first->child(0));
}

QString FullTextWindow::SceneEntryName(const QString& bigScene, const QString& smallScene) const
{
    const int big = static_cast<int>(m_setup.catalogue.MBigScene.Lines.indexOf(bigScene));
    if (big < 0)
        return {};
    const int small = static_cast<int>(m_setup.catalogue.smallSceneTitles(big).indexOf(smallScene));
    return small < 0 ? QString() : SceneCatalogue::sentenceEntry(big, small);
}

void FullTextWindow::SKTreeChange(QTreeWidgetItem* node)
{
    m_eText->setToolTip({});
    m_cText->setToolTip({});
    m_reader->resetRepeats();
    if (!node)
        return;
    node->setExpanded(true);
    if (!node->parent())
        return;
    m_bigScene = node->parent()->text(0);
    m_smallScene = node->text(0);
    m_treeCaption->setText(m_bigScene + QStringLiteral(" - ") + m_smallScene);
    const QString entry = SceneEntryName(m_bigScene, m_smallScene);
    const auto pairs = entry.isEmpty() ? std::nullopt : readSentenceEntry(m_setup.content, entry);
    if (pairs) {
        m_eText->clear();
        m_cText->clear();
        for (const SentencePair& p : *pairs) {
            m_eText->addItem(p.japanese);
            m_cText->addItem(p.chinese);
        }
    }
    ShowShownSentence(0);
    selectInLists(0);
    m_reader->startScene(pairs);
}

void FullTextWindow::ShowShownSentence(int index)
{
    const QListWidgetItem* japanese = m_eText->item(index);
    const QListWidgetItem* chinese = m_cText->item(index);
    m_englishWord->setText(japanese ? japanese->text() : QString());
    m_chineseWord->setText(chinese ? chinese->text() : QString());
    m_englishWord->adjustSize();
    m_chineseWord->adjustSize();
    const int top = (m_toolPanel->height() - m_chineseWord->height() - m_englishWord->height()) / 3;
    m_englishWord->move(m_englishWord->x(), top);
    m_chineseWord->move(m_chineseWord->x(), m_englishWord->height() + 2 * top);
}

void FullTextWindow::selectInLists(int index)
{
    if (m_eText->count() == 0 || m_cText->count() == 0)
        return;
    m_eText->setCurrentRow(index);
    m_cText->setCurrentRow(index);
    const QString hint = m_eText->item(index) && m_cText->item(index)
                             ? m_eText->item(index)->text() + QStringLiteral("\r\n") + m_cText->item(index)->text()
                             : QString();
    m_eText->setToolTip(hint);
    m_cText->setToolTip(hint);
}

void FullTextWindow::showReading(int index)
{
    selectInLists(index);
    ShowShownSentence(index);
    for (QLabel* label : {m_englishWord, m_chineseWord}) {
        const bool pastEdge = label->x() + label->width() + 6 > m_toolPanel->width();
        label->setToolTip(pastEdge ? label->text() : QString());
    }
}

void FullTextWindow::listClick(int index)
{
    if (m_eText->count() == 0 || index < 0)
        return;
    m_reader->clickSentence(index);
    selectInLists(index);
    ShowShownSentence(index);
    if (m_tree->focusPolicy() != Qt::NoFocus)
        m_tree->setFocus();
}

void FullTextWindow::openPrintPreview()
{
    PrintPreviewStart start{m_bigScene, m_smallScene, SceneEntryName(m_bigScene, m_smallScene),
                            m_englishWord->palette().color(QPalette::WindowText),
                            m_chineseWord->palette().color(QPalette::WindowText), m_setup.settings.ShowReading};
    ToolWindowStyle s;
    s.holdsCharacters = true;
    s.caption = Text::PrintPreviewCaption;
    m_setup.frame.open(s, {[this, start] {
                               return std::make_unique<PrintPreviewWindow>(m_setup.content, m_setup.catalogue, start, this);
                           },
                           {},
                           {}});
}

} // namespace talvora
