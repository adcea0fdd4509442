// Hours of reading on the virtual clock: the main window over a copy of the program folder,
// real speech synthesis, the audio engine on the silent device, automatic scene change on and
// the repeat count moving through 1, 2 and 3. Prints per virtual hour the resident size, the
// sentences spoken and the scenes reached, then checks that memory stayed flat after the first
// hour, that every scene was reached and that speaking never stopped for longer than the
// pause plus the longest utterance (with the scene change's greeting on top).
//   soak_reader [HOURS]   (default 8)
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "audio/SpeechEngine.h"
#include "support/BundledFonts.h"
#include "support/Clock.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace talvora;

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kStepMs = 250;
constexpr double kFlatLimitMb = 2.0;
// Scene changes play the characters' greeting before the first sentence.
constexpr qint64 kSceneChangeAllowanceMs = 10000;

// A field of /proc/self/status in MB: VmRSS (all resident pages), RssAnon (the heap and the
// other anonymous pages; file pages, mapped fonts and dictionaries, come and go with use).
double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Reads the trace file as it grows and keeps the virtual time of each event.
struct TraceWatch {
    QFile file;
    QByteArray rest;
    qint64 speaks = 0;
    qint64 lastSpeakMs = 0;
    qint64 longestGapMs = 0;
    qint64 speechStartMs = -1;
    qint64 longestUtteranceMs = 0;
    QSet<QString> scenes;

    void poll(qint64 nowMs)
    {
        rest += file.readAll();
        qsizetype end;
        while ((end = rest.indexOf('\n')) >= 0) {
            const QList<QByteArray> f = rest.left(end).split('\t');
            rest.remove(0, end + 1);
            if (f.size() < 3)
                continue;
            const bool character = f[1] == "A" || f[1] == "B";
            if (character && f[2] == "speak") {
                if (speaks++ > 0)
                    longestGapMs = std::max(longestGapMs, nowMs - lastSpeakMs);
                lastSpeakMs = nowMs;
            } else if (character && f[2] == "start" && f.value(3) == "speak") {
                speechStartMs = nowMs;
            } else if (character && f[2] == "complete" && f.value(3) == "speak" && speechStartMs >= 0) {
                longestUtteranceMs = std::max(longestUtteranceMs, nowMs - speechStartMs);
                speechStartMs = -1;
            } else if (f[1] == "scene" && f[2] == "load") {
                scenes.insert(QString::fromUtf8(f.value(3)));
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("trace.txt"));
    qputenv("TALVORA_TRACE", trace.toLocal8Bit());
    TextTable::fill();
    // Hours of the platform's and the layers' notes would bury the hourly lines.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    const int hours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;

    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(TALVORA_DIST "/."), folder.path()});
    if (!cp.waitForFinished(60000) || cp.exitCode() != 0) {
        std::fprintf(stderr, "soak_reader: cannot copy the program folder %s\n", TALVORA_DIST);
        return 1;
    }
    QFile::remove(folder.filePath(tx(Text::SettingsFileName)));

    useBundledFonts(folder.path() + u'/');
    VirtualClock clock;
    Clock::setInstance(&clock);
    audio::AudioEngine::instance().setOutput(audio::AudioEngine::Output::Silent);
    TraceWatch watch;
    bool ok = true;
    {
        Program program(folder.path() + u'/', false,
                        {[](const QString&) {}, [](const QString&) {}, [](const QString&) { return true; },
                         [](const QString&) {}},
                        audio::speechEngine());
        ReaderSession& form = program.session();
        form.settings().AutoSelectScene = true;
        program.wordBar().show();
        watch.file.setFileName(trace);
        if (!watch.file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "soak_reader: no trace at %s\n", qPrintable(trace));
            return 1;
        }
        int sceneCount = 0;
        for (int big = 0; big < form.catalogue().MBigScene.Lines.size(); ++big)
            sceneCount += static_cast<int>(form.catalogue().smallSceneTitles(big).size());

        double afterFirstHour = 0;
        double highest = 0;
        for (int hour = 1; hour <= hours; ++hour) {
            form.settings().AgentRepeat = (hour - 1) % 3 + 1;
            for (qint64 t = 0; t < kHourMs; t += kStepMs) {
                clock.advance(kStepMs);
                QCoreApplication::processEvents();
                // Outside exec() nothing deletes what deleteLater() left (fired one-shot timers).
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                watch.poll(clock.nowMs());
            }
            const double mb = statusMb("VmRSS");
            std::printf("hour %d: resident %.1f MB, speaks %lld, scenes %lld\n", hour, mb,
                        static_cast<long long>(watch.speaks), static_cast<long long>(watch.scenes.size()));
            std::printf("        anonymous %.1f MB\n", statusMb("RssAnon"));
            std::fflush(stdout);
            if (hour == 1)
                afterFirstHour = mb;
            highest = std::max(highest, mb);
        }
        const qint64 limit = form.settings().AgentInterval + watch.longestUtteranceMs + kSceneChangeAllowanceMs;
        std::printf("growth after hour 1: %.1f MB (limit %.1f); longest silence %lld ms (limit %lld: pause %d + "
                    "longest utterance %lld + scene change %lld); scenes reached %lld of %d\n",
                    highest - afterFirstHour, kFlatLimitMb, static_cast<long long>(watch.longestGapMs),
                    static_cast<long long>(limit), form.settings().AgentInterval,
                    static_cast<long long>(watch.longestUtteranceMs), static_cast<long long>(kSceneChangeAllowanceMs),
                    static_cast<long long>(watch.scenes.size()), sceneCount);
        ok = highest - afterFirstHour <= kFlatLimitMb && watch.longestGapMs <= limit
             && watch.scenes.size() >= sceneCount && watch.speaks > 0;
        form.requestExit();
    }
    Clock::setInstance(nullptr);
    std::printf("%s\n", ok ? "soak: ok" : "soak: FAILED");
    return ok ? 0 : 1;
}
