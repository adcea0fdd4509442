// lxexport: exports scenes of the catalogue to tagged MP3 files (and lyric files), the same
// export as the record-to-MP3 window's, for scripting.
#include "audio/SpeechEngine.h"
#include "cli/CliPackage.h"
#include "cli/CliUsage.h"
#include "cli/SceneNumbers.h"
#include "export/ExportScenes.h"
#include "export/Mp3Export.h"
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "package/ContentPassword.h"
#include "support/TextTable.h"
#include "support/UserFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <map>

using namespace talvora;
using namespace talvora::mp3;

namespace {

constexpr int kFailed = 1;

const char* const kUsageText =
    "usage: lxexport (--scene B-S | --big B | --all | --custom N) --out DIR [--lrc]\n"
    "                [--bitrate 320|256|192|160|128|96] [--mode stereo|joint|dual]\n"
    "                [--quality high|normal|low] [--speed 0-4] [--pitch 0-2] [--repeat 1-6]\n"
    "                [--pause 1-6] [--lrc-encoding gb18030|utf8] [--realtime] [--program-dir DIR]\n"
    "       lxexport --list [--program-dir DIR]\n"
    "  Exports small scene S of big scene B, every small scene of big scene B, the whole\n"
    "  catalogue, or custom scene N into DIR, one MP3 per small scene. Scenes are counted\n"
    "  from 1 as in the scene menu and lxprint; --list shows them.\n"
    "  --lrc          also write a lyric file beside each MP3\n"
    "  --lrc-encoding gb18030 (with CR LF, the default) for older players, utf8 (with a byte\n"
    "                 order mark) for players that show GB18030 garbled\n"
    "  --realtime     read aloud and record in real time instead of rendering straight away\n"
    "  --program-dir  the folder holding the content package (default: the program folder\n"
    "                 this tool belongs to)\n"
    "  Progress goes to standard error, the files written to standard output.\n";

int usage(const QString& problem = {})
{
    return cli::usage("lxexport", kUsageText, problem.isEmpty() ? nullptr : qPrintable(problem));
}

// The position of `value` in `names`, or -1.
int indexOf(const QStringList& names, const QString& value)
{
    return static_cast<int>(names.indexOf(value));
}

// An integer option within [low, high]; nullopt when it is not one.
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TextTable::fill();
    const QStringList args = app.arguments().mid(1);
    std::map<QString, QString> options;
    bool lyrics = false;
    bool realtime = false;
    static const QStringList valued{"--scene", "--big", "--custom", "--out", "--bitrate", "--mode", "--quality",
                                    "--speed", "--pitch", "--repeat", "--pause", "--lrc-encoding",
                                    "--program-dir"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h")
            return cli::help(kUsageText);
        if (a == u"--lrc")
            lyrics = true;
        else if (a == u"--realtime")
            realtime = true;
        else if (a == u"--all" || a == u"--list")
            options[a] = QString();
        else if (valued.contains(a) && i + 1 < args.size())
            options[a] = args[++i];
        else
            return usage(QStringLiteral("unknown option or missing value: %1").arg(a));
    }
    const bool list = options.count(QStringLiteral("--list")) > 0;
    const int sources = static_cast<int>(options.count(QStringLiteral("--scene")) + options.count(QStringLiteral("--big"))
                                         + options.count(QStringLiteral("--all")) + options.count(QStringLiteral("--custom")));
    if (!list && sources != 1)
        return usage(QStringLiteral("choose exactly one of --scene, --big, --all and --custom"));
    if (!list && !options.count(QStringLiteral("--out")))
        return usage(QStringLiteral("--out DIR is required"));

    ExportChoices choices;
    choices.lyrics = lyrics;
    choices.fast = !realtime;
    choices.folder = QDir::cleanPath(QFileInfo(options[QStringLiteral("--out")]).absoluteFilePath());
    auto pick = [&](const char* name, const QStringList& names, int& into) {
        if (!options.count(QString::fromLatin1(name)))
            return true;
        into = indexOf(names, options[QString::fromLatin1(name)]);
        return into >= 0;
    };
    if (!pick("--bitrate", {"320", "256", "192", "160", "128", "96"}, choices.bitrateIndex))
        return usage(QStringLiteral("--bitrate takes 320, 256, 192, 160, 128 or 96"));
    if (!pick("--mode", {"stereo", "joint", "dual"}, choices.modeIndex))
        return usage(QStringLiteral("--mode takes stereo, joint or dual"));
    if (!pick("--quality", {"high", "normal", "low"}, choices.qualityIndex))
        return usage(QStringLiteral("--quality takes high, normal or low"));
    int encoding = 0;
    if (!pick("--lrc-encoding", {"gb18030", "utf8"}, encoding))
        return usage(QStringLiteral("--lrc-encoding takes gb18030 or utf8"));
    choices.lyricEncoding = encoding == 1 ? LyricEncoding::Utf8 : LyricEncoding::Gb18030;
    const struct {
        const char* name;
        int low, high;
        int& into;
    } numbers[] = {{"--speed", 0, 4, choices.speed}, {"--pitch", 0, 2, choices.pitch},
                   {"--repeat", 1, 6, choices.repeats}, {"--pause", 1, 6, choices.pauseSeconds}};
    for (const auto& n : numbers) {
        if (!options.count(QString::fromLatin1(n.name)))
            continue;
        const auto value = number(options[QString::fromLatin1(n.name)], n.low, n.high);
        if (!value)
            return usage(QStringLiteral("%1 takes a number from %2 to %3").arg(n.name).arg(n.low).arg(n.high));
        n.into = *value;
    }
    // A on the female voice and B on the male one, as the reader starts.
    const QStringList modes = audio::speechEngine().modeIds();
    choices.voiceA = modes.value(1);
    choices.voiceB = modes.value(0);

    const QString programDir = options.count(QStringLiteral("--program-dir"))
        ? options[QStringLiteral("--program-dir")]
        : cli::programFolder();
    const QString contentPath = QDir(programDir).filePath(tx(Text::ContentPackageFile));
    if (!QFileInfo(contentPath).isFile()) {
        std::fprintf(stderr, "lxexport: no content package at %s\n", qPrintable(contentPath));
        return kFailed;
    }
    const std::unique_ptr<PackageFile> content =
        cli::openPackageOrEnd("lxexport", contentPath, package::effectiveContentPassword());
    const QString libraryPath = UserFiles(QDir(programDir).absolutePath() + u'/').dataFile(tx(Text::CustomLibraryFile));
    SceneCatalogue catalogue(*content, [libraryPath](bool) -> std::unique_ptr<PackageEntries> {
        if (QFileInfo(libraryPath).isFile())
            return cli::openPackageOrEnd("lxexport", libraryPath);
        return nullptr;
    });
    catalogue.loadCatalogue();
    if (list) {
        cli::printSceneList(catalogue.MBigScene.Lines, [&catalogue](int big) { return catalogue.smallSceneTitles(big); });
        return 0;
    }

    QList<ExportScene> scenes;
    const int bigCount = static_cast<int>(catalogue.MBigScene.Lines.size());
    auto addBig = [&](int big) {
        for (int s = 0; s < catalogue.smallSceneTitles(big).size(); ++s)
            scenes << builtInScene(catalogue, big, s);
    };
    // A wrong number names the valid range; the list is one command away.
    auto noSuch = [](const QString& problem) {
        std::fprintf(stderr, "lxexport: %s (see lxexport --list)\n", qPrintable(problem));
        return cli::kUsageStatus;
    };
    if (options.count(QStringLiteral("--scene"))) {
        const cli::SceneChoice scene = cli::chooseScene(options[QStringLiteral("--scene")], bigCount, [&](int big) {
            return static_cast<int>(catalogue.smallSceneTitles(big).size());
        });
        if (!scene.problem.isEmpty())
            return noSuch(scene.problem);
        scenes << builtInScene(catalogue, scene.big, scene.small);
    } else if (options.count(QStringLiteral("--big"))) {
        const auto big = cli::position(options[QStringLiteral("--big")], bigCount);
        if (!big)
            return noSuch(QStringLiteral("no topic %1: topics are numbered 1 to %2").arg(options[QStringLiteral("--big")]).arg(bigCount));
        addBig(*big);
    } else if (options.count(QStringLiteral("--all"))) {
        for (int b = 0; b < bigCount; ++b)
            addBig(b);
    } else {
        catalogue.OpenCustomLibrary();
        const int customCount = static_cast<int>(catalogue.CSceneList.Lines.size());
        const auto index = cli::position(options[QStringLiteral("--custom")], customCount);
        if (!index)
            return noSuch(QStringLiteral("no custom scene %1: custom scenes are numbered 1 to %2")
                              .arg(options[QStringLiteral("--custom")])
                              .arg(customCount));
        scenes << customScene(catalogue, *index, tx(Text::ExportCustomGroup));
    }

    EngineVoices voices(choices);
    Mp3Export exporter(choices, scenes, &voices);
    int status = kFailed;
    bool ended = false;
    QObject::connect(&exporter, &Mp3Export::progress, [](int percent) { std::fprintf(stderr, "\r%3d%%", percent); });
    QObject::connect(&exporter, &Mp3Export::sceneFinished, [](const QString& mp3, const QString& lrc) {
        std::fprintf(stdout, "%s\n", qPrintable(mp3));
        if (!lrc.isEmpty())
            std::fprintf(stdout, "%s\n", qPrintable(lrc));
        std::fflush(stdout);
    });
    QObject::connect(&exporter, &Mp3Export::finished, [&](Mp3Export::Outcome outcome, const QString& message) {
        std::fputs("\n", stderr);
        if (outcome != Mp3Export::Outcome::Done)
            std::fprintf(stderr, "lxexport: %s\n", qPrintable(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
        status = outcome == Mp3Export::Outcome::Done ? 0 : kFailed;
        ended = true;
        QCoreApplication::quit();
    });
    exporter.start();
    if (!ended)
        QCoreApplication::exec();
    return status;
}
