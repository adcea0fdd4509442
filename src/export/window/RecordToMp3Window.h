#pragma once
// The record-to-MP3 window: the user picks a small scene (or a list of its sentences, or a
// whole big scene), the reading and encoder choices and a folder; the export itself is
// Mp3Export. The window's choices start at their defaults every time it opens.
#include "export/Mp3Export.h"
#include "support/TLxJS.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace talvora {

class ClockTimer;
class SceneCatalogue;

class RecordToMp3Window : public QDialog {
    Q_OBJECT
public:
    // The catalogue's current built-in scene is preselected. `voices` speaks a real-time
    // export (not owned); A and B speak fast exports with `voiceA` and `voiceB`.
    RecordToMp3Window(SceneCatalogue& catalogue, mp3::ExportVoices& voices, QString voiceA, QString voiceB,
            QWidget* parent = nullptr);
    ~RecordToMp3Window() override;

    // Questions and messages, and the desktop's file browser: replaceable in tests.
    std::function<bool(const QString&)> ask;
    std::function<void(const QString&)> inform;
    std::function<void(const QString&)> openFolder;

    // The export running now, if any: the main window hands it the characters' events.
    mp3::Mp3Export* runningExport() const { return m_export.get(); }


    void StartRecordBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape: closing asks first while an export runs.
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void LxBigSceneChange(int position);
    void LxSmallSceneListBoxClick();
    void LoadExportSentences();
    void LxAllOutputSSClick();
    void AddBtnClick();
    void AllInputBtnClick();
    void DelBtnClick();
    void moveRecordLine(int step);
    void updateMoveButtons();
    void LxMP3OPBtnClick();
    void startExport();
    void stopExport();
    void exportFinished(mp3::Mp3Export::Outcome outcome, const QString& message);
    void ResetExportControls();
    void setOptionsEnabled(bool enabled);
    void renewHints();
    bool customGroupChosen() const;
    int bigIndex() const;
    mp3::ExportChoices choices() const;
    QList<mp3::ExportScene> scenesToExport();
    // The names of the MP3 files of `scenes` that `folder` holds already.
    static QStringList existingFiles(const QString& folder, const QList<mp3::ExportScene>& scenes);

    SceneCatalogue& m_catalogue;
    mp3::ExportVoices& m_voices;
    QString m_voiceA;
    QString m_voiceB;
    bool m_customGroup = false;
    TLxJS ReadEnglish, ReadChinese, RecordJZChinese;
    std::unique_ptr<mp3::Mp3Export> m_export;
    ClockTimer* FinishTime;
    int m_elapsed = 0;
    bool m_closeRequested = false;
    // Big title, "-", small title of the scene being exported.
    QString m_exportingTitle;
    bool m_tipShown = false;
    // The window's parts, named as in the window design (tests find them by these names).
    QComboBox* LxBigScene;
    QListWidget* LxSmallScene;
    QRadioButton* LxAllOutputSS;
    QRadioButton* LxCustomOutputSS;
    QListWidget* SmallSceneJZList;
    QListWidget* RecordJZList;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QPushButton* AllInputBtn;
    QLineEdit* LxMP3OutputPath;
    QPushButton* LxMP3OPBtn;
    QComboBox* LxMode;
    QComboBox* LxSmapleBit;
    QComboBox* LxBitRate;
    QComboBox* LxAgentSuDu;
    QComboBox* LxAgentRepeat;
    QComboBox* LxAgentInterval;
    QComboBox* LxAgentYinDiao;
    QComboBox* LxQuality;
    QCheckBox* LxOutputLRC;
    QComboBox* LrcEncoding;
    QCheckBox* LxFast;
    QCheckBox* LxBatch;
    QCheckBox* LxBatchAll;
    QProgressBar* LxJD;
    QLabel* FinishTimeLabel;
    QPushButton* StartRecordBtn;
};

} // namespace talvora
