#pragma once
// A speech engine for tests, on the clock service: an utterance starts on the next turn of
// the clock, speaks one character of its text every kCharMs (a word event for each balloon
// character) and finishes after the last one. Header-only, so that every test binary that
// drives characters can include it.
#include "audio/SpeechEngine.h"
#include "support/Clock.h"

#include <QRegularExpression>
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
    static QString spokenTextOf(const QString& taggedText) { return parts(taggedText).first; }
    static QString balloonTextOf(const QString& taggedText) { return parts(taggedText).second; }

    QList<Call> calls;
    int stops = 0;

private:
    static std::pair<QString, QString> parts(const QString& taggedText)
    {
        static const QRegularExpression tag(QStringLiteral(R"(\\[A-Za-z]+=[0-9]+\\ ?)"));
        static const QRegularExpression map(QStringLiteral(R"re(\\map="([^"]*)"="([^"]*)"\\)re"));
        QString text = taggedText;
        text = text.replace(tag, QString()).trimmed();
        const QRegularExpressionMatch m = map.match(text);
        return m.hasMatch() ? std::pair{m.captured(1), m.captured(2)} : std::pair{text, text};
    }
};

class FakeUtterance : public audio::Utterance {
public:
    FakeUtterance(const QString& taggedText, int* stops, QObject* parent)
        : Utterance(parent)
        , m_spokenLength(FakeSpeechEngine::spokenTextOf(taggedText).size())
        , m_balloon(FakeSpeechEngine::balloonTextOf(taggedText))
        , m_stops(stops)
        , m_timer(clock().createTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &ClockTimer::timeout, this, &FakeUtterance::step);
        m_timer->start(0);
    }
    QString balloonText() const override { return m_balloon; }
    void stop() override
    {
        ++*m_stops;
        m_timer->stop();
        finish();
    }

private:
    void step()
    {
        if (m_next == 0)
            emit started();
        if (m_next < m_spokenLength) {
            if (m_next < m_balloon.size())
                emit word(static_cast<int>(m_next), 1);
            ++m_next;
            m_timer->start(FakeSpeechEngine::kCharMs);
        } else {
            finish();
        }
    }
    void finish()
    {
        if (!std::exchange(m_finished, true))
            emit finished();
    }

    const qsizetype m_spokenLength;
    const QString m_balloon;
    int* m_stops;
    ClockTimer* m_timer;
    qsizetype m_next = 0;
    bool m_finished = false;
};

inline audio::Utterance* FakeSpeechEngine::speak(const QString& taggedText, const QString& modeId, QObject* parent)
{
    calls.append({taggedText, modeId});
    return new FakeUtterance(taggedText, &stops, parent);
}

} // namespace talvora::testing
