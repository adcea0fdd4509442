// lxsay: speaks Japanese text (speech tags allowed) with the characters' voices, aloud or into
// a WAV file, and prints how long it lasts; or prints what would be spoken, with its accent.
#include "cli/CliUsage.h"
#include "audio/AudioEngine.h"
#include "audio/KanaReader.h"
#include "audio/RubyText.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "audio/WavWriter.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace talvora;
using namespace talvora::audio;

namespace {

constexpr int kFailed = 1;
// Time for the sound device to play out what it still holds when the speech has finished.
constexpr int kDeviceTailMs = 400;

const char* const kUsageText =
    "usage: lxsay [--voice male|female] [--out FILE.wav] TEXT\n"
    "       lxsay --reading TEXT|-\n"
    "       lxsay --ruby TEXT\n"
    "  Speaks TEXT (Japanese; speech tags such as \\Spd=80\\ , \\Pit=150\\  and\n"
    "  \\map=\"spoken\"=\"shown\"\\ allowed) and prints its duration in seconds.\n"
    "  --voice   the male (default) or the female voice\n"
    "  --out     write 44.1 kHz 16-bit stereo WAV to FILE instead of playing it\n"
    "  --reading print the spoken form instead: katakana, accent phrases separated\n"
    "            by /, ' after the mora where the pitch falls (雨 ア'メ, 飴 アメ);\n"
    "            with -, of each line of standard input, one line each\n";

int usage(const char* problem = nullptr)
{
    return cli::usage("lxsay", kUsageText, problem);
}

bool writeWav(const QString& path, const std::vector<float>& frames)
{
    WavWriter file;
    return file.open(path) && file.write(frames.data(), static_cast<qint64>(frames.size() / kChannels)) && file.close();
}

// Plays the utterance through the output mix in real time; returns its duration in seconds.
double speakAloud(const QString& text, const QString& mode)
{
    qint64 startedAt = 0;
    qint64 finishedAt = 0;
    Utterance* u = speechEngine().speak(text, mode, QCoreApplication::instance());
    QObject::connect(u, &Utterance::started, [&] { startedAt = talvora::clock().nowMs(); });
    QObject::connect(u, &Utterance::finished, [&] {
        finishedAt = talvora::clock().nowMs();
        talvora::clock().singleShot(kDeviceTailMs, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    });
    QCoreApplication::exec();
    return static_cast<double>(finishedAt - startedAt) / 1000;
}

// The spoken form with its accent. Pieces (between speech tags) are spoken apart: a phrase
// ends with each.
QString accentedReading(const QString& text)
{
    QString reading;
    for (const SpeechPiece& piece : parseSpeechTags(text).pieces) {
        const QString part = KanaReader::accentedReading(piece.spoken).trimmed();
        if (!reading.isEmpty() && !part.isEmpty() && !reading.back().isPunct())
            reading += u'/';
        reading += part;
    }
    return reading;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString voice = QStringLiteral("male");
    QString out;
    QStringList words;
    bool reading = false;
    bool ruby = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == u"--voice" || a == u"--out") && i + 1 < args.size())
            (a == u"--voice" ? voice : out) = args[++i];
        else if (a == u"--reading" && words.isEmpty())
            reading = true;
        else if (a == u"--ruby" && words.isEmpty())
            ruby = true;
        else if (a == u"--help" || a == u"-h")
            return cli::help(kUsageText);
        else if (a.startsWith(u"--") && words.isEmpty())
            return usage("unknown option or missing value");
        else
            words << a;
    }
    if (words.isEmpty())
        return usage("no text");
    if (voice != u"male" && voice != u"female")
        return usage("the voice is male or female");

    const QString text = words.join(u' ');
    if (reading && text == u"-") {
        QTextStream in(stdin);
        for (QString line; in.readLineInto(&line);)
            std::printf("%s\n", accentedReading(line).toUtf8().constData());
        return 0;
    }
    if (ruby) {
        QString marked;
        for (const SpeechPiece& piece : parseSpeechTags(text).pieces)
            marked += rubyText(piece.spoken).marked();
        std::printf("%s\n", marked.trimmed().toUtf8().constData());
        return 0;
    }
    if (reading) {
        std::printf("%s\n", accentedReading(text).toUtf8().constData());
        return 0;
    }
    const QString mode = speechEngine().modeIds().at(voice == u"male" ? 0 : 1);
    double duration = 0;
    if (out.isEmpty()) {
        duration = speakAloud(text, mode);
    } else {
        const RenderedSpeech speech = renderSpeech(text, mode);
        if (!writeWav(out, speech.frames)) {
            std::fprintf(stderr, "lxsay: cannot write %s\n", QFile::encodeName(out).constData());
            return kFailed;
        }
        duration = static_cast<double>(speech.frames.size() / kChannels) / kSampleRate;
    }
    std::printf("%.3f\n", duration);
    return 0;
}
