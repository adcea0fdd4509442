#include "tools/repeater/RepeaterWindow.h"

#include "agent/AgentCharacter.h"
#include "audio/AudioEngine.h"
#include "audio/Recorder.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "audio/Mixer.h"
#include "audio/WavePlayer.h"
#include "reader/RubyLabel.h"
#include "reader/cast/CharacterCast.h"
#include "support/TextTable.h"
#include "tools/ModelSpeech.h"
#include "tools/TestMenu.h"
#include "tools/ToolWidgets.h"
#include "tools/repeater/ReadingPicture.h"
#include "tools/repeater/RepeaterLayout.h"
#include "tools/repeater/RepeaterMixer.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace talvora {

namespace {

constexpr int kWordLeft = 12;

// The recorder, the player and character A of the running program.
class CastDevices : public RepeaterDevices {
public:
    explicit CastDevices(CharacterCast& cast) : m_cast(cast) {}

    bool startRecording(const QString& path, QString& error) override
    {
        repeater::PreparePlaybackLines(audio::mixer());
        repeater::SelectMicrophone(audio::mixer());
        if (m_recorder.recordToFile(path))
            return true;
        error = m_recorder.errorText();
        return false;
    }
    qint64 stopRecording() override
    {
        const qint64 ms = m_recorder.position();
        m_recorder.stop();
        return ms;
    }
    bool play(const QString& path, QString& error) override
    {
        if (m_player.play(path))
            return true;
        error = m_player.errorText();
        return false;
    }
    void stopPlayer() override { m_player.stop(); }
    void speakModel(const QString& sentence) override
    {
        m_cast.StopAllRequests();
        agent::AgentCharacter* a = m_cast.character(Speaker::A);
        if (!a)
            return;
        const agent::Request request = a->Speak(modelSpeech(m_cast, sentence));
        if (agent::AgentCharacter* b = m_cast.character(Speaker::B))
            b->Wait(request);
    }
    void stopSpeech() override { m_cast.StopAllRequests(); }

    audio::Recorder& recorder() { return m_recorder; }
    audio::WavePlayer& player() { return m_player; }

private:
    CharacterCast& m_cast;
    audio::Recorder m_recorder;
    audio::WavePlayer m_player;
};

QLabel* sentenceLabel(QWidget* parent, const char* name, const QLabel* reader)
{
    auto* label = named(new QLabel(parent), name);
    if (reader) {
        label->setFont(reader->font());
        label->setPalette(reader->palette());
        label->setStyleSheet(reader->styleSheet());
    }
    return label;
}

} // namespace

RepeaterWindow::RepeaterWindow(Context context, QWidget* parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(tx(Text::RepeaterTitle));

    auto* devices = m_context.devices ? nullptr : new CastDevices(*m_context.cast);
    m_devices = m_context.devices ? std::move(m_context.devices) : std::unique_ptr<RepeaterDevices>(devices);
    m_session = std::make_unique<RepeaterSession>(*m_context.source, *m_devices, m_context.recordingFile,
                                                  m_context.microphone);

    m_wordBar = named(new QFrame(this), "WordShowBar");
    m_wordBar->setFrameShape(QFrame::StyledPanel);
    m_english = sentenceLabel(m_wordBar, "EnglishWord", m_context.englishWord);
    m_rubyEnglish = named(new RubyLabel(m_wordBar), "RubyWord");
    m_rubyEnglish->setFont(m_english->font());
    m_rubyEnglish->setPalette(m_english->palette());
    m_chinese = sentenceLabel(m_wordBar, "ChineseWord", m_context.chineseWord);
    m_picture = new ReadingPicture(this);

    m_chooseTest = named(new QToolButton(this), "bsSkinMenuSpeedButton1");
    m_chooseTest->setText(tx(Text::RepeaterChooseTest));
    m_chooseTest->setToolTip(tx(Text::RepeaterChooseTest));
    m_chooseTest->setPopupMode(QToolButton::InstantPopup);
    m_testMenu = named(new QMenu(m_chooseTest), "TestMenu");
    m_chooseTest->setMenu(m_testMenu);
    m_testLabel = named(new QLabel(this), "TestLabel");
    m_status = named(new QLabel(this), "StatusLabel");
    QFont statusFont = m_status->font();
    statusFont.setPixelSize(15);
    m_status->setFont(statusFont);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    // Four lines: the longest status, why there is no recording, needs them in the narrowest window.
    m_status->setMinimumHeight(4 * QFontMetrics(statusFont).lineSpacing() + 4);
    m_level = named(new QProgressBar(this), "PlayJD");
    m_level->setRange(0, 100);
    m_level->setTextVisible(false);
    m_level->setMaximumHeight(12);
    m_model = pushButton(this, "YuanYinRead", tx(Text::RepeaterModel), tx(Text::RepeaterModel));
    m_record = pushButton(this, "StartReadBtn", tx(Text::RepeaterRecordStart));
    m_play = pushButton(this, "PlayBtn", tx(Text::RepeaterPlay), tx(Text::RepeaterPlayHint));
    m_back = pushButton(this, "BackBtn", tx(Text::RepeaterBack), tx(Text::RepeaterBack));
    m_next = pushButton(this, "NextBtn", tx(Text::RepeaterNext), tx(Text::RepeaterNext));
    m_compare = pushButton(this, "DuiBiBtn", tx(Text::RepeaterCompare), tx(Text::RepeaterCompareHint));
    m_total = named(new QLabel(this), "TotalTi");
    m_read = named(new QLabel(this), "AlreadyRead");
    m_left = named(new QLabel(this), "YuRead");
    m_autoCenter = named(new QCheckBox(tx(Text::RepeaterAutoCenter), this), "SKAutoCenter");
    m_autoCenter->setToolTip(tx(Text::RepeaterAutoCenterHint));
    m_autoCenter->setChecked(true);
    // The keys drive the window; no control takes the focus (Space would press it).
    for (QWidget* w : std::initializer_list<QWidget*>{m_chooseTest, m_model, m_record, m_play, m_back, m_next,
                                                      m_compare, m_autoCenter})
        w->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_wordBar, 0, 0, 1, 2);
    grid->addWidget(m_picture, 1, 0, 1, 2);
    auto* controls = named(new QWidget(this), "ControlPanel");
    auto* c = new QGridLayout(controls);
    c->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_chooseTest);
    top->addWidget(new QLabel(tx(Text::RepeaterSceneLabel), controls));
    top->addWidget(m_testLabel, 1);
    c->addLayout(top, 0, 0, 1, 3);
    c->addWidget(m_status, 1, 0, 1, 3);
    c->addWidget(m_level, 2, 0, 1, 3);
    c->addWidget(m_model, 3, 0);
    c->addWidget(m_record, 3, 1);
    c->addWidget(m_play, 3, 2);
    c->addWidget(m_back, 4, 0);
    c->addWidget(m_next, 4, 1);
    c->addWidget(m_compare, 4, 2);
    grid->addWidget(controls, 2, 0);
    auto* panel = named(new QGroupBox(this), "StatusPanel");
    auto* p = new QVBoxLayout(panel);
    p->addWidget(m_total);
    p->addWidget(m_read);
    p->addWidget(m_left);
    p->addStretch();
    p->addWidget(m_autoCenter);
    grid->addWidget(panel, 2, 1);
    grid->setColumnStretch(0, 1);

    buildTestMenu(*m_testMenu, m_session->scenes(), [this](int g, int t) {
        m_session->choose(g, t);
        markTest(*m_testMenu, m_session->scenes());
    });
    connect(m_model, &QPushButton::clicked, m_session.get(), &RepeaterSession::readModel);
    connect(m_record, &QPushButton::clicked, m_session.get(), &RepeaterSession::toggleRecording);
    connect(m_play, &QPushButton::clicked, m_session.get(), &RepeaterSession::togglePlayback);
    connect(m_compare, &QPushButton::clicked, m_session.get(), &RepeaterSession::toggleCompare);
    connect(m_back, &QPushButton::clicked, this, [this] { navigate(m_back, &RepeaterSession::back); });
    connect(m_next, &QPushButton::clicked, this, [this] { navigate(m_next, &RepeaterSession::next); });
    connect(m_session.get(), &RepeaterSession::sentenceShown, this, &RepeaterWindow::ShowSentence);
    connect(m_session.get(), &RepeaterSession::changed, this, &RepeaterWindow::refresh);
    connect(m_session.get(), &RepeaterSession::recorded, this, &RepeaterWindow::showLearnerPicture);
    if (devices) {
        auto level = [this](int percent) { m_level->setValue(percent); };
        connect(&devices->recorder(), &audio::Recorder::level, this, level);
        connect(&devices->recorder(), &audio::Recorder::deactivated, this, [this] { m_level->setValue(0); });
        connect(&devices->recorder(), &audio::Recorder::cut, m_session.get(), &RepeaterSession::recordingCut);
        connect(&devices->player(), &audio::WavePlayer::level, this, level);
        connect(&devices->player(), &audio::WavePlayer::deactivated, this, [this] {
            m_session->playerStopped();
            m_level->setValue(0);
        });
    }
    refresh();
}

RepeaterWindow::~RepeaterWindow() = default;

void RepeaterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_session->start(m_context.scene);
    markTest(*m_testMenu, m_session->scenes());
}

void RepeaterWindow::ShowSentence()
{
    const RepeaterSession& s = *m_session;
    if (m_context.cast)
        m_context.cast->SetVoiceMode(tx(Text::VoiceModeHide));
    m_testLabel->setText(s.scenes().name());
    m_testLabel->setToolTip(s.scenes().name());
    m_total->setText(tx(Text::RepeaterTotalFormat).arg(s.count()));
    m_read->setText(tx(Text::RepeaterReadFormat).arg(s.count() > 0 ? s.index() + 1 : 0));
    m_left->setText(tx(Text::RepeaterLeftFormat).arg(std::max(0, s.count() - s.index() - 1)));
    m_english->setText(s.sentence());
    m_english->setToolTip(s.sentence());
    m_chinese->setText(s.translation());
    m_chinese->setToolTip(s.translation());
    m_english->adjustSize();
    m_chinese->adjustSize();
    const ReadingMarks marks = readingMarks(m_context.showReading());
    m_rubyEnglish->setRuby(audio::rubyText(s.sentence()), marks);
    m_rubyEnglish->resize(m_rubyEnglish->sizeHint());
    m_rubyEnglish->setVisible(marks != ReadingMarks::None);
    m_english->setVisible(marks == ReadingMarks::None);
    QWidget* japanese = marks == ReadingMarks::None ? static_cast<QWidget*>(m_english) : m_rubyEnglish;
    m_wordBar->setFixedHeight(japanese->height() + m_chinese->height() + 24);
    const repeater::WordBarTops tops = repeater::wordBarTops(m_wordBar->height(), japanese->height(), m_chinese->height());
    japanese->move(kWordLeft, tops.english);
    m_chinese->move(kWordLeft, tops.chinese);
    fitWidth();
    m_back->setEnabled(s.canGoBack());
    m_next->setEnabled(s.canGoNext());
    showModelPicture();
}

void RepeaterWindow::fitWidth()
{
    const QRect screen = this->screen()->geometry();
    const int japanese = m_english->isVisibleTo(this) ? m_english->width() : m_rubyEnglish->width();
    const int need = std::max(japanese, m_chinese->width()) + 2 * kWordLeft + 2 * layout()->contentsMargins().left();
    const repeater::WindowWidth w = repeater::windowWidth(need, screen.width());
    const int frame = isVisible() ? frameGeometry().width() - width() : 0;
    setFixedWidth(w.outer ? w.width - frame : w.width);
    // A narrower window wraps its texts onto more lines: it grows to show them.
    if (height() < minimumSizeHint().height())
        resize(width(), minimumSizeHint().height());
    if (m_autoCenter->isChecked())
        move(screen.left() + (screen.width() - (width() + frame)) / 2, y());
}

void RepeaterWindow::refresh()
{
    using P = RepeaterSession::Phase;
    const RepeaterSession& s = *m_session;
    m_status->setText(s.status());
    const bool recording = s.phase() == P::Recording;
    m_record->setText(tx(recording ? Text::RepeaterRecordStop : Text::RepeaterRecordStart));
    m_record->setToolTip(tx(!s.microphone() ? Text::RepeaterNoMicrophoneHint
                                : recording ? Text::RepeaterRecordStopHint
                                            : Text::RepeaterRecordHint));
    m_record->setEnabled(s.canRecord());
    const bool playing = s.phase() == P::Playing;
    m_play->setText(playing ? tx(Text::RepeaterPlayStop) : tx(Text::RepeaterPlay));
    m_play->setToolTip(playing ? tx(Text::RepeaterPlayStopHint)
                       : s.hasRecording() ? tx(Text::RepeaterPlayHint)
                                          : tx(Text::RepeaterNeedRecordingHint));
    m_play->setEnabled(s.canPlay());
    m_compare->setText(s.comparing() ? tx(Text::RepeaterCompareStop) : tx(Text::RepeaterCompare));
    m_compare->setToolTip(s.comparing() ? tx(Text::RepeaterCompareStopHint)
                          : s.hasRecording() ? tx(Text::RepeaterCompareHint)
                                             : tx(Text::RepeaterNeedRecordingHint));
    m_compare->setEnabled(s.canCompare());
}

void RepeaterWindow::showModelPicture()
{
    // The same sentence again (a comparison, "原音朗读") keeps the learner's reading beside it.
    const QString sentence = m_session->sentence();
    if (sentence == m_pictured)
        return;
    m_pictured = sentence;
    m_picture->setLearner({});
    if (sentence.isEmpty() || !m_context.cast) {
        m_picture->setModel({});
        return;
    }
    const agent::AgentCharacter* a = m_context.cast->character(Speaker::A);
    const QString voice = a ? a->TTSModeID() : audio::speechEngine().modeIds().value(0);
    const audio::RenderedSpeech speech = audio::renderSpeech(modelSpeech(*m_context.cast, sentence), voice);
    ReadingContour model = analyseReading(speech.frames, audio::kSampleRate, audio::kChannels);
    // The melody the voice was given, syllable by syllable, on the contour's time scale.
    std::vector<TargetStep> target;
    for (const audio::SyllableMark& s : speech.syllables)
        target.push_back({static_cast<int>(s.frame * 1000 / audio::kSampleRate) - model.startMs, s.startLevel, s.endLevel});
    m_picture->setModel(std::move(model), std::move(target));
}

void RepeaterWindow::showLearnerPicture()
{
    m_picture->setLearner(analyseReadingFile(m_session->recordingFile()));
}

void RepeaterWindow::navigate(QPushButton* button, void (RepeaterSession::*step)())
{
    (m_session.get()->*step)();
    // The pointer follows the button, so that clicking on works although the window changed
    // its width or place.
    QCursor::setPos(geometry().topLeft() + button->mapTo(this, button->rect().center()));
}

void RepeaterWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: m_session->toggleRecording(); return;
    case Qt::Key_P: m_session->togglePlayback(); return;
    case Qt::Key_C: m_session->toggleCompare(); return;
    case Qt::Key_R: m_session->readModel(); return;
    case Qt::Key_Left:
        if (m_session->canGoBack())
            m_session->back();
        return;
    case Qt::Key_Right:
        if (m_session->canGoNext())
            m_session->next();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace talvora
