#pragma once
// TForm2, the options dialog "选项设置": five pages (the translucency page only where window
// effects are supported) over OptionsLogic. The window shows the logic's values and forwards
// every change to it; OK accepts, Cancel, Esc and the close button undo the previews.
#include "prefs/OptionsLogic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace talvora {

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    // `ask` puts a yes/no question (clearing the playlist).
    OptionsWindow(OptionsLogic& logic, OptionsPage page, std::function<bool(const QString&)> ask,
                  QWidget* parent = nullptr);

    OptionsLogic& logic() { return m_logic; }
    QTabWidget* pages() const { return m_pages; }

    // "增加目录" after the folder has been chosen: every MP3 and MIDI file of the folder and
    // its subfolders joins the playlist, with a progress window when the search takes a while.
    void addMusicFolder(const QString& folder);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct LinePanel {
        QFontComboBox* name;
        QSpinBox* size;
        QToolButton* color;
        QLabel* preview;
    };
    struct TranslucencyPanel {
        QCheckBox* on;
        QSlider* value;
        QList<QLabel*> labels;
    };

    QWidget* scenePage();
    QWidget* systemPage();
    QWidget* appearancePage();
    QWidget* linePanel(bool chinese);
    QWidget* musicPage();
    QWidget* translucencyPage();
    // A check box showing `value`; a change sets it, or runs `changed` when given.
    QCheckBox* check(const char* name, const QString& caption, const QString& hint, bool* value,
                     std::function<void(bool)> changed = {});
    void bindCombo(QComboBox* combo, const QString& label, std::function<void(int)> changed);
    void setLineColor(bool chinese, const QColor& color);
    void MusicListClick();
    void AddBtnClick();
    void AddDirClick();
    void ClsBtnClick();
    void moveMusic(int step);
    // Puts the logic's values into the controls, without their change signals.
    void sync();
    void syncMusicButtons();

    OptionsLogic& m_logic;
    std::function<bool(const QString&)> m_ask;
    QTabWidget* m_pages;
    QListWidget* m_bigScene;
    QListWidget* m_smallScene;
    QComboBox* m_speed;
    QSpinBox* m_repeat;
    QSpinBox* m_interval;
    QComboBox* m_pitch;
    QComboBox* m_agentA;
    QComboBox* m_agentB;
    QComboBox* m_voiceA;
    QComboBox* m_voiceB;
    QList<std::pair<QCheckBox*, bool*>> m_checks;
    QListWidget* m_faceSkin;
    LinePanel m_lines[2];
    QLineEdit* m_musicFile;
    QListWidget* m_musicList;
    QPushButton* m_delBtn;
    QPushButton* m_upBtn;
    QPushButton* m_downBtn;
    QSlider* m_musicVolume;
    QComboBox* m_showReading;
    int m_musicRow = -1;
    QList<TranslucencyPanel> m_translucency;
    QCheckBox* m_agzFace;
};

} // namespace talvora
