// What the user sees when the machine lacks something: a desktop that cannot open a place, a
// full disk when saving. One clear message where the user acted, nothing lost.
#include "support/SettingsStore.h"
#include "audio/SpeechEngine.h"
#include "export/Mp3Export.h"
#include "support/DesktopOpen.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace talvora;

namespace {

// A folder on a file system of `kib` KiB (a tmpfs; mounting needs root), and a way to fill it.
class SmallDisk {
public:
    explicit SmallDisk(int kib)
    {
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                 QStringLiteral("-o"), QStringLiteral("size=%1k").arg(kib),
                                                                 QStringLiteral("tmpfs"), m_dir.path()})
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString folder() const { return m_dir.path() + u'/'; }
    // Writes a filler file until the file system refuses more.
    void fill() const
    {
        QFile filler(folder() + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MissingServices, DesktopWithNothingToOpenAPlaceSaysSoOnce)
{
    // The offscreen platform has no desktop services: nothing opens anything.
    QString shown;
    int boxes = 0;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            shown = box->text();
            box->close();
        }
    });
    EXPECT_FALSE(openOnDesktop(QStringLiteral("/music/Talvora")));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("/music/Talvora"))) << shown.toStdString();
}

TEST(MissingServices, FullDiskWhenSavingSettingsNamesTheFileAndKeepsTheOldOne)
{
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const UserFiles files(disk.folder());
    const QString path = disk.folder() + tx(Text::SettingsFileName);
    SettingsStore store(files, false);
    Settings s = store.load([] { return 1; });
    ASSERT_EQ(store.save(s, {}, {}, [](const QString&) {}), QString());
    const QByteArray old = bytesOf(path);
    disk.fill();

    s.AgentRepeat = 3;
    EXPECT_EQ(store.save(s, {}, {}, [](const QString&) {}),
              QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path));
    EXPECT_EQ(bytesOf(path), old);
}

TEST(MissingServices, FullDiskDuringAnExportFailsWithAMessageAndKeepsTheOlderMp3)
{
    SmallDisk disk(96);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    mp3::ExportChoices choices;
    choices.folder = disk.folder();
    choices.voiceA = audio::speechEngine().modeIds().value(1);
    choices.voiceB = audio::speechEngine().modeIds().value(0);
    const mp3::ExportScene scene{QStringLiteral("商务"), QStringLiteral("初次见面"),
                                 {QStringLiteral("はじめまして。どうぞよろしくお願いします。"), QStringLiteral("こちらこそ。")}};
    const QString older = mp3::ExportFiles(choices.folder, scene).mp3;
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older export");
    }
    disk.fill();

    mp3::Mp3Export exporter(choices, {scene});
    std::optional<std::pair<mp3::Mp3Export::Outcome, QString>> result;
    QObject::connect(&exporter, &mp3::Mp3Export::finished,
                     [&](mp3::Mp3Export::Outcome o, const QString& m) { result.emplace(o, m); });
    exporter.start();
    for (int i = 0; i < 1000 && !result; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, mp3::Mp3Export::Outcome::Failed);
    EXPECT_FALSE(result->second.isEmpty());
    EXPECT_EQ(bytesOf(older), QByteArray("an older export"));
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("filler"), QFileInfo(older).fileName()}));
}
