// The writer the crash-safety test kills: writes one kind of file over and over, switching
// between two versions, until it is killed.
//   crash_writer KIND FOLDER          the first time, writes versions 0 and 1 and copies them
//                                     to FOLDER/ref0/ and FOLDER/ref1/; then prints "ready"
//                                     and the milliseconds of one write, and writes 1, 0, 1,
//                                     ... for ever
//   crash_writer KIND FOLDER --start  what the next start does with the folder, then exits
// KIND: settings (the settings file and the playlist files, as the exit save writes them),
// ranking (a result line added, as a finished dictation does), mp3 (a fast export of one
// short scene with its lyric file).
#include "support/SettingsStore.h"
#include "audio/SpeechEngine.h"
#include "export/Mp3Export.h"
#include "support/Clock.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "support/UserFiles.h"
#include "tools/Ranking.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

using namespace talvora;

namespace {

// Writes version `v` (0 or 1) of the kind's files into the folder.
using Writer = std::function<void(int v)>;

Writer settingsWriter(const UserFiles& files)
{
    return [&files](int v) {
        SettingsStore store(files, false);
        Settings s = store.load([] { return 1; });
        s.AgentRepeat = v + 1;
        s.FirstExitDone = true;
        const QStringList names = v ? QStringList{"a.mid", "b.mid", "c.mid"} : QStringList{"a.mid"};
        QStringList paths;
        for (const QString& n : names)
            paths.append(files.programDir() + n);
        store.save(s, names, paths, [](const QString&) {});
    };
}

Writer rankingWriter(const QString& folder)
{
    return [path = folder + tx(Text::RankingFile)](int v) {
        TLxJS file;
        file.Lines.clear();
        for (int i = 0; i <= v + 2; ++i)
            file.Lines.append(ranking::resultLine(QStringLiteral("2026-12-13 10:00:0%1").arg(i),
                                                  QStringLiteral("学生%1").arg(i), {90 - i, 10, 9, 1, 0, "商务-初次见面"}));
        (void)file.saveToFile(path);
    };
}

const mp3::ExportScene kScene{QStringLiteral("商务"), QStringLiteral("初次见面"),
                              {QStringLiteral("はじめまして。"), QStringLiteral("よろしく。")}};

Writer mp3Writer(const QString& folder)
{
    return [folder](int v) {
        mp3::ExportChoices choices;
        choices.folder = folder;
        choices.lyrics = true;
        choices.repeats = v + 1;
        choices.voiceA = audio::speechEngine().modeIds().value(1);
        choices.voiceB = audio::speechEngine().modeIds().value(0);
        mp3::Mp3Export exporter(choices, {kScene});
        bool done = false;
        QObject::connect(&exporter, &mp3::Mp3Export::finished, [&done] { done = true; });
        exporter.start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
}

void copyFolderFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
    const QString playlists = QDir(from).filePath(QStringLiteral("playlist"));
    if (QFileInfo(playlists).isDir())
        copyFolderFiles(playlists, QDir(to).filePath(QStringLiteral("playlist")));
}

} // namespace

int main(int argc, char** argv)
{
    TextTable::fill();
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    const bool startOnly = argc > 3;
    const UserFiles files(folder);

    if (startOnly) {
        // What the program and the export do first when they start again.
        if (kind == QLatin1String("mp3")) {
            mp3::ExportFiles::removeLeftovers(folder, {kScene});
        } else if (kind == QLatin1String("ranking")) {
            TLxJS::removeUnfinishedSaves(folder + tx(Text::RankingFile));
        } else {
            SettingsStore store(files, false);
            (void)store.load([] { return 1; });
        }
        return 0;
    }

    const Writer write = kind == QLatin1String("settings") ? settingsWriter(files)
                       : kind == QLatin1String("ranking")  ? rankingWriter(folder)
                       : kind == QLatin1String("mp3")      ? mp3Writer(folder)
                                                           : Writer();
    if (!write)
        return 2;
    // The versions as they stand once the files exist (the second round), written once.
    if (!QFileInfo::exists(folder + QStringLiteral("ref1"))) {
        for (int round = 0; round < 2; ++round)
            for (int v : {0, 1}) {
                write(v);
                if (round == 1)
                    copyFolderFiles(folder, folder + QStringLiteral("ref%1").arg(v));
            }
    }
    // How long one write takes, for the killer's choice of moments.
    QElapsedTimer timer;
    timer.start();
    write(0);
    std::printf("ready %lld\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    for (int v = 1;; v ^= 1)
        write(v);
}
