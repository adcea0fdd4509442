// The files the tools write, in both ways the program runs: from a program folder it may write
// to (portable), and installed, its folder mounted read-only and a fresh home. Everything the
// learner makes lands in the folders UserFiles names, and nothing anywhere else.
#include "app/Program.h"
#include "ProgramFixture.h"
#include "audio/SpeechEngine.h"
#include "support/TextTable.h"
#include "tools/RankingWindows.h"
#include "tools/repeater/RepeaterWindow.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

enum class Mode { Portable, Installed };

// Every file below `folder`, relative to it; what libraries keep there (fontconfig's cache,
// the sound server's cookie) aside.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.startsWith(QStringLiteral(".cache/")) && !file.startsWith(QStringLiteral("config/pulse/")))
            files << file;
    }
    files.sort();
    return files;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct UserFilesModes : talvora::testing::ProgramFixture, ::testing::WithParamInterface<Mode> {
    QTemporaryDir homeDir;
    QString home = homeDir.path();
    QStringList savedEnvironment;
    bool mounted = false;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            savedEnvironment << qEnvironmentVariable(name);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        if (GetParam() == Mode::Installed) {
            // Root ignores mode bits: only a read-only mount makes the folder read-only.
            mounted = run(QStringLiteral("mount"), {QStringLiteral("--bind"), dir.path(), dir.path()});
            if (!mounted || !run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), dir.path()}))
                GTEST_SKIP() << "no read-only mount here (needs root)";
        }
    }
    void TearDown() override
    {
        if (mounted)
            run(QStringLiteral("umount"), {dir.path()});
        const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], savedEnvironment.value(i).toUtf8());
    }
    // Runs `inside` on the tool window `id` once it is open, then closes it.
    static void whileOpen(ReaderSession& session, const QString& id, std::function<void(QWidget&)> inside)
    {
        QTimer::singleShot(0, &session, [inside] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            inside(*window);
            window->close();
        });
        session.openTool(id);
    }
};

TEST_P(UserFilesModes, EveryFileTheToolsWriteGoesToTheUsersFolders)
{
    const bool installed = GetParam() == Mode::Installed;
    const QStringList programFiles = filesBelow(dir.path());
    const UserFiles files(programDir);
    ASSERT_EQ(files.mode(), installed ? UserFiles::Mode::Installed : UserFiles::Mode::Portable);
    const QString data = files.dataDir();
    const QString settingsDir = files.settingsDir();
    EXPECT_EQ(data, installed ? home + QStringLiteral("/data/talvora/") : programDir);
    {
        // A dialogue file dropped where the manager says.
        QFile dropped(data + QStringLiteral("课堂.dialog.txt"));
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.write("先生、質問があります。   老师，我有问题。\n");
    }
    {
        Program program(programDir, false, shell(), audio::speechEngine());
        ReaderSession& session = program.session();
        program.wordBar().show();
        EXPECT_EQ(session.catalogue().CSceneList.Lines, QStringList{QStringLiteral("课堂")});
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("课堂") + tx(Text::CustomImportedSuffix)));

        // The manager edits the library the reader reads.
        whileOpen(session, QStringLiteral("scenes"), [](QWidget& manager) {
            manager.findChild<QLineEdit*>(QStringLiteral("CSEdit"))->setText(QStringLiteral("自己的对话"));
            manager.findChild<QPushButton*>(QStringLiteral("CSAddBtn"))->click();
        });
        EXPECT_EQ(session.catalogue().CSceneList.Lines, (QStringList{QStringLiteral("课堂"), QStringLiteral("自己的对话")}));
        // The repeater records beside the learner's other files; the export starts in the music folder.
        whileOpen(session, QStringLiteral("repeater"), [&data](QWidget& repeater) {
            EXPECT_TRUE(static_cast<RepeaterWindow&>(repeater).session().recordingFile().startsWith(data));
        });
        whileOpen(session, QStringLiteral("export"), [this](QWidget& exporter) {
            EXPECT_TRUE(exporter.findChild<QLineEdit*>(QStringLiteral("LxMP3OutputPath"))->text().startsWith(home));
        });
        // A dictation result and the name entered with it.
        NameEntryWindow::Storage ranking{session.rankingFile(), {}, [&program](const QString& name) {
                                             ASSERT_TRUE(program.settingsFile().saveUserName(name));
                                         }, [](const QStringList&) {}, [](const QString&) {}};
        NameEntryWindow names({90, 10, 9, 1, 0, QStringLiteral("测验")}, ranking);
        names.nameEdit()->setText(QStringLiteral("王"));
        names.OKBtnClick();
        session.requestExit();
        session.shutDown();
    }
    const QStringList written{tx(Text::CustomLibraryFile), tx(Text::RankingFile), tx(Text::PlaylistNamesFile),
                              QStringLiteral("课堂") + tx(Text::CustomImportedSuffix)};
    for (const QString& name : written)
        EXPECT_TRUE(QFile::exists(data + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(settingsDir + tx(Text::SettingsFileName)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    if (installed) {
        EXPECT_EQ(filesBelow(dir.path()), programFiles);
        for (const QString& file : filesBelow(home))
            EXPECT_TRUE(file.startsWith(QStringLiteral("config/talvora/")) || file.startsWith(QStringLiteral("data/talvora/")))
                << file.toStdString();
    } else {
        EXPECT_TRUE(filesBelow(home).isEmpty()) << filesBelow(home).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, UserFilesModes, ::testing::Values(Mode::Portable, Mode::Installed),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return info.param == Mode::Portable ? "Portable" : "Installed";
                         });

} // namespace
