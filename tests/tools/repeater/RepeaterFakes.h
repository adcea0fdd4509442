/*
 * Test doubles for RepeaterSession. ThreeSentences serves one big scene with two small scenes and
 * no custom group: small scene 1 holds one sentence and every other small scene the editable
 * three-line dialogue. LoggingDevices turns each device call into a string in log, and take()
 * hands the log over and clears it, so a test sees only the calls made since its last take().
 * recordingStarts and recordedMs let a test make recording fail or choose its length, and a
 * started recording leaves an empty file at its path for file-life checks.
 */
#pragma once
// A small dialogue source and repeater devices that only log what they are asked to do.
#include "tools/repeater/RepeaterSession.h"

#include <QFile>

#include <optional>
#include <utility>

namespace talvora::testing {

class ThreeSentences : public SceneTestSource {
public:
    std::optional<QString> customGroup() const override { return std::nullopt; }
    QStringList bigScenes() const override { return {QStringLiteral("问候")}; }
    QStringList smallScenes(int) const override { return {QStringLiteral("一"), QStringLiteral("二")}; }
    QStringList customScenes() const override { return {}; }
    QStringList sentenceLines(int, int small) override
    {
        // The big-scene index is ignored, so any big scene with small scene 1 gives the
        // one-sentence list.
        if (small == 1)
            return {QStringLiteral("はい。   是。")};
        return dialogue;
    }
    // Public so a test can change the dialogue the session will read.
    QStringList dialogue{QStringLiteral("一つ目。   第一句。"), QStringLiteral("二つ目。   第二句。"),
                         QStringLiteral("三つ目。   第三句。")};
    std::optional<QStringList> customSentenceLines(int) override { return std::nullopt; }
};

class LoggingDevices : public RepeaterDevices {
public:
    QStringList log;
    bool recordingStarts = true;
    qint64 recordedMs = 1500;
    QString recordingPath;

    bool startRecording(const QString& path, QString& error) override
    {
        // A refused start sets only the error: nothing is logged and no file is made.
        if (!recordingStarts) {
            error = QStringLiteral("no microphone");
            return false;
        }
        recordingPath = path;
        // Opening for writing creates an empty file; the temporary QFile closes it at the end of
        // the statement.
        QFile(path).open(QIODevice::WriteOnly);
        log.append(QStringLiteral("record"));
        return true;
    }
    qint64 stopRecording() override
    {
        log.append(QStringLiteral("stop recording"));
        return recordedMs;
    }
    bool play(const QString&, QString&) override
    {
        log.append(QStringLiteral("play"));
        return true;
    }
    void stopPlayer() override { log.append(QStringLiteral("stop player")); }
    void speakModel(const QString& sentence) override { log.append(QStringLiteral("speak ") + sentence); }
    void stopSpeech() override { log.append(QStringLiteral("stop speech")); }
    // std::exchange returns the log and leaves it empty in one step.
    QStringList take() { return std::exchange(log, {}); }
};

} // namespace talvora::testing
