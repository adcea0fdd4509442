#pragma once
// A speech engine for tests, on the clock service: an utterance starts on the next turn of
// the clock, speaks one character of its text every kCharMs (a word event for each balloon
// character) and finishes after the last one.
#include "audio/SpeechEngine.h"

#include <QStringList>

namespace talvora::testing {

class FakeSpeechEngine : public audio::SpeechEngine {
public:
    static constexpr int kCharMs = 100;

    struct Call {
        QString text;
        QString modeId;
    };

    audio::Utterance* speak(const QString& taggedText, const QString& modeId, QObject* parent) override;
    QStringList modeIds() const override { return {QStringLiteral("male-voice"), QStringLiteral("female-voice")}; }

    // The spoken and the balloon text of tagged speech: tags removed; the map form speaks its
    // first text and shows its second.
    static QString spokenTextOf(const QString& taggedText);
    static QString balloonTextOf(const QString& taggedText);

    QList<Call> calls;
    int stops = 0;
};

} // namespace talvora::testing
