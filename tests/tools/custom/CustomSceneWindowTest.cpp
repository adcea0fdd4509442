// The custom scene manager window on a real library file: refused input, a dialogue built
// pair by pair with the two lists in step, deleting with the question, the copy for sharing
// and the import of a shared copy.
#include "reader/LxBalloonHint.h"
#include "support/TextTable.h"
#include "tools/custom/CustomSceneWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace talvora;

namespace {

class CustomSceneWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<CustomSceneWindow> open(const QString& library = {})
    {
        CustomSceneWindow::Context c;
        c.libraryPath = library.isEmpty() ? dir.filePath(QStringLiteral("custom.lxp")) : library;
        c.importFolder = dir.path();
        c.markChanged = [this] { ++changes; };
        c.ask = [this](const QString& q) {
            questions.append(q);
            return answerYes;
        };
        c.showError = [this](const QString& m) { errors.append(m); };
        c.chooseSaveFile = [this](QWidget*) { return saveName; };
        c.chooseOpenFile = [this](QWidget*) { return openName; };
        c.runImport = [this](CustomImportDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("ImportList"));
            for (int i = 0; i < list->count(); ++i)
                offered.append(list->item(i)->text());
            for (int i : uncheck)
                list->item(i)->setCheckState(Qt::Unchecked);
            return true;
        };
        auto w = std::make_unique<CustomSceneWindow>(std::move(c));
        w->show();
        return w;
    }

    template <typename T>
    static T* child(CustomSceneWindow& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static void addDialogue(CustomSceneWindow& w, const QString& title)
    {
        child<QLineEdit>(w, "CSEdit")->setText(title);
        w.CSAddBtnClick();
    }

    static void addPair(CustomSceneWindow& w, const QString& japanese, const QString& chinese)
    {
        child<QLineEdit>(w, "ETextEdit")->setText(japanese);
        child<QLineEdit>(w, "CTextEdit")->setText(chinese);
        w.AddSenBtnClick();
    }

    static QStringList items(QListWidget* list)
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l.append(list->item(i)->text());
        return l;
    }

    QTemporaryDir dir;
    int changes = 0;
    bool answerYes = true;
    QStringList questions;
    QStringList errors;
    QString saveName;
    QString openName;
    QList<int> uncheck;
    QStringList offered;
};

TEST_F(CustomSceneWindowTest, RefusedInputShowsABalloonAtItsControl)
{
    struct Case {
        const char* title;      // typed into CSEdit before adding a dialogue
        const char* japanese;   // then typed for a pair (nullptr: no pair added)
        const char* chinese;
        Text balloonTitle;
    };
    const Case cases[] = {
        {"", nullptr, nullptr, Text::CustomEmptyNameTitle},
        {"   ", nullptr, nullptr, Text::CustomEmptyNameTitle},
        {"HOTEL", nullptr, nullptr, Text::CustomDuplicateTitle},
        {"new", " ", "是", Text::CustomMissingJapaneseTitle},
        {"new2", "はい", "", Text::CustomMissingChineseTitle},
    };
    auto w = open();
    addDialogue(*w, QStringLiteral("hotel"));
    ASSERT_EQ(w->library().count(), 1);
    for (const Case& c : cases) {
        if (c.japanese) {
            addDialogue(*w, QString::fromUtf8(c.title));
            addPair(*w, QString::fromUtf8(c.japanese), QString::fromUtf8(c.chinese));
        } else {
            addDialogue(*w, QString::fromUtf8(c.title));
        }
        EXPECT_TRUE(w->balloon().isShowing()) << c.title;
        EXPECT_EQ(w->balloon().title(), tx(c.balloonTitle)) << c.title;
    }
    EXPECT_EQ(w->library().titles(), (QStringList{"hotel", "new", "new2"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CustomSceneWindowTest, APairNeedsADialogueFirst)
{
    auto w = open();
    addPair(*w, QStringLiteral("はい"), QStringLiteral("是"));
    EXPECT_EQ(w->balloon().text(), tx(Text::CustomNoDialogueText));
    EXPECT_FALSE(QFile::exists(w->library().path()));
    EXPECT_EQ(changes, 0);
}

TEST_F(CustomSceneWindowTest, EightPairsStayInStepAndAreStoredAtOnce)
{
    auto w = open();
    addDialogue(*w, QStringLiteral("在酒店"));
    for (int k = 0; k < 8; ++k)
        addPair(*w, QStringLiteral("文%1").arg(k), QStringLiteral("句%1").arg(k));
    auto* japanese = child<QListWidget>(*w, "SKEText");
    auto* chinese = child<QListWidget>(*w, "SKCText");
    ASSERT_EQ(japanese->count(), 8);
    ASSERT_EQ(chinese->count(), 8);
    EXPECT_EQ(w->library().sentenceLines(0)->size(), 8);

    chinese->setCurrentRow(5);
    w->SKCTextListBoxClick();
    EXPECT_EQ(japanese->currentRow(), 5);
    EXPECT_EQ(child<QLineEdit>(*w, "ETextEdit")->text(), QStringLiteral("文5"));
    EXPECT_EQ(child<QLineEdit>(*w, "CTextEdit")->text(), QStringLiteral("句5"));

    child<QLineEdit>(*w, "CTextEdit")->setText(QStringLiteral("第五句"));
    ASSERT_TRUE(child<QPushButton>(*w, "RenameSenBtn")->isEnabled());
    w->RenameSenBtnClick();
    japanese->setCurrentRow(0);
    w->DelSenBtnClick();

    auto again = open();
    EXPECT_EQ(items(child<QListWidget>(*again, "SKSceneList")), QStringList{QStringLiteral("在酒店")});
    EXPECT_EQ(items(child<QListWidget>(*again, "SKEText")).size(), 7);
    EXPECT_EQ(items(child<QListWidget>(*again, "SKCText")).at(4), QStringLiteral("第五句"));
    EXPECT_GT(changes, 0);
}

TEST_F(CustomSceneWindowTest, DeletingADialogueAsksFirst)
{
    auto w = open();
    addDialogue(*w, QStringLiteral("a"));
    addDialogue(*w, QStringLiteral("b"));
    answerYes = false;
    w->CSDelBtnClick();
    EXPECT_EQ(w->library().count(), 2);
    answerYes = true;
    w->CSDelBtnClick();
    EXPECT_EQ(w->library().titles(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions.first().contains(u'b'));
    EXPECT_FALSE(child<QPushButton>(*w, "CSDelBtn")->isEnabled());
}

TEST_F(CustomSceneWindowTest, SaveAsAddsTheExtensionAndReportsAFailure)
{
    auto w = open();
    saveName = dir.filePath(QStringLiteral("share"));
    w->saveLibraryCopy();
    ASSERT_EQ(errors.size(), 1) << "no library yet";

    addDialogue(*w, QStringLiteral("a"));
    w->saveLibraryCopy();
    EXPECT_TRUE(QFile::exists(saveName + QStringLiteral(".SKC")));
    saveName = dir.filePath(QStringLiteral("again.skc"));
    w->saveLibraryCopy();
    EXPECT_TRUE(QFile::exists(saveName));
    EXPECT_EQ(errors.size(), 1);
    if (::geteuid() != 0) {
        saveName = QStringLiteral("/proc/share.SKC");
        w->saveLibraryCopy();
        EXPECT_EQ(errors.size(), 2);
    }
}

TEST_F(CustomSceneWindowTest, ImportAddsTheCheckedDialoguesOfASharedCopy)
{
    {
        auto classmate = open(dir.filePath(QStringLiteral("classmate.lxp")));
        for (const char* t : {"a", "b", "c"}) {
            addDialogue(*classmate, QString::fromLatin1(t));
            addPair(*classmate, QStringLiteral("はい"), QString::fromLatin1(t));
        }
        saveName = dir.filePath(QStringLiteral("classmate.SKC"));
        classmate->saveLibraryCopy();
    }
    auto w = open();
    addDialogue(*w, QStringLiteral("A"));
    openName = saveName;
    uncheck = {1};
    changes = 0;
    w->ImportBtnClick();
    EXPECT_EQ(offered, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(w->library().titles(), (QStringList{"A", "a(2)", "c"}));
    EXPECT_EQ(items(child<QListWidget>(*w, "SKSceneList")).size(), 3);
    EXPECT_EQ(items(child<QListWidget>(*w, "SKCText")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(changes, 1);

    openName = dir.filePath(QStringLiteral("custom.lxp.not-there"));
    w->ImportBtnClick();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(w->library().count(), 3);
}

TEST_F(CustomSceneWindowTest, ABigImportIsOneChangeAndAHugeTitleIsCutToTheLimit)
{
    openName = dir.filePath(QStringLiteral("many.SKC"));
    {
        CustomSceneLibrary many(openName);
        QList<CustomSceneLibrary::SharedDialogue> dialogues;
        for (int i = 0; i < 300; ++i)
            dialogues.append({QString::number(i), {QStringLiteral("はい   是")}});
        ASSERT_TRUE(many.addShared(dialogues));
    }
    auto w = open();
    addDialogue(*w, QStringLiteral("mine"));
    w->ImportBtnClick();
    EXPECT_EQ(w->library().titles().size(), 301);
    EXPECT_EQ(w->library().sentenceLines(300)->first(), QStringLiteral("はい   是"));
    EXPECT_TRUE(errors.isEmpty());

    auto* title = child<QLineEdit>(*w, "CSEdit");
    title->setText(QString(3 * 1024 * 1024, u'长'));
    EXPECT_EQ(title->text().size(), CustomSceneLibrary::kMaxTitleLength);
    w->CSAddBtnClick();
    EXPECT_EQ(w->library().titles().last(), QString(CustomSceneLibrary::kMaxTitleLength, u'长'));
}

} // namespace
