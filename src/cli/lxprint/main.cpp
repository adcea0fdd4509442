// lxprint: lays built-in scenes out as a handout, exactly as the print preview does, and
// writes it as a PDF (A4, 25 mm margins) for teachers who print for a class.
#include "cli/CliPackage.h"
#include "cli/CliUsage.h"
#include "cli/SceneNumbers.h"
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "package/ContentPassword.h"
#include "support/BundledFonts.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "tools/print/HandoutLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

using namespace talvora;

namespace {

constexpr int kFailed = 1;

const char* const kUsageText =
    "usage: lxprint --scenes B-S[,B-S...] [--arrangement 0|1|2] [--size 0-3] [--no-color]\n"
    "               [--reading 0|1|2] [--package FILE] --out FILE.pdf\n"
    "       lxprint --list [--package FILE]\n"
    "  --scenes       the small scenes to print: big scene number, \"-\", small scene number,\n"
    "                 counted from 1 as in the scene menu (--list shows them)\n"
    "  --arrangement  0 side by side (default), 1 one under the other, 2 in two blocks\n"
    "  --size         0 extra small, 1 small (default), 2 large, 3 extra large\n"
    "  --no-color     all text in black instead of the two colours\n"
    "  --reading      above the Japanese: 0 nothing, 1 furigana (default), 2 furigana and\n"
    "                 the pitch accent as the characters speak it\n"
    "  --package      the content package (default: beside lxprint, or build/dist)\n"
    "  The handout wraps at the page width, as every printout does.\n";

int usage(const char* problem = nullptr)
{
    return cli::usage("lxprint", kUsageText, problem);
}

QString defaultPackage()
{
    return QDir(cli::programFolder()).filePath(tx(Text::ContentPackageFile));
}

QStringList lines(PackageEntries& package, const QString& entry)
{
    TLxJS list;
    if (package.hasEntry(entry))
        list.loadFromBytes(package.extract(entry));
    return list.Lines;
}

int intOption(const QString& value, int max, bool* ok)
{
    const int v = value.toInt(ok);
    *ok = *ok && v >= 0 && v <= max;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString scenes, out, packagePath;
    HandoutStyle style;
    bool list = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--scenes" && hasValue)
            scenes = args[++i];
        else if (a == u"--out" && hasValue)
            out = args[++i];
        else if (a == u"--package" && hasValue)
            packagePath = args[++i];
        else if (a == u"--arrangement" && hasValue)
            style.arrangement = static_cast<Arrangement>(intOption(args[++i], 2, &ok));
        else if (a == u"--size" && hasValue)
            style.sizeIndex = intOption(args[++i], 3, &ok);
        else if (a == u"--reading" && hasValue)
            style.reading = intOption(args[++i], 2, &ok);
        else if (a == u"--no-color")
            style.colour = false;
        else if (a == u"--list")
            list = true;
        else if (a == u"--help" || a == u"-h")
            return cli::help(kUsageText);
        else
            return usage("unknown option or missing value");
        if (!ok)
            return usage("--arrangement and --reading are 0, 1 or 2 and --size 0 to 3");
    }
    if (packagePath.isEmpty())
        packagePath = defaultPackage();
    if (!QFile::exists(packagePath)) {
        std::fprintf(stderr, "lxprint: no content package at %s\n", QFile::encodeName(packagePath).constData());
        return kFailed;
    }
    // The program's own fonts beside the package; the system's CJK fonts stand in without them.
    useBundledFonts(QFileInfo(packagePath).absolutePath() + u'/');
    const std::unique_ptr<PackageFile> opened =
        cli::openPackageOrEnd("lxprint", packagePath, package::effectiveContentPassword());
    PackageFile& package = *opened;
    const QStringList bigScenes = lines(package, tx(Text::BigSceneListEntry));

    auto smallScenes = [&package](int big) { return lines(package, SceneCatalogue::smallListEntry(big)); };
    if (list) {
        cli::printSceneList(bigScenes, smallScenes);
        return 0;
    }
    if (scenes.isEmpty() || out.isEmpty())
        return usage("--scenes and --out are needed");

    PrintList printList;
    for (const QString& text : scenes.split(u',')) {
        const cli::SceneChoice scene = cli::chooseScene(text, static_cast<int>(bigScenes.size()),
                                                        [&](int big) { return static_cast<int>(smallScenes(big).size()); });
        if (!scene.problem.isEmpty()) {
            std::fprintf(stderr, "lxprint: %s (see lxprint --list)\n", scene.problem.toUtf8().constData());
            return kFailed;
        }
        printList.add({bigScenes[scene.big] + u'-' + smallScenes(scene.big)[scene.small],
                       SceneCatalogue::sentenceEntry(scene.big, scene.small)});
    }

    QTextDocument doc;
    HandoutLayout layout(package);
    layout.regenerate(doc, printList.entries(), style);
    if (!writePdf(doc, out, HandoutLayout::jobTitle(layout.lastHeading()))) {
        std::fprintf(stderr, "lxprint: cannot write %s\n", QFile::encodeName(out).constData());
        return kFailed;
    }
    return 0;
}
