// Kills the writer of each kind of file at random moments (SIGKILL, the moment drawn over the
// length of a write) and checks after each kill that every file is the old version or the new
// one, never a part of one, and that the next start leaves no temporary file behind.
#include "support/TextTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace talvora;

namespace {

constexpr int kMoments = 50;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files below `folder` apart from the reference copies, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(folder).relativeFilePath(it.next());
        if (!rel.startsWith(QLatin1String("ref")))
            out.append(rel);
    }
    out.sort();
    return out;
}

// Whether `file` (relative to the folder) is whole: one of the two versions.
using Whole = std::function<bool(const QString& folder, const QString& file)>;

bool sameAsAVersion(const QString& folder, const QString& file)
{
    const QByteArray now = bytesOf(folder + file);
    return now == bytesOf(folder + QStringLiteral("ref0/") + file) || now == bytesOf(folder + QStringLiteral("ref1/") + file);
}

// Speech synthesis may differ by a few samples between runs: an MP3 is whole when it has its
// tags at both ends and about the size of a version; a lyric file when its lines are a
// version's lines, the times aside.
bool wholeExport(const QString& folder, const QString& file)
{
    const QByteArray now = bytesOf(folder + file);
    if (file.endsWith(QLatin1String(".mp3"))) {
        if (!now.startsWith("ID3") || now.size() < 128 || !now.mid(now.size() - 128).startsWith("TAG"))
            return false;
        for (const char* ref : {"ref0/", "ref1/"}) {
            const qsizetype size = bytesOf(folder + QString::fromLatin1(ref) + file).size();
            if (std::abs(now.size() - size) <= size / 50)
                return true;
        }
        return false;
    }
    static const QRegularExpression times(QStringLiteral("\\[\\d+:\\d+\\.\\d+\\]"));
    const QString text = QString::fromUtf8(now).remove(times);
    return text == QString::fromUtf8(bytesOf(folder + QStringLiteral("ref0/") + file)).remove(times)
        || text == QString::fromUtf8(bytesOf(folder + QStringLiteral("ref1/") + file)).remove(times);
}

struct Kind {
    const char* name;
    Whole whole;
    friend void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }
};

} // namespace

class CrashSafety : public ::testing::TestWithParam<Kind> {};

TEST_P(CrashSafety, AKilledWriteLeavesTheOldOrTheNewFileAndTheNextStartNoTemporaryFile)
{
    const Kind& kind = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString writer = QStringLiteral(TALVORA_BIN "/crash_writer");
    QStringList versionFiles;
    for (int moment = 0; moment < kMoments; ++moment) {
        QProcess p;
        p.start(writer, {QString::fromLatin1(kind.name), folder});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(120000)) << p.readAllStandardError().toStdString();
        const QByteArray ready = p.readLine().trimmed();
        ASSERT_TRUE(ready.startsWith("ready")) << ready.toStdString();
        if (versionFiles.isEmpty())
            versionFiles = filesBelow(folder + QStringLiteral("ref0"));
        // Somewhere in the next two writes.
        const int writeMs = std::max(1, ready.mid(6).toInt());
        QThread::usleep(QRandomGenerator::global()->bounded(2 * writeMs * 1000));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));

        QProcess next;
        next.start(writer, {QString::fromLatin1(kind.name), folder, QStringLiteral("--start")});
        ASSERT_TRUE(next.waitForFinished(60000));
        ASSERT_EQ(next.exitCode(), 0);
        SCOPED_TRACE("moment " + std::to_string(moment));
        ASSERT_EQ(filesBelow(folder), versionFiles);
        for (const QString& file : std::as_const(versionFiles))
            ASSERT_TRUE(kind.whole(folder, file)) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CrashSafety,
                         ::testing::Values(Kind{"settings", sameAsAVersion}, Kind{"ranking", sameAsAVersion},
                                           Kind{"mp3", wholeExport}),
                         [](const auto& info) { return std::string(info.param.name); });
