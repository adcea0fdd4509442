#include "tools/custom/CustomSceneWindow.h"

#include "library/SceneCatalogue.h"
#include "reader/LxBalloonHint.h"
#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "support/UserFiles.h"
#include "tools/ToolWidgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

constexpr int kBalloonMs = 6000;
// An import that takes longer than this shows its progress.
constexpr int kProgressAfterMs = 500;

QLineEdit* lineEdit(QWidget* parent, const char* name, std::optional<Text> hint = std::nullopt)
{
    return named(new QLineEdit(parent), name, hint);
}

QListWidget* listBox(QWidget* parent, const char* name)
{
    return named(new QListWidget(parent), name);
}

QString fileFilter()
{
    return tx(Text::CustomFileFilter);
}

} // namespace

// ---- The import dialog. ----

CustomImportDialog::CustomImportDialog(const QString& file, const CustomSceneLibrary::SharedLibrary& shared, QWidget* parent)
    : QDialog(parent)
    , m_dialogues(shared.dialogues)
    , m_list(listBox(this, "ImportList"))
{
    setObjectName(QStringLiteral("CustomImportDialog"));
    setWindowTitle(tx(Text::CustomImportDialogTitle));
    auto* layout = new QVBoxLayout(this);
    auto* fileLabel = new QLabel(tx(Text::CustomImportFileLabel).arg(file), this);
    fileLabel->setWordWrap(true);
    layout->addWidget(fileLabel);
    for (const auto& d : shared.dialogues) {
        auto* item = new QListWidgetItem(d.title, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        int pairs = 0;
        for (const QString& line : d.lines)
            pairs += parseSentenceLine(line) ? 1 : 0;
        item->setToolTip(tx(Text::CustomImportPairCount).arg(pairs));
    }
    layout->addWidget(m_list, 1);
    if (!shared.notes.isEmpty()) {
        auto* notes = named(new QLabel(tx(Text::CustomImportNotesLabel) + u'\n' + shared.notes.join(u'\n'), this), "ImportNotes");
        notes->setWordWrap(true);
        layout->addWidget(notes);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tx(Text::CustomImportOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ImportOk"));
    buttons->addButton(tx(Text::CustomImportCancel), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("ImportCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 360);
}

QList<CustomSceneLibrary::SharedDialogue> CustomImportDialog::chosen() const
{
    QList<CustomSceneLibrary::SharedDialogue> chosen;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            chosen.append(m_dialogues.at(i));
    return chosen;
}

// ---- The manager. ----

CustomSceneWindow::CustomSceneWindow(Context context, QWidget* parent)
    : QDialog(parent)
    , m_c(std::move(context))
    , m_library(m_c.libraryPath)
    , m_balloon(new LxBalloonHint(this))
    , m_title(lineEdit(this, "CSEdit", Text::CustomDialogueHint))
    , m_rename(pushButton(this, "CSRenameBtn", Text::CustomRename, Text::CustomRenameHint))
    , m_delete(pushButton(this, "CSDelBtn", Text::CustomDelete, Text::CustomDeleteHint))
    , m_scenes(listBox(this, "SKSceneList"))
    , m_japaneseEdit(lineEdit(this, "ETextEdit"))
    , m_chineseEdit(lineEdit(this, "CTextEdit"))
    , m_renameSentence(pushButton(this, "RenameSenBtn", Text::CustomRename, Text::CustomRenameSentenceHint))
    , m_deleteSentence(pushButton(this, "DelSenBtn", Text::CustomDelete, Text::CustomDeleteSentenceHint))
    , m_japaneseList(listBox(this, "SKEText"))
    , m_chineseList(listBox(this, "SKCText"))
    , m_path(lineEdit(this, "CSFilePath"))
    , m_close(pushButton(this, "CloseBtn", Text::CustomClose))
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(tx(Text::CustomManagerCaption));
    if (!m_c.chooseSaveFile)
        m_c.chooseSaveFile = [](QWidget* parent) {
            return chooseFiles(parent, {tx(Text::CustomSaveDialogTitle), QFileDialog::AnyFile, QFileDialog::AcceptSave,
                                        fileFilter(), UserFiles::documentsFolder(), QFileDialog::DontConfirmOverwrite})
                .value(0);
        };
    if (!m_c.chooseOpenFile)
        m_c.chooseOpenFile = [](QWidget* parent) {
            return chooseFiles(parent, {tx(Text::CustomOpenDialogTitle), QFileDialog::ExistingFile,
                                        QFileDialog::AcceptOpen, fileFilter(), UserFiles::documentsFolder()})
                .value(0);
        };
    if (!m_c.runImport)
        m_c.runImport = [](CustomImportDialog& dialog) { return runModal(dialog) == QDialog::Accepted; };

    QPushButton* add = pushButton(this, "CSAddBtn", Text::CustomAdd, Text::CustomAddHint);
    QPushButton* addSentence = pushButton(this, "AddSenBtn", Text::CustomAdd, Text::CustomAddSentenceHint);
    QPushButton* saveAs = pushButton(this, "bsSkinSpeedButton1", Text::CustomSaveAs, Text::CustomSaveAsHint);
    QPushButton* import = pushButton(this, "ImportBtn", Text::CustomImport, Text::CustomImportHint);
    m_rename->setEnabled(false);
    m_delete->setEnabled(false);
    m_renameSentence->setEnabled(false);
    m_deleteSentence->setEnabled(false);
    // The library's limits, so that a pasted text never reaches them.
    m_title->setMaxLength(CustomSceneLibrary::kMaxTitleLength);
    m_japaneseEdit->setMaxLength(CustomSceneLibrary::kMaxSentenceLength);
    m_chineseEdit->setMaxLength(CustomSceneLibrary::kMaxSentenceLength);
    m_path->setReadOnly(true);
    m_path->setText(m_library.path());
    m_path->setToolTip(m_library.path());
    auto* dropIn = named(new QLabel(tx(Text::CustomDropInHint).arg(m_c.importFolder), this), "DropInHint");
    dropIn->setWordWrap(true);
    dropIn->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* openFolder = pushButton(this, "OpenFolderBtn", Text::CustomOpenFolder, Text::CustomOpenFolderHint);
    connect(openFolder, &QPushButton::clicked, this, [this] {
        if (m_c.openFolder)
            m_c.openFolder(m_c.importFolder);
    });

    auto* left = new QGridLayout;
    left->addWidget(new QLabel(tx(Text::CustomDialogueLabel), this), 0, 0, 1, 3);
    left->addWidget(m_title, 1, 0, 1, 3);
    left->addWidget(add, 2, 0);
    left->addWidget(m_rename, 2, 1);
    left->addWidget(m_delete, 2, 2);
    left->addWidget(new QLabel(tx(Text::CustomListLabel), this), 3, 0, 1, 3);
    left->addWidget(m_scenes, 4, 0, 1, 3);
    left->addWidget(dropIn, 5, 0, 1, 3);
    left->addWidget(openFolder, 6, 0);
    left->setRowStretch(4, 1);

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(tx(Text::CustomJapaneseLabel), this), 0, 0);
    right->addWidget(m_japaneseEdit, 0, 1, 1, 3);
    right->addWidget(new QLabel(tx(Text::CustomChineseLabel), this), 1, 0);
    right->addWidget(m_chineseEdit, 1, 1, 1, 3);
    auto* sentenceButtons = new QHBoxLayout;
    sentenceButtons->addStretch(1);
    sentenceButtons->addWidget(addSentence);
    sentenceButtons->addWidget(m_renameSentence);
    sentenceButtons->addWidget(m_deleteSentence);
    right->addLayout(sentenceButtons, 2, 0, 1, 4);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tx(Text::CustomJapaneseLabel), this), 0, 0);
    lists->addWidget(new QLabel(tx(Text::CustomChineseLabel), this), 0, 1);
    lists->addWidget(m_japaneseList, 1, 0);
    lists->addWidget(m_chineseList, 1, 1);
    right->addLayout(lists, 3, 0, 1, 4);
    right->setRowStretch(3, 1);
    right->setColumnStretch(1, 1);

    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 1);
    panes->addLayout(right, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tx(Text::CustomPathLabel), this));
    bottom->addWidget(m_path, 1);
    bottom->addWidget(saveAs);
    bottom->addWidget(import);
    bottom->addWidget(m_close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(panes, 1);
    all->addLayout(bottom);
    resize(760, 471);

    showTitles(-1);
    connect(add, &QPushButton::clicked, this, &CustomSceneWindow::CSAddBtnClick);
    connect(m_rename, &QPushButton::clicked, this, &CustomSceneWindow::CSRenameBtnClick);
    connect(m_delete, &QPushButton::clicked, this, &CustomSceneWindow::CSDelBtnClick);
    connect(m_scenes, &QListWidget::itemClicked, this, &CustomSceneWindow::SelectDialogue);
    connect(m_japaneseList, &QListWidget::itemClicked, this, &CustomSceneWindow::SKETextListBoxClick);
    connect(m_chineseList, &QListWidget::itemClicked, this, &CustomSceneWindow::SKCTextListBoxClick);
    connect(addSentence, &QPushButton::clicked, this, &CustomSceneWindow::AddSenBtnClick);
    connect(m_renameSentence, &QPushButton::clicked, this, &CustomSceneWindow::RenameSenBtnClick);
    connect(m_deleteSentence, &QPushButton::clicked, this, &CustomSceneWindow::DelSenBtnClick);
    connect(m_japaneseEdit, &QLineEdit::textChanged, this, [this] { CTextEditChange(m_japaneseEdit); });
    connect(m_chineseEdit, &QLineEdit::textChanged, this, [this] { CTextEditChange(m_chineseEdit); });
    connect(saveAs, &QPushButton::clicked, this, &CustomSceneWindow::saveLibraryCopy);
    connect(import, &QPushButton::clicked, this, &CustomSceneWindow::ImportBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    if (m_c.prepare)
        m_c.prepare(*this);
}

CustomSceneWindow::~CustomSceneWindow()
{
    m_balloon->CancelHint();
}

ToolWindowStyle CustomSceneWindow::style()
{
    ToolWindowStyle style;
    style.pausesReading = true;
    style.toolMode = true;
    style.title = Text::CustomManagerTitle;
    style.caption = Text::CustomManagerCaption;
    return style;
}

void CustomSceneWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SelectDialogue();
}

int CustomSceneWindow::selectedDialogue() const
{
    return m_scenes->currentRow() >= 0 && m_scenes->currentItem() && m_scenes->currentItem()->isSelected()
        ? m_scenes->currentRow()
        : -1;
}

void CustomSceneWindow::showTitles(int selected)
{
    m_scenes->clear();
    m_scenes->addItems(m_library.titles());
    if (selected >= 0 && selected < m_scenes->count())
        m_scenes->setCurrentRow(selected);
}

void CustomSceneWindow::showChange(int selected)
{
    ClearSentenceLists();
    showTitles(selected);
    SelectDialogue();
    m_c.markChanged();
}

void CustomSceneWindow::refuse(QWidget* control, Text title, const QString& text)
{
    m_balloon->ActivateHint(control, tx(title), text, kBalloonMs);
    control->setFocus();
}

void CustomSceneWindow::SelectDialogue()
{
    if (m_scenes->count() == 0)
        return;
    if (selectedDialogue() < 0)
        m_scenes->setCurrentRow(0);
    const int i = selectedDialogue();
    m_rename->setEnabled(true);
    m_delete->setEnabled(true);
    m_title->setText(m_library.titles().value(i));
    m_scenes->setToolTip(m_title->text());
    m_path->setText(m_library.path());
    const auto lines = m_library.sentenceLines(i);
    if (!lines) {
        ClearSentenceEdits();
        ClearSentenceLists();
        return;
    }
    parseSentencePairs(*lines, m_japanese, m_chinese);
    if (lines->isEmpty())
        ClearSentenceEdits();
    m_japaneseList->clear();
    m_japaneseList->addItems(m_japanese);
    m_chineseList->clear();
    m_chineseList->addItems(m_chinese);
    SKETextListBoxClick();
}

void CustomSceneWindow::CSAddBtnClick()
{
    m_balloon->CancelHint();
    const QString title = m_title->text();
    switch (m_library.addDialogue(title)) {
    case CustomSceneLibrary::AddResult::EmptyTitle:
        refuse(m_title, Text::CustomEmptyNameTitle, tx(Text::CustomEmptyNameText));
        return;
    case CustomSceneLibrary::AddResult::DuplicateTitle:
        refuse(m_title, Text::CustomDuplicateTitle, tx(Text::CustomDuplicateText).arg(title));
        return;
    case CustomSceneLibrary::AddResult::BadTitle:
        refuse(m_title, Text::CustomEmptyNameTitle, m_library.lastError());
        return;
    case CustomSceneLibrary::AddResult::Failed:
        m_c.showError(m_library.lastError());
        return;
    case CustomSceneLibrary::AddResult::Added: break;
    }
    showChange(m_library.count() - 1);
}

void CustomSceneWindow::CSRenameBtnClick()
{
    const int i = selectedDialogue();
    if (i < 0)
        return;
    if (!m_library.renameDialogue(i, m_title->text())) {
        m_c.showError(m_library.lastError());
        return;
    }
    showChange(i);
}

void CustomSceneWindow::CSDelBtnClick()
{
    const int i = selectedDialogue();
    if (i < 0)
        return;
    QApplication::beep();
    if (!m_c.ask(tx(Text::CustomDeleteQuestion).arg(m_library.titles().value(i))))
        return;
    if (!m_library.deleteDialogue(i)) {
        m_c.showError(m_library.lastError());
        return;
    }
    showTitles(-1);
    ClearSentenceLists();
    ClearSentenceEdits();
    m_title->clear();
    m_scenes->setToolTip({});
    m_delete->setEnabled(false);
    m_rename->setEnabled(false);
    m_c.markChanged();
}

void CustomSceneWindow::AddSenBtnClick()
{
    m_balloon->CancelHint();
    if (selectedDialogue() < 0) {
        refuse(m_title, Text::CustomEmptyNameTitle, tx(Text::CustomNoDialogueText));
        return;
    }
    if (m_japaneseEdit->text().trimmed().isEmpty()) {
        refuse(m_japaneseEdit, Text::CustomMissingJapaneseTitle, tx(Text::CustomMissingJapaneseText));
        return;
    }
    if (m_chineseEdit->text().trimmed().isEmpty()) {
        refuse(m_chineseEdit, Text::CustomMissingChineseTitle, tx(Text::CustomMissingChineseText));
        return;
    }
    m_c.markChanged();
    const QString japanese = m_japaneseEdit->text();
    const QString chinese = m_chineseEdit->text();
    m_japanese.append(japanese);
    m_japaneseList->addItem(japanese);
    m_japaneseList->setCurrentRow(static_cast<int>(m_japanese.indexOf(japanese)));
    m_chinese.append(chinese);
    m_chineseList->addItem(chinese);
    m_chineseList->setCurrentRow(static_cast<int>(m_chinese.indexOf(chinese)));
    m_japaneseEdit->clear();
    m_chineseEdit->clear();
    m_oneShot = true;
    SaveSentences();
    SKETextListBoxClick();
    m_japaneseEdit->setFocus();
}

void CustomSceneWindow::SKETextListBoxClick()
{
    sentenceListClick(m_japaneseList, m_chineseList);
}

void CustomSceneWindow::SKCTextListBoxClick()
{
    sentenceListClick(m_chineseList, m_japaneseList);
}

void CustomSceneWindow::sentenceListClick(QListWidget* list, QListWidget* other)
{
    if (list->count() == 0)
        return;
    if (list->currentRow() < 0)
        list->setCurrentRow(0);
    const int k = list->currentRow();
    other->setCurrentRow(k);
    setPairHint(k);
    if (!m_oneShot) {
        m_japaneseEdit->setText(m_japanese.value(k));
        m_chineseEdit->setText(m_chinese.value(k));
    }
    m_oneShot = false;
    m_renameSentence->setEnabled(true);
    m_deleteSentence->setEnabled(true);
}

void CustomSceneWindow::RenameSenBtnClick()
{
    const int k = m_japaneseList->currentRow();
    if (k < 0 || k >= m_japanese.size())
        return;
    m_japanese[k] = m_japaneseEdit->text();
    m_japaneseList->item(k)->setText(m_japanese[k]);
    m_chinese[k] = m_chineseEdit->text();
    m_chineseList->item(k)->setText(m_chinese[k]);
    m_renameSentence->setEnabled(false);
    SaveSentences();
    setPairHint(k);
}

void CustomSceneWindow::setPairHint(int k)
{
    const QString hint = m_japanese.value(k) + QStringLiteral("\r\n") + m_chinese.value(k);
    m_japaneseList->setToolTip(hint);
    m_chineseList->setToolTip(hint);
}

void CustomSceneWindow::DelSenBtnClick()
{
    const int k = m_japaneseList->currentRow();
    if (k < 0 || k >= m_japanese.size())
        return;
    m_japanese.removeAt(k);
    delete m_japaneseList->takeItem(k);
    m_chinese.removeAt(k);
    delete m_chineseList->takeItem(k);
    m_deleteSentence->setEnabled(false);
    m_renameSentence->setEnabled(false);
    SKETextListBoxClick();
    SaveSentences();
    m_japaneseList->setToolTip({});
    m_chineseList->setToolTip({});
}

void CustomSceneWindow::CTextEditChange(QLineEdit* edit)
{
    if (!edit->text().trimmed().isEmpty() && !m_renameSentence->isEnabled() && m_japaneseList->currentRow() >= 0)
        m_renameSentence->setEnabled(true);
}

void CustomSceneWindow::SaveSentences()
{
    const int i = selectedDialogue();
    if (i < 0)
        return;
    if (!m_library.saveSentences(i, m_japanese, m_chinese))
        m_c.showError(m_library.lastError());
}

void CustomSceneWindow::ClearSentenceLists()
{
    m_japaneseList->clear();
    m_chineseList->clear();
    m_japanese.clear();
    m_chinese.clear();
}

void CustomSceneWindow::ClearSentenceEdits()
{
    m_japaneseEdit->clear();
    m_chineseEdit->clear();
    m_japaneseList->setToolTip({});
    m_chineseList->setToolTip({});
}

void CustomSceneWindow::saveLibraryCopy()
{
    QString target = m_c.chooseSaveFile(this);
    if (target.isEmpty())
        return;
    // The dialog's filter does not add the extension everywhere; a name that has it keeps it.
    if (!target.endsWith(tx(Text::CustomCopySuffix), Qt::CaseInsensitive))
        target += tx(Text::CustomCopySuffix);
    const QString error = m_library.saveCopy(target);
    if (!error.isEmpty())
        m_c.showError(error);
}

void CustomSceneWindow::ImportBtnClick()
{
    const QString file = m_c.chooseOpenFile(this);
    if (file.isEmpty())
        return;
    const CustomSceneLibrary::SharedLibrary shared = CustomSceneLibrary::readShared(file);
    if (!shared.error.isEmpty() || shared.dialogues.isEmpty()) {
        QStringList lines{shared.error.isEmpty() ? tx(Text::CustomImportNothing) : shared.error};
        m_c.showError((lines + shared.notes).join(u'\n'));
        return;
    }
    CustomImportDialog dialog(file, shared, this);
    if (!m_c.runImport(dialog))
        return;
    const QList<CustomSceneLibrary::SharedDialogue> chosen = dialog.chosen();
    if (chosen.isEmpty())
        return;
    const int first = m_library.count();
    QProgressDialog progress(tx(Text::CustomImportProgress), tx(Text::CustomImportProgressCancel), 0, 0, this);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    const auto added = m_library.addShared(chosen, QDateTime::currentDateTime(), [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    if (!added) {
        if (!progress.wasCanceled())
            m_c.showError(m_library.lastError());
        return;
    }
    showChange(first);
}

} // namespace talvora
