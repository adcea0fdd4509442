#include "FakeSpeechEngine.h"

#include "support/Clock.h"

#include <QRegularExpression>

namespace talvora::testing {

namespace {

const QRegularExpression& mapForm()
{
    static const QRegularExpression re(QStringLiteral(R"re(\\map="([^"]*)"="([^"]*)"\\)re"));
    return re;
}

QString withoutTags(const QString& taggedText)
{
    static const QRegularExpression tag(QStringLiteral(R"(\\[A-Za-z]+=[0-9]+\\ ?)"));
    QString text = taggedText;
    return text.replace(tag, QString()).trimmed();
}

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

} // namespace

QString FakeSpeechEngine::spokenTextOf(const QString& taggedText)
{
    const QString text = withoutTags(taggedText);
    const QRegularExpressionMatch m = mapForm().match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

QString FakeSpeechEngine::balloonTextOf(const QString& taggedText)
{
    const QString text = withoutTags(taggedText);
    const QRegularExpressionMatch m = mapForm().match(text);
    return m.hasMatch() ? m.captured(2) : text;
}

audio::Utterance* FakeSpeechEngine::speak(const QString& taggedText, const QString& modeId, QObject* parent)
{
    calls.append({taggedText, modeId});
    return new FakeUtterance(taggedText, &stops, parent);
}

} // namespace talvora::testing
