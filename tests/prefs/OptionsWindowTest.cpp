// TForm2 over the options logic: its pages, its controls forwarding to the logic, Cancel
// undoing the previews, and "增加目录" on a real folder.
#include "prefs/OptionsWindow.h"
#include "OptionsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace talvora;
using OptionsWindowTest = talvora::testing::OptionsFixture;

namespace {

// The window is built once without and once with window effects; only the effects case gains a
// fifth page. Opening on OptionsPage::System makes index 1 the current page.
TEST_F(OptionsWindowTest, PagesInOrderTheFifthOnlyWithWindowEffects)
{
    for (bool effects : {false, true}) {
        // The third argument answers the window's yes/no questions; here it always answers yes.
        OptionsWindow w(open(effects), OptionsPage::System, [](const QString&) { return true; });
        EXPECT_EQ(w.objectName(), "TForm2");
        EXPECT_EQ(w.windowTitle(), "选项设置");
        QStringList captions;
        for (int i = 0; i < w.pages()->count(); ++i)
            captions << w.pages()->tabText(i);
        QStringList expected{"情景对话", "系统设置", "界面设置", "背景音乐"};
        if (effects)
            expected << "高级界面设置";
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        auto* agz = w.findChild<QCheckBox*>("AGZFaceCHK");
        // AGZFaceCHK stays hidden while the System page is current. Switching to the last page
        // shows it only when that page is the effects page.
        EXPECT_TRUE(agz->isHidden());
        w.pages()->setCurrentIndex(w.pages()->count() - 1);
        EXPECT_EQ(agz->isHidden(), !effects);
    }
}

TEST_F(OptionsWindowTest, ControlsShowAndForwardTheValues)
{
    settings.AgentInterval = 2500;
    OptionsWindow w(open(), OptionsPage::System, [](const QString&) { return true; });
    // The spin box shows the interval in whole seconds, so 2500 ms appears as 2.
    EXPECT_EQ(w.findChild<QSpinBox*>("AgentInterval")->value(), 2);
    auto* speed = w.findChild<QComboBox*>("AgentSuDu");
    // Choosing an entry both updates the combo's tooltip and forwards the index to logic->edited
    // at once, before any OK.
    speed->setCurrentIndex(0);
    EXPECT_EQ(speed->toolTip(), "角色朗读速度：缓慢");
    EXPECT_EQ(logic->edited.AgentSuDu, 0);
    auto* reading = w.findChild<QComboBox*>("ShowReading");
    // The fixture's settings start the reading mode at index 1.
    EXPECT_EQ(reading->currentIndex(), 1);
    reading->setCurrentIndex(2);
    EXPECT_EQ(logic->edited.ShowReading, 2);
    // Unticking both lines is impossible.
    auto* japanese = w.findChild<QCheckBox*>("AutoShowEWord");
    auto* chinese = w.findChild<QCheckBox*>("AutoShowCWord");
    japanese->setChecked(false);
    chinese->setChecked(false);
    // After both untick attempts the Japanese box ends ticked and the Chinese box off, so at least
    // one line stays shown.
    EXPECT_TRUE(japanese->isChecked());
    EXPECT_FALSE(chinese->isChecked());
    // Ticking the single track unticks random order.
    w.findChild<QCheckBox*>("RandomPlay")->setChecked(true);
    w.findChild<QCheckBox*>("SinglePlay")->setChecked(true);
    EXPECT_FALSE(w.findChild<QCheckBox*>("RandomPlay")->isChecked());
    // After this button is clicked, the EFontSize spin box reads 12.
    w.findChild<QPushButton*>("bsSkinSpeedButton5")->click();
    EXPECT_EQ(w.findChild<QSpinBox*>("EFontSize")->value(), 12);
}

// Picking the other character's entry for A snaps the combo back to A's own entry. Cancel rejects
// the dialog and undoes the previews: one reload of A's old character, and the saved AgentAFY
// value of 1 left untouched.
TEST_F(OptionsWindowTest, CharacterSnapsBackAndCancelUndoes)
{
    OptionsWindow w(open(), OptionsPage::System, [](const QString&) { return true; });
    w.show();
    auto* a = w.findChild<QComboBox*>("AgentA");
    a->setCurrentIndex(2); // B's character
    EXPECT_EQ(a->currentIndex(), 0);
    w.findChild<QComboBox*>("AgentAFY")->setCurrentIndex(0);
    // Clearing the recorded calls first leaves only what Cancel itself issues.
    calls.clear();
    w.findChild<QPushButton*>("CancelBtn")->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(calls, QStringList{"load A " + file("Cami") + " 0 1"});
    EXPECT_EQ(settings.AgentAFY, 1);
}

// Two files sit in the root and two in "sub". The expected order puts the MP3 files first, root
// before sub, then the MIDI files in the same order, so extensions match case-insensitively. The
// .jpg is skipped. The fixture's three entries come first, so the list widget ends with 3 + 4 = 7
// rows.
TEST_F(OptionsWindowTest, AddingAFolderTakesEveryMp3AndMidiFileBelowIt)
{
    QTemporaryDir music;
    const QString root = music.path() + u'/';
    ASSERT_TRUE(QDir(root).mkpath("sub"));
    for (const char* name : {"one.MP3", "two.mid", "cover.jpg", "sub/three.Mid", "sub/four.mp3"})
        QFile(root + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
    OptionsWindow w(open(), OptionsPage::Music, [](const QString&) { return true; });
    w.addMusicFolder(music.path());
    EXPECT_EQ(logic->musicNames.mid(3), (QStringList{"one.MP3", "four.mp3", "two.mid", "three.Mid"}));
    EXPECT_EQ(logic->musicPaths.mid(3), (QStringList{root + "one.MP3", root + "sub/four.mp3", root + "two.mid", root + "sub/three.Mid"}));
    EXPECT_EQ(w.findChild<QListWidget*>("MusicList")->count(), 7);
}

// Each click on ClsBtn asks exactly once. A "no" keeps the fixture's three entries, and a "yes"
// empties the list.
TEST_F(OptionsWindowTest, ClearingThePlaylistAsksFirst)
{
    for (bool yes : {false, true}) {
        int asked = 0;
        // The comma operator counts the question and then returns the answer for this round.
        OptionsWindow w(open(), OptionsPage::Music, [&](const QString&) { return ++asked, yes; });
        w.findChild<QPushButton*>("ClsBtn")->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(logic->musicNames.size(), yes ? 0 : 3);
    }
}

} // namespace
