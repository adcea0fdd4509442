#include "FakePackage.h"

#include "audio/Mixer.h"
#include "audio/SpeechEngine.h"
#include "export/window/RecordToMp3Window.h"
#include "library/SceneCatalogue.h"
#include "support/Clock.h"
#include "support/TextTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

// A part of the window, found by its design name.
template <typename T>
T* part(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using talvora::testing::FakePackage;

// Two big scenes with two small scenes of three sentences each; the reader stands at (1, 1).
class RecordToMp3WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&m_clock);
        audio::mixer() = audio::Mixer();
        QStringList bigs;
        for (int b = 0; b < 2; ++b) {
            bigs << QStringLiteral("大%1").arg(b);
            QStringList smalls;
            for (int s = 0; s < 2; ++s) {
                smalls << QStringLiteral("小%1%2").arg(b).arg(s);
                QStringList lines;
                for (int k = 0; k < 3; ++k)
                    lines << QStringLiteral("はい%1%2%3。   是%1%2%3").arg(b).arg(s).arg(k);
                m_content.put(SceneCatalogue::sentenceEntry(b, s), lines);
            }
            m_content.put(SceneCatalogue::smallListEntry(b), smalls);
        }
        m_content.put(tx(Text::BigSceneListEntry), bigs);
        m_catalogue = std::make_unique<SceneCatalogue>(m_content, [](bool) { return nullptr; });
        m_catalogue->loadCatalogue();
        m_catalogue->bigScene = 1;
        m_catalogue->smallScene = 1;

        const QStringList modes = audio::speechEngine().modeIds();
        ExportChoices voiceChoices;
        voiceChoices.voiceA = modes.value(1);
        voiceChoices.voiceB = modes.value(0);
        m_voices = std::make_unique<EngineVoices>(voiceChoices);
        m_window = std::make_unique<RecordToMp3Window>(*m_catalogue, *m_voices, modes.value(1), modes.value(0));
        m_window->ask = [this](const QString& q) {
            m_questions << q;
            return m_answer;
        };
        m_window->inform = [this](const QString& m) { m_messages << m; };
        m_window->openFolder = [this](const QString& f) { m_opened << f; };
        part<QLineEdit>(*m_window, "LxMP3OutputPath")->setText(m_dir.filePath(QStringLiteral("out")));
    }
    void TearDown() override
    {
        m_window.reset();
        m_clock.advance(50);
        Clock::setInstance(nullptr);
    }

    QStringList files() const { return QDir(m_dir.filePath(QStringLiteral("out"))).entryList(QDir::Files); }
    QStringList items(QListWidget* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    void clickRow(QListWidget* list, int row)
    {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        emit list->itemClicked(list->item(row));
    }
    bool exportDone()
    {
        return part<QPushButton>(*m_window, "StartRecordBtn")->text() == tx(Text::ExportStartCaption) && !m_window->runningExport();
    }

    VirtualClock m_clock;
    QTemporaryDir m_dir;
    FakePackage m_content;
    std::unique_ptr<SceneCatalogue> m_catalogue;
    std::unique_ptr<EngineVoices> m_voices;
    std::unique_ptr<RecordToMp3Window> m_window;
    bool m_answer = true;
    QStringList m_questions, m_messages, m_opened;
};

TEST_F(RecordToMp3WindowTest, OpensAtTheDefaultsOnTheReadersScene)
{
    RecordToMp3Window& w = *m_window;
    EXPECT_EQ(part<QComboBox>(w, "LxBigScene")->currentText(), QStringLiteral("大1"));
    EXPECT_EQ(part<QListWidget>(w, "LxSmallScene")->currentItem()->text(), QStringLiteral("小11"));
    EXPECT_TRUE(part<QRadioButton>(w, "LxAllOutputSS")->isChecked());
    EXPECT_FALSE(part<QListWidget>(w, "SmallSceneJZList")->isEnabled());
    EXPECT_EQ(part<QComboBox>(w, "LxMode")->currentText(), QStringLiteral("立体声"));
    EXPECT_EQ(part<QComboBox>(w, "LxBitRate")->currentText(), QStringLiteral("192kbit"));
    EXPECT_EQ(part<QComboBox>(w, "LxBitRate")->toolTip(), QStringLiteral("比特率：192kbit"));
    EXPECT_EQ(part<QComboBox>(w, "LxSmapleBit")->count(), 1);
    EXPECT_EQ(part<QComboBox>(w, "LxAgentSuDu")->currentText(), QStringLiteral("正常速度"));
    EXPECT_EQ(part<QComboBox>(w, "LxAgentRepeat")->currentText(), QStringLiteral("一遍"));
    EXPECT_EQ(part<QComboBox>(w, "LxAgentInterval")->currentText(), QStringLiteral("一秒"));
    EXPECT_EQ(part<QComboBox>(w, "LxAgentYinDiao")->currentText(), QStringLiteral("正常音调"));
    EXPECT_EQ(part<QComboBox>(w, "LxQuality")->currentText(), QStringLiteral("正常"));
    EXPECT_FALSE(part<QCheckBox>(w, "LxOutputLRC")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(w, "LxFast")->isChecked());
    part<QComboBox>(w, "LxBitRate")->setCurrentIndex(0);
    EXPECT_EQ(part<QComboBox>(w, "LxBitRate")->toolTip(), QStringLiteral("比特率：320kbit"));
}

TEST_F(RecordToMp3WindowTest, RecordListAddsEachSentenceOnceAndMovesLines)
{
    RecordToMp3Window& w = *m_window;
    part<QRadioButton>(w, "LxCustomOutputSS")->click();
    ASSERT_EQ(items(part<QListWidget>(w, "SmallSceneJZList")).size(), 3);
    clickRow(part<QListWidget>(w, "SmallSceneJZList"), 2);
    part<QPushButton>(w, "AddBtn")->click();
    clickRow(part<QListWidget>(w, "SmallSceneJZList"), 2);
    part<QPushButton>(w, "AddBtn")->click();
    EXPECT_EQ(items(part<QListWidget>(w, "RecordJZList")), QStringList({QStringLiteral("はい112。")}));
    part<QPushButton>(w, "AllInputBtn")->click();
    EXPECT_EQ(items(part<QListWidget>(w, "RecordJZList")),
              QStringList({QStringLiteral("はい112。"), QStringLiteral("はい110。"), QStringLiteral("はい111。")}));
    EXPECT_EQ(m_messages.size(), 1);

    clickRow(part<QListWidget>(w, "RecordJZList"), 0);
    EXPECT_FALSE(part<QPushButton>(w, "UpBtn")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, "DownBtn")->isEnabled());
    EXPECT_TRUE(part<QListWidget>(w, "RecordJZList")->toolTip().endsWith(QStringLiteral("是112")));
    part<QPushButton>(w, "DownBtn")->click();
    EXPECT_EQ(items(part<QListWidget>(w, "RecordJZList")).value(1), QStringLiteral("はい112。"));
    EXPECT_EQ(part<QListWidget>(w, "RecordJZList")->currentRow(), 1);
    clickRow(part<QListWidget>(w, "RecordJZList"), 1);
    part<QPushButton>(w, "DelBtn")->click();
    EXPECT_EQ(items(part<QListWidget>(w, "RecordJZList")), QStringList({QStringLiteral("はい110。"), QStringLiteral("はい111。")}));
    clickRow(part<QListWidget>(w, "RecordJZList"), 1);
    EXPECT_TRUE(part<QListWidget>(w, "RecordJZList")->toolTip().endsWith(QStringLiteral("是111")));
}

TEST_F(RecordToMp3WindowTest, FastExportWritesFilesAndOpensTheFolder)
{
    RecordToMp3Window& w = *m_window;
    part<QCheckBox>(w, "LxOutputLRC")->setChecked(true);
    part<QRadioButton>(w, "LxCustomOutputSS")->click();
    part<QPushButton>(w, "StartRecordBtn")->click();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return exportDone(); }, 60000));
    EXPECT_EQ(files(), QStringList({QStringLiteral("大1-小11.lrc"), QStringLiteral("大1-小11.mp3")}));
    EXPECT_EQ(m_opened, QStringList({m_dir.filePath(QStringLiteral("out"))}));
    // The empty record list took every sentence and keeps them.
    EXPECT_EQ(items(part<QListWidget>(w, "RecordJZList")).size(), 3);
    EXPECT_TRUE(part<QComboBox>(w, "LxBitRate")->isEnabled());
    EXPECT_EQ(part<QLabel>(w, "FinishTimeLabel")->text(), QStringLiteral("00:00"));
    // One scene ends with a word too, not only a batch.
    EXPECT_EQ(m_messages, QStringList{tx(Text::ExportBatchDone).arg(1)});
}

// A file of the same name is not overwritten without asking; "no" leaves it and exports nothing.
TEST_F(RecordToMp3WindowTest, AnExistingFileIsOverwrittenOnlyWhenTheLearnerSaysSo)
{
    RecordToMp3Window& w = *m_window;
    const QString mp3 = m_dir.filePath(QStringLiteral("out/大1-小11.mp3"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));
    struct Case {
        bool answer;
        bool overwritten;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        {
            QFile old(mp3);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older export");
        }
        m_questions.clear();
        m_answer = c.answer;
        part<QPushButton>(w, "StartRecordBtn")->click();
        m_clock.advanceUntil([&] { return exportDone(); }, 60000);
        EXPECT_EQ(m_questions, QStringList{tx(Text::ExportOverwriteQuestion).arg(QStringLiteral("大1-小11.mp3"))});
        EXPECT_EQ(QFileInfo(mp3).size() > 100, c.overwritten) << c.answer;
    }
}

TEST_F(RecordToMp3WindowTest, BatchWritesOneMp3PerSmallScene)
{
    RecordToMp3Window& w = *m_window;
    part<QCheckBox>(w, "LxBatch")->setChecked(true);
    part<QPushButton>(w, "StartRecordBtn")->click();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return exportDone(); }, 60000));
    EXPECT_EQ(files(), QStringList({QStringLiteral("大1-小10.mp3"), QStringLiteral("大1-小11.mp3")}));
    EXPECT_EQ(m_messages.value(0), tx(Text::ExportBatchDone).arg(2));
}

TEST_F(RecordToMp3WindowTest, WholeCatalogueBatchWritesEveryScene)
{
    RecordToMp3Window& w = *m_window;
    part<QCheckBox>(w, "LxBatchAll")->setChecked(true);
    part<QPushButton>(w, "StartRecordBtn")->click();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return exportDone(); }, 60000));
    EXPECT_EQ(files(), QStringList({QStringLiteral("大0-小00.mp3"), QStringLiteral("大0-小01.mp3"),
                                    QStringLiteral("大1-小10.mp3"), QStringLiteral("大1-小11.mp3")}));
}

TEST_F(RecordToMp3WindowTest, ClosingDuringARealTimeExportAsksAndRemovesItsFiles)
{
    RecordToMp3Window& w = *m_window;
    part<QCheckBox>(w, "LxFast")->setChecked(false);
    w.show();
    part<QPushButton>(w, "StartRecordBtn")->click();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return w.runningExport() && w.runningExport()->isReading(); }, 10000));
    m_clock.advance(1500);
    EXPECT_FALSE(part<QComboBox>(w, "LxBitRate")->isEnabled());
    EXPECT_EQ(files().size(), 1); // the recording

    m_answer = false;
    w.close();
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_EQ(m_questions.at(0), tx(Text::ExportStopQuestion).arg(QStringLiteral("大1-小11")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.runningExport()->isRunning());

    m_answer = true;
    w.close();
    EXPECT_TRUE(w.isVisible());
    m_clock.advance(1100);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace

} // namespace talvora::mp3::test
