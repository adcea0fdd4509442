#include "tools/DictationWindow.h"

#include "reader/LxBalloonHint.h"
#include "reader/RubyLabel.h"
#include "agent/AgentCharacter.h"
#include "reader/cast/CharacterCast.h"
#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "support/Trace.h"
#include "tools/DictationRules.h"
#include "tools/ModelSpeech.h"
#include "tools/TestMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void colour(QLabel* label, const char* name)
{
    label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(name)));
}

QString buttonCaption(DictationTest::ButtonState state)
{
    switch (state) {
    case DictationTest::ButtonState::Answering: return tx(Text::DictationButtonAnswer);
    case DictationTest::ButtonState::AnsweringLast: return tx(Text::DictationButtonAnswerLast);
    case DictationTest::ButtonState::Scored: return tx(Text::DictationButtonScored);
    case DictationTest::ButtonState::Finished: return tx(Text::DictationButtonFinished);
    }
    return {};
}

} // namespace

DictationWindow::DictationWindow(Context context, QWidget* parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_test(*m_context.source)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(tx(Text::DictationTitle));

    m_chooseTest = new QToolButton(this);
    m_chooseTest->setObjectName(QStringLiteral("bsSkinMenuSpeedButton1"));
    m_chooseTest->setText(tx(Text::DictationChooseTest));
    m_chooseTest->setToolTip(tx(Text::DictationChooseTestHint));
    m_chooseTest->setPopupMode(QToolButton::InstantPopup);
    m_testMenu = new QMenu(m_chooseTest);
    m_testMenu->setObjectName(QStringLiteral("TestMenu"));
    m_chooseTest->setMenu(m_testMenu);
    m_testLabel = label(this, "TestLabel");
    m_totalScore = label(this, "TotalScoreLabel");
    QFont scoreFont = m_totalScore->font();
    scoreFont.setPixelSize(16);
    scoreFont.setBold(true);
    m_totalScore->setFont(scoreFont);
    m_rankingButton = button(this, "PaiHangBtn", tx(Text::DictationRankingButton));
    m_rankingButton->setToolTip(tx(Text::DictationRankingButtonHint));
    m_showChinese = new QCheckBox(tx(Text::DictationShowChinese), this);
    m_showChinese->setObjectName(QStringLiteral("SChinese"));
    m_showChinese->setToolTip(tx(Text::DictationShowChineseHint));
    m_showChinese->setChecked(true);
    m_showAnswer = new QCheckBox(tx(Text::DictationShowAnswer), this);
    m_showAnswer->setObjectName(QStringLiteral("SAnswer"));
    m_showAnswer->setToolTip(tx(Text::DictationShowAnswerHint));
    m_showAnswer->setChecked(true);
    m_status = label(this, "StatusLabel", tx(Text::DictationPrompt));
    QFont statusFont = m_status->font();
    statusFont.setPixelSize(15);
    m_status->setFont(statusFont);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_chinese = label(this, "CWordLabel");
    m_chinese->setWordWrap(true);
    m_tip = new QLineEdit(this);
    m_tip->setObjectName(QStringLiteral("ETipEdit"));
    m_tip->setReadOnly(true);
    m_reading = new RubyLabel(this);
    m_reading->setObjectName(QStringLiteral("AnswerReading"));
    m_reading->hide();
    m_difference = label(this, "DifferenceLabel");
    m_difference->setTextFormat(Qt::RichText);
    m_difference->hide();
    m_answer = new QLineEdit(this);
    m_answer->setObjectName(QStringLiteral("EWordEdit"));
    m_sayAgain = button(this, "bsSkinSpeedButton1", tx(Text::DictationSayAgain));
    m_next = button(this, "NextBtn", tx(Text::DictationButtonAnswer));
    m_peek = button(this, "bsSkinSpeedButton3", tx(Text::DictationPeek));
    m_total = label(this, "TotalTi");
    m_rightLabel = label(this, "RightLabel");
    m_wrongLabel = label(this, "WrongLabel");
    m_peekLabel = label(this, "TouKanLabel");
    m_rightGauge = new QProgressBar(this);
    m_rightGauge->setObjectName(QStringLiteral("RightJD"));
    m_wrongGauge = new QProgressBar(this);
    m_wrongGauge->setObjectName(QStringLiteral("WrongJD"));
    for (QProgressBar* gauge : {m_rightGauge, m_wrongGauge})
        gauge->setFormat(QStringLiteral("%p%"));
    m_balloon = new LxBalloonHint(this);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_chooseTest);
    top->addWidget(m_testLabel, 1);
    top->addWidget(m_totalScore);
    top->addWidget(m_rankingButton);
    grid->addLayout(top, 0, 0, 1, 3);
    auto* hints = new QHBoxLayout;
    hints->addWidget(m_showChinese);
    hints->addWidget(m_showAnswer);
    hints->addStretch();
    grid->addLayout(hints, 1, 0, 1, 3);
    grid->addWidget(m_status, 2, 0, 1, 3);
    grid->addWidget(new QLabel(tx(Text::DictationChineseLabel), this), 3, 0);
    grid->addWidget(m_chinese, 3, 1, 1, 2);
    grid->addWidget(new QLabel(tx(Text::DictationAnswerLabel), this), 4, 0);
    auto* answer = new QVBoxLayout;
    answer->addWidget(m_tip);
    answer->addWidget(m_reading);
    grid->addLayout(answer, 4, 1, 1, 2);
    grid->addWidget(m_difference, 5, 1, 1, 2);
    grid->addWidget(new QLabel(tx(Text::DictationJapaneseLabel), this), 6, 0);
    grid->addWidget(m_answer, 6, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sayAgain);
    buttons->addWidget(m_next);
    buttons->addWidget(m_peek);
    grid->addLayout(buttons, 7, 0, 1, 3);
    auto* panel = new QGroupBox(this);
    auto* counters = new QGridLayout(panel);
    counters->addWidget(m_total, 0, 0);
    counters->addWidget(m_rightLabel, 0, 1);
    counters->addWidget(m_wrongLabel, 0, 2);
    counters->addWidget(m_peekLabel, 0, 3);
    counters->addWidget(new QLabel(tx(Text::DictationRightRateLabel), panel), 1, 0);
    counters->addWidget(m_rightGauge, 1, 1, 1, 3);
    counters->addWidget(new QLabel(tx(Text::DictationWrongRateLabel), panel), 2, 0);
    counters->addWidget(m_wrongGauge, 2, 1, 1, 3);
    grid->addWidget(panel, 8, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    setMinimumWidth(520);

    connect(m_next, &QPushButton::clicked, this, &DictationWindow::NextBtnClick);
    connect(m_answer, &QLineEdit::returnPressed, this, &DictationWindow::NextBtnClick);
    connect(m_answer, &QLineEdit::textChanged, this, &DictationWindow::onAnswerEdited);
    connect(m_sayAgain, &QPushButton::clicked, this, &DictationWindow::sayAgain);
    connect(m_peek, &QPushButton::clicked, this, &DictationWindow::peek);
    connect(m_rankingButton, &QPushButton::clicked, this, &DictationWindow::openRanking);
    connect(m_showChinese, &QCheckBox::toggled, this,
            [this](bool on) { m_chinese->setText(on ? m_test.translation() : QString()); });
    connect(m_showAnswer, &QCheckBox::toggled, this, [this](bool on) { m_tip->setText(on ? m_test.mask() : QString()); });

    buildTestMenu(*m_testMenu, m_test.scenes(), [this](int g, int t) { ChooseTest(g, t); });
    m_test.start(m_context.scene);
    m_rankingButton->setEnabled(QFileInfo::exists(m_context.ranking.rankingFile));
    markTest();
}

DictationWindow::~DictationWindow()
{
    m_balloon->CancelHint();
}

void DictationWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ShowQuestion();
}

void DictationWindow::markTest()
{
    talvora::markTest(*m_testMenu, m_test.scenes());
    m_testLabel->setText(m_test.testName());
    m_testLabel->setToolTip(m_test.testName());
    showCounters();
}

void DictationWindow::ChooseTest(int group, int test)
{
    m_context.cast->StopAllRequests();
    m_test.choose(group, test);
    markTest();
    ShowQuestion();
}

void DictationWindow::showCounters()
{
    const int n = m_test.questionCount();
    m_total->setText(tx(Text::DictationTotalFormat).arg(n));
    m_rightLabel->setText(tx(Text::DictationRightFormat).arg(m_test.right()));
    m_wrongLabel->setText(tx(Text::DictationWrongFormat).arg(m_test.wrong()));
    m_peekLabel->setText(tx(Text::DictationPeekFormat).arg(m_test.peeked()));
    for (QProgressBar* gauge : {m_rightGauge, m_wrongGauge})
        gauge->setRange(0, std::max(n, 1));
    m_rightGauge->setValue(m_test.right());
    m_wrongGauge->setValue(m_test.wrong());
    m_totalScore->setText(tx(Text::DictationScoreFormat).arg(m_test.score()));
    colour(m_totalScore, m_test.score() >= 60 ? "blue" : "red");
}

void DictationWindow::ShowQuestion()
{
    m_balloon->CancelHint();
    m_difference->hide();
    m_reading->hide();
    m_settingText = true;
    m_answer->clear();
    m_settingText = false;
    m_tip->clear();
    const bool any = m_test.hasQuestion();
    for (QWidget* w : {static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_sayAgain), static_cast<QWidget*>(m_peek),
                       static_cast<QWidget*>(m_answer)})
        w->setEnabled(any);
    if (!any) {
        m_status->setText(tx(Text::DictationNoQuestion));
        colour(m_status, "red");
        m_chinese->clear();
        return;
    }
    m_context.cast->SetVoiceMode(tx(Text::VoiceModeHide));
    if (m_showAnswer->isChecked())
        m_tip->setText(m_test.mask());
    m_chinese->setText(m_showChinese->isChecked() ? m_test.translation() : QString());
    m_next->setText(buttonCaption(m_test.state()));
    trace::write(QStringLiteral("dictation"), QStringLiteral("question"),
                 QString::number(m_test.questionIndex()) + u' ' + m_test.sentence());
    m_context.cast->StopAllRequests();
    m_context.cast->PlayQuestionReaction();
    speak();
    m_answer->setFocus();
}

void DictationWindow::speak()
{
    CharacterCast& cast = *m_context.cast;
    if (agent::AgentCharacter* a = cast.character(Speaker::A))
        a->Speak(modelSpeech(cast, m_test.sentence()));
}

void DictationWindow::sayAgain()
{
    if (!m_test.hasQuestion())
        return;
    m_context.cast->StopAllRequests();
    speak();
}

void DictationWindow::peek()
{
    if (!m_test.peek(m_tip->text()))
        return;
    m_tip->setText(m_test.sentence());
    showAnswerReading();
    m_context.cast->PlayPeekReaction();
    showCounters();
}

void DictationWindow::onAnswerEdited()
{
    if (m_settingText)
        return;
    // The limit is the sentence's length in bytes of the code page; committed text only
    // reaches here, so an input method's composition is never cut.
    const int limit = dictation::byteLength(m_test.sentence());
    if (dictation::byteLength(m_answer->text()) > limit) {
        const int cursor = m_answer->cursorPosition();
        m_settingText = true;
        m_answer->setText(dictation::cutToBytes(m_answer->text(), limit));
        m_answer->setCursorPosition(std::min<int>(cursor, static_cast<int>(m_answer->text().size())));
        m_settingText = false;
    }
    if (m_test.matches(m_answer->text()))
        NextBtnClick();
}

void DictationWindow::NextBtnClick()
{
    m_balloon->CancelHint();
    using O = DictationTest::Outcome;
    const O outcome = m_test.click(m_answer->text());
    switch (outcome) {
    case O::NoQuestion: return;
    case O::Blank:
        m_balloon->ActivateHint(m_answer, tx(Text::DictationBlankTitle), tx(Text::DictationBlankText), 6000);
        m_answer->setFocus();
        return;
    case O::Right:
    case O::RightAndFinished:
    case O::Wrong:
    case O::WrongAndFinished:
        showScored(outcome == O::Right || outcome == O::RightAndFinished);
        if (outcome == O::RightAndFinished || outcome == O::WrongAndFinished)
            finish();
        break;
    case O::NextQuestion:
        if (!m_showChinese->isChecked())
            m_chinese->clear();
        m_status->setText(tx(Text::DictationPrompt));
        colour(m_status, "black");
        ShowQuestion();
        break;
    case O::NextTest:
        if (!m_showChinese->isChecked())
            m_chinese->clear();
        markTest();
        ShowQuestion();
        break;
    }
    m_next->setText(buttonCaption(m_test.state()));
}

void DictationWindow::showAnswerReading()
{
    const ReadingMarks marks = readingMarks(m_context.showReading());
    m_reading->setRuby(audio::rubyText(m_test.sentence()), marks);
    m_reading->setVisible(marks != ReadingMarks::None);
}

namespace {

Text differenceText(const QString& answer, const QString& sentence)
{
    switch (dictation::answerDifference(answer, sentence)) {
    case dictation::Difference::Punctuation: return Text::DictationSamePunctuation;
    case dictation::Difference::Writing: return Text::DictationSameReading;
    case dictation::Difference::None:
    case dictation::Difference::Words: break;
    }
    return Text::DictationWrong;
}

} // namespace

void DictationWindow::showScored(bool right)
{
    m_tip->setText(m_test.sentence());
    showAnswerReading();
    if (!m_showChinese->isChecked())
        m_chinese->setText(m_test.translation());
    m_status->setText(tx(right ? Text::DictationRight : differenceText(m_answer->text(), m_test.sentence())));
    colour(m_status, right ? "blue" : "red");
    trace::write(QStringLiteral("dictation"), right ? QStringLiteral("right") : QStringLiteral("wrong"),
                 QString::number(m_test.score()));
    if (!right) {
        // Where the answer differs: the sentence with what was missed or changed marked.
        const QList<uint> chars = m_test.sentence().toUcs4();
        const QList<bool> missed = dictation::missedCharacters(m_answer->text(), m_test.sentence());
        QString html = tx(Text::DictationDifference);
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const QString c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 1).toHtmlEscaped();
            html += missed.value(i) ? QStringLiteral("<b><u><font color=\"red\">%1</font></u></b>").arg(c) : c;
        }
        m_difference->setText(html);
        m_difference->show();
    }
    showCounters();
    m_context.cast->PlayAnswerReaction(right ? tx(Text::AnswerGreat) : QStringLiteral("Wrong"));
}

void DictationWindow::finish()
{
    trace::write(QStringLiteral("dictation"), QStringLiteral("finish"), QString::number(m_test.score()));
    QApplication::beep();
    if (!m_context.ask(tx(Text::DictationFinalQuestion).arg(m_test.score())))
        return;
    const ranking::Result result{m_test.score(), m_test.questionCount(), m_test.right(),
                                 m_test.wrong(), m_test.peeked(),       m_test.testName()};
    NameEntryWindow names(result, m_context.ranking, this);
    if (runModal(names) == QDialog::Accepted)
        m_rankingButton->setEnabled(true);
}

void DictationWindow::openRanking()
{
    RankingWindow window(RankingWindow::readFile(m_context.ranking.rankingFile), this);
    if (m_context.prepare)
        m_context.prepare(window);
    runModal(window);
}

} // namespace talvora
