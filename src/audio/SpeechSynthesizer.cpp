#include "audio/SpeechSynthesizer.h"

#include "audio/AudioEngine.h"
#include "audio/KanaReader.h"
#include "audio/PitchAccent.h"
#include "audio/PitchShaper.h"
#include "audio/Resampler.h"
#include "support/Log.h"
#include "support/TextTable.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>

namespace talvora::audio {

// ---- SpeechStream ----

qint64 SpeechStream::available() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<qint64>(m_frames.size() / kChannels);
}

bool SpeechStream::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

void SpeechStream::addTo(float* mix, qint64 from, int frames) const
{
    std::lock_guard lock(m_mutex);
    const float* src = m_frames.data() + from * kChannels;
    for (size_t i = 0; i < static_cast<size_t>(frames) * kChannels; ++i)
        mix[i] += src[i];
}

std::vector<WordMark> SpeechStream::marksBefore(qint64 frame, size_t& next) const
{
    std::lock_guard lock(m_mutex);
    std::vector<WordMark> out;
    for (; next < m_marks.size() && m_marks[next].frame < frame; ++next)
        out.push_back(m_marks[next]);
    return out;
}

void SpeechStream::waitUntilDone() const
{
    std::unique_lock lock(m_mutex);
    m_doneChanged.wait(lock, [this] { return m_done; });
}

std::vector<float> SpeechStream::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::vector<SyllableMark> SpeechStream::syllables() const
{
    std::lock_guard lock(m_mutex);
    return m_syllables;
}

void SpeechStream::addSyllables(const std::vector<SyllableMark>& syllables)
{
    std::lock_guard lock(m_mutex);
    m_syllables.insert(m_syllables.end(), syllables.begin(), syllables.end());
}

void SpeechStream::append(const std::vector<float>& frames)
{
    std::lock_guard lock(m_mutex);
    m_frames.insert(m_frames.end(), frames.begin(), frames.end());
}

void SpeechStream::addMarks(const std::vector<WordMark>& marks)
{
    std::lock_guard lock(m_mutex);
    m_marks.insert(m_marks.end(), marks.begin(), marks.end());
}

void SpeechStream::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

// ---- synthesis of one piece ----

namespace {

constexpr int kMinRate = 80;
constexpr int kMaxRate = 450;
// Below this level (of 32767) espeak-ng's output counts as the pause after a clause.
constexpr int kSilenceLevel = 400;

bool isSmallKana(QChar c)
{
    return QStringView(u"ァィゥェォャュョヮ").contains(c);
}

bool isSpeakableLetter(QChar c)
{
    const char16_t u = c.unicode();
    const bool kana = u >= 0x3041 && u <= 0x30FF && u != 0x30FB; // not the middle dot ・
    return kana || (c.isLetterOrNumber() && (u < 0x80 || (u >= 0xFF10 && u <= 0xFF5A)));
}

// What espeak-ng can say for one token: kana, Latin letters and digits stay; punctuation
// becomes the few marks it pauses at; anything else is dropped: kanji without a reading
// (espeak-ng would say "Chinese letter"), ・, 〜 and symbols it would spell out.
QString speakable(const QString& kana)
{
    QString out;
    for (QChar c : kana) {
        if (isSpeakableLetter(c))
            out += c;
        else if (QStringView(u"、，,…‥").contains(c))
            out += u'、';
        else if (QStringView(u"。．.").contains(c))
            out += u'。';
        else if (QStringView(u"？?").contains(c))
            out += u'？';
        else if (QStringView(u"！!").contains(c))
            out += u'！';
        else if (QStringView(u"〜～").contains(c))
            out += u'ー';
        else if (c.isSpace() || c == u'・')
            out += u' ';
    }
    return out;
}

// Morae: the share of a clause's time a token takes.
int weight(const QString& speakableKana)
{
    int w = 0;
    for (QChar c : speakableKana)
        if (isSpeakableLetter(c) && !isSmallKana(c))
            ++w;
    return w;
}

struct SpokenToken {
    int begin = 0; // code points into espeak-ng's input
    int end = 0;
    int weight = 0;
    int position = 0; // into the piece's spoken text
    int length = 0;
};

struct Anchor {
    size_t token;
    double ms;
};

// The pitch of a syllable as espeak-ng times it: a mora, or a mora with its long vowel (セー),
// whose pitch may fall in the middle. Levels: +1 high, -1 low.
struct Syllable {
    int startLevel = -1;
    int endLevel = -1;
};

// How far the accent moves the pitch from espeak-ng's own tune, up for high morae and down for
// low ones, in semitones; and how long the voice takes to move from one level to the other.
constexpr double kAccentSemitones = 2.0;
constexpr double kGlideMs = 30;

} // namespace

QList<QList<SpokenMora>> spokenMorae(const QList<KanaToken>& tokens)
{
    QList<QList<SpokenMora>> out;
    int mora = 0;    // in the phrase, from 1
    int nucleus = 0; // of the phrase
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        if (tokens[t].phraseStart) {
            mora = 0;
            nucleus = 0;
            int before = 0;
            for (qsizetype u = t; u < tokens.size() && (u == t || !tokens[u].phraseStart); ++u) {
                if (tokens[u].nucleus > 0)
                    nucleus = before + tokens[u].nucleus;
                before += countMorae(tokens[u].kana);
            }
        }
        QList<SpokenMora>& morae = out.emplace_back();
        for (const QString& m : splitMorae(speakable(tokens[t].kana))) {
            if (m.front().isPunct() || m.front().isSpace())
                continue;
            ++mora;
            const bool high = nucleus == 1 ? mora == 1 : mora != 1 && (nucleus == 0 || mora <= nucleus);
            morae.append({m, high, mora == 1, mora == nucleus});
        }
    }
    return out;
}

namespace {

// The syllables of the spoken tokens with the pitch of their morae. ッ has no syllable of its own.
std::vector<Syllable> accentSyllables(const QList<KanaToken>& tokens)
{
    std::vector<Syllable> out;
    for (const QList<SpokenMora>& morae : spokenMorae(tokens))
        for (const SpokenMora& m : morae) {
            const int level = m.high ? 1 : -1;
            if (m.kana == u"ー" && !out.empty())
                out.back().endLevel = level;
            else if (m.kana != u"ッ")
                out.push_back({level, level});
        }
    return out;
}

// espeak-ng's phonemes as they start syllables: a consonant after a vowel, or a vowel after a
// vowel or a pause, begins the next one.
enum class PhonemeKind { Pause, Consonant, Vowel };
PhonemeKind phonemeKind(const char* name)
{
    if (name[0] == '_' && (name[1] == 0 || name[1] == ':' || name[1] == '!' || name[1] == '_'))
        return PhonemeKind::Pause;
    // Vowels (a, u~ …) and the moraic nasal N are the syllables' cores.
    return name[0] != 0 && std::strchr("aiueoN", name[0]) ? PhonemeKind::Vowel : PhonemeKind::Consonant;
}

// State of the piece being synthesised, for the espeak-ng callback on the same thread.
struct PieceState {
    PieceState(SpeechStream& s, int rate, std::vector<Syllable> syllables)
        : stream(&s)
        , rate(rate)
        , resampler(rate, 1)
        , syllables(std::move(syllables))
        , shaper(rate, [this](long sample) { return pitchScale(sample); })
    {
    }
    SpeechStream* stream;
    int rate;
    Resampler resampler;
    std::vector<short> raw;
    std::vector<std::pair<int, int>> words; // (text position from 1, audio ms)
    std::vector<Syllable> syllables;
    std::vector<long> syllableStarts; // input samples, as espeak-ng's phonemes arrive
    PhonemeKind lastPhoneme = PhonemeKind::Pause;
    PitchShaper shaper;

    double pitchScale(long sample) const
    {
        const auto it = std::upper_bound(syllableStarts.begin(), syllableStarts.end(), sample);
        if (it == syllableStarts.begin())
            return 1.0;
        const size_t k = static_cast<size_t>(it - syllableStarts.begin()) - 1;
        if (k >= syllables.size())
            return std::pow(2.0, -kAccentSemitones / 12);
        const Syllable& s = syllables[k];
        // The pitch glides to a new level over the first moments of a syllable.
        const auto glide = [this](double from, double to, long since) {
            const double t = static_cast<double>(since) / (kGlideMs * rate / 1000);
            return t >= 1 ? to : from + (to - from) * t;
        };
        double level = k > 0 ? glide(syllables[k - 1].endLevel, s.startLevel, sample - syllableStarts[k]) : s.startLevel;
        if (s.endLevel != s.startLevel) {
            // A long vowel whose pitch falls or rises: the change comes halfway (the last
            // syllable ends with the sound, known once espeak-ng has finished).
            const long end = it != syllableStarts.end() ? *it : static_cast<long>(raw.size());
            const long mid = (syllableStarts[k] + end) / 2;
            if (sample >= mid)
                level = glide(s.startLevel, s.endLevel, sample - mid);
        }
        return std::pow(2.0, level * kAccentSemitones / 12);
    }
    void phoneme(const char* name, long sample)
    {
        const PhonemeKind kind = phonemeKind(name);
        if ((kind == PhonemeKind::Consonant && lastPhoneme != PhonemeKind::Consonant)
            || (kind == PhonemeKind::Vowel && lastPhoneme != PhonemeKind::Consonant))
            syllableStarts.push_back(sample);
        lastPhoneme = kind;
    }
    void append(const std::vector<float>& shaped)
    {
        std::vector<float> out;
        resampler.push(shaped.data(), static_cast<int>(shaped.size()), out);
        stream->append(out);
    }
};
thread_local PieceState* t_piece = nullptr;

int synthCallback(short* wav, int count, espeak_EVENT* events)
{
    PieceState* piece = t_piece;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD) {
            piece->words.emplace_back(e->text_position, e->audio_position);
        } else if (e->type == espeakEVENT_PHONEME) {
            char name[sizeof e->id.string + 1] = {};
            std::memcpy(name, e->id.string, sizeof e->id.string);
            piece->phoneme(name, e->sample);
        }
    }
    if (wav && count > 0) {
        piece->raw.insert(piece->raw.end(), wav, wav + count);
        piece->shaper.push(wav, count);
        // The syllable that has begun last may still change its pitch where it ends.
        const long known = piece->syllableStarts.empty() ? 0 : piece->syllableStarts.back();
        piece->append(piece->shaper.take(known));
    }
    return piece->stream->isCancelled() ? 1 : 0;
}

// The end of the sound in [fromMs, toMs) of the piece: the clause without its pause.
double soundEndMs(const std::vector<short>& raw, int rate, double fromMs, double toMs)
{
    const auto from = static_cast<size_t>(std::max(0.0, fromMs * rate / 1000));
    auto i = std::min(raw.size(), static_cast<size_t>(toMs * rate / 1000));
    while (i > from && std::abs(raw[i - 1]) < kSilenceLevel)
        --i;
    return i > from ? i * 1000.0 / rate : toMs;
}

// Spreads each clause that espeak-ng marked over its tokens by their morae, and places the
// marks in the balloon text.
std::vector<WordMark> wordMarks(const SpeechPiece& piece, const std::vector<SpokenToken>& tokens,
                                const PieceState& state, int rate, qint64 startFrame)
{
    std::vector<Anchor> anchors;
    for (const auto& [textPos, ms] : state.words) {
        const int cp = textPos - 1;
        auto it = std::find_if(tokens.begin(), tokens.end(), [cp](const SpokenToken& t) { return cp < t.end; });
        const size_t token = static_cast<size_t>(it - tokens.begin());
        if (cp >= 0 && it != tokens.end() && (anchors.empty() || token > anchors.back().token))
            anchors.push_back({token, static_cast<double>(ms)});
    }
    if (anchors.empty() || anchors.front().token != 0)
        anchors.insert(anchors.begin(), {0, 0.0});

    const double totalMs = state.raw.size() * 1000.0 / rate;
    std::vector<WordMark> marks;
    for (size_t k = 0; k < anchors.size(); ++k) {
        const size_t first = anchors[k].token;
        const size_t last = k + 1 < anchors.size() ? anchors[k + 1].token : tokens.size();
        const double start = anchors[k].ms;
        const double end = soundEndMs(state.raw, rate, start, k + 1 < anchors.size() ? anchors[k + 1].ms : totalMs);
        int total = 0;
        for (size_t t = first; t < last; ++t)
            total += tokens[t].weight;
        double at = start;
        for (size_t t = first; t < last && total > 0; ++t) {
            if (tokens[t].weight == 0)
                continue;
            WordMark m;
            m.frame = startFrame + static_cast<qint64>(at * kSampleRate / 1000);
            if (!piece.mapped) {
                m.position = piece.balloonPosition + tokens[t].position;
                m.length = std::clamp(piece.balloonLength - tokens[t].position, 0, tokens[t].length);
            } else {
                // The balloon shows other text: point at the matching share of it.
                const double scale = piece.spoken.isEmpty() ? 0.0 : double(piece.balloonLength) / piece.spoken.size();
                const int b = static_cast<int>(tokens[t].position * scale);
                const int e = static_cast<int>(std::ceil((tokens[t].position + tokens[t].length) * scale));
                m.position = piece.balloonPosition + b;
                m.length = std::min(e, piece.balloonLength) - b;
            }
            marks.push_back(m);
            at += (end - start) * tokens[t].weight / total;
        }
    }
    return marks;
}

void selectVoice(const QString& voice)
{
    // Loading a voice reads its files: only when it changes.
    thread_local QString current;
    if (voice != current && espeak_SetVoiceByName(voice.toUtf8().constData()) == EE_OK)
        current = voice;
}

void synthesizePiece(SpeechStream& stream, const SpeechPiece& piece, const QString& voice, int rate)
{
    std::vector<SpokenToken> tokens;
    QString input;
    int codePoints = 0;
    const QList<KanaToken> kana = KanaReader::tokens(piece.spoken);
    for (const KanaToken& t : kana) {
        const QString say = speakable(t.kana);
        const int n = static_cast<int>(say.toUcs4().size());
        tokens.push_back({codePoints, codePoints + n, weight(say), t.position, t.length});
        input += say;
        codePoints += n;
    }
    if (input.trimmed().isEmpty())
        return;

    selectVoice(voice);
    espeak_SetParameter(espeakRATE, std::clamp(piece.speed, kMinRate, kMaxRate), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(50 + (piece.pitch - kNormalPitch) / 2, 0, 100), 0);

    PieceState state(stream, rate, accentSyllables(kana));
    const qint64 startFrame = stream.available();
    t_piece = &state;
    const QByteArray utf8 = input.toUtf8();
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                 nullptr, nullptr);
    t_piece = nullptr;
    if (stream.isCancelled())
        return;
    state.append(state.shaper.finish());
    stream.addMarks(wordMarks(piece, tokens, state, rate, startFrame));
    std::vector<SyllableMark> syllables;
    for (size_t k = 0; k < state.syllableStarts.size() && k < state.syllables.size(); ++k)
        syllables.push_back({startFrame + static_cast<qint64>(state.syllableStarts[k]) * kSampleRate / rate,
                             state.syllables[k].startLevel, state.syllables[k].endLevel});
    stream.addSyllables(syllables);
}

} // namespace

// ---- the synthesis thread ----

struct SpeechSynthesizer::Impl {
    struct Job {
        std::shared_ptr<SpeechStream> stream;
        SpeechText text;
        QString voice;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool quit = false;
    int rate = 0;
    std::thread thread;

    void run()
    {
        rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
        if (rate <= 0)
            qCWarning(lcAudio) << "espeak-ng cannot start: the characters speak in silence";
        espeak_SetSynthCallback(synthCallback);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                if (quit)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            for (const SpeechPiece& piece : job.text.pieces)
                if (rate > 0 && !job.stream->isCancelled())
                    synthesizePiece(*job.stream, piece, job.voice, rate);
            job.stream->finish();
        }
    }
};

SpeechSynthesizer& SpeechSynthesizer::instance()
{
    static SpeechSynthesizer synthesizer;
    return synthesizer;
}

SpeechSynthesizer::SpeechSynthesizer()
    : d(std::make_unique<Impl>())
{
    // espeak-ng starts once per process: initialising it again after a terminate hangs.
    d->thread = std::thread([this] { d->run(); });
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    {
        std::lock_guard lock(d->mutex);
        d->quit = true;
        for (auto& job : d->jobs)
            job.stream->finish();
    }
    d->wake.notify_all();
    d->thread.join();
}

std::shared_ptr<SpeechStream> SpeechSynthesizer::synthesize(SpeechText text, QString voice)
{
    auto stream = std::make_shared<SpeechStream>();
    {
        std::lock_guard lock(d->mutex);
        d->jobs.push_back({stream, std::move(text), std::move(voice)});
    }
    d->wake.notify_one();
    return stream;
}

QString voiceForMode(const QString& modeId)
{
    return modeId == tx(Text::SpeechModeFemale) ? tx(Text::EspeakVoiceFemale) : tx(Text::EspeakVoiceMale);
}

RenderedSpeech renderSpeech(const QString& taggedText, const QString& modeId)
{
    SpeechText text = parseSpeechTags(taggedText);
    RenderedSpeech out;
    out.balloon = text.balloon;
    auto stream = SpeechSynthesizer::instance().synthesize(std::move(text), voiceForMode(modeId));
    stream->waitUntilDone();
    out.frames = stream->frames();
    size_t next = 0;
    out.marks = stream->marksBefore(std::numeric_limits<qint64>::max(), next);
    out.syllables = stream->syllables();
    return out;
}

} // namespace talvora::audio
