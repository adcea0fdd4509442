#pragma once
// TForm12, the language repeater: character A reads a sentence, the learner records their
// own reading, plays it back or compares it with the model, and sees both readings' pitch.
// The session (RepeaterSession) holds the logic; this window shows it and takes the buttons
// and the keys.
#include "tools/repeater/RepeaterSession.h"

#include <QDialog>

#include <functional>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace talvora {

class RubyLabel;

class CharacterCast;
class ReadingPicture;

class RepeaterWindow : public QDialog {
    Q_OBJECT
public:
    struct Context {
        SceneTestSource* source = nullptr;
        CharacterCast* cast = nullptr;
        // The reader's scene: the dialogue to start with.
        ReaderScene scene;
        QString recordingFile;
        // Whether there is a microphone to record from.
        bool microphone = true;
        // The reader's word labels, whose fonts and colours the word bar panel takes.
        const QLabel* englishWord = nullptr;
        const QLabel* chineseWord = nullptr;
        // What the sentence panel shows above the Japanese (ShowReading).
        std::function<int()> showReading = [] { return 1; };
        // Tests replace the recorder, the player and the speaking.
        std::unique_ptr<RepeaterDevices> devices;
    };

    explicit RepeaterWindow(Context context, QWidget* parent = nullptr);
    ~RepeaterWindow() override;

    RepeaterSession& session() { return *m_session; }
    ReadingPicture& picture() { return *m_picture; }
    QMenu* testMenu() const { return m_testMenu; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowSentence();
    void refresh();
    void showModelPicture();
    void showLearnerPicture();
    void navigate(QPushButton* button, void (RepeaterSession::*step)());
    void fitWidth();

    Context m_context;
    std::unique_ptr<RepeaterDevices> m_devices;
    std::unique_ptr<RepeaterSession> m_session;
    bool m_shown = false;
    // The sentence whose model reading the picture shows.
    QString m_pictured;

    QFrame* m_wordBar;
    QLabel* m_english;
    RubyLabel* m_rubyEnglish; // the sentence with its readings, in place of m_english
    QLabel* m_chinese;
    ReadingPicture* m_picture;
    QToolButton* m_chooseTest;
    QMenu* m_testMenu;
    QLabel* m_testLabel;
    QLabel* m_status;
    QProgressBar* m_level;
    QPushButton* m_model;
    QPushButton* m_record;
    QPushButton* m_play;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_compare;
    QLabel* m_total;
    QLabel* m_read;
    QLabel* m_left;
    QCheckBox* m_autoCenter;
};

} // namespace talvora
