#pragma once
// Japanese speech synthesis: the spoken text of each piece is read into katakana (KanaReader),
// then espeak-ng speaks it, and the pitch of its output is moved to follow the Tokyo accent
// (PitchShaper), syllable by syllable as espeak-ng's phoneme events time them. espeak-ng is not reentrant, so one thread of its own runs every
// synthesis in request order; the audio (44.1 kHz stereo) and the word marks flow into a
// stream that the utterance in the mix reads while it is still being written.
#include "audio/KanaReader.h"
#include "audio/SpeechTags.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace talvora::audio {

// A word reaches the listener at `frame` of the stream; position and length are characters of
// the balloon text.
struct WordMark {
    qint64 frame = 0;
    int position = 0;
    int length = 0;
};

// A syllable (a mora, or a mora with its long vowel) starts at `frame` of the stream; its pitch
// follows the accent: +1 high, -1 low, and a long vowel may change halfway (セ'ー: +1, -1).
struct SyllableMark {
    qint64 frame = 0;
    int startLevel = -1;
    int endLevel = -1;
};

class SpeechStream {
public:
    // Reader side.
    qint64 available() const;
    bool isDone() const;
    // Adds frames [from, from + frames) into `mix`; they must be available.
    void addTo(float* mix, qint64 from, int frames) const;
    // Marks at frames before `frame`, from index `next` on; advances `next`.
    std::vector<WordMark> marksBefore(qint64 frame, size_t& next) const;
    void waitUntilDone() const;
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // The whole audio, once done.
    std::vector<float> frames() const;
    std::vector<SyllableMark> syllables() const;

    // Writer side (the synthesis thread).
    void append(const std::vector<float>& frames);
    void addMarks(const std::vector<WordMark>& marks);
    void addSyllables(const std::vector<SyllableMark>& syllables);
    void finish();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_doneChanged;
    std::vector<float> m_frames;
    std::vector<WordMark> m_marks;
    std::vector<SyllableMark> m_syllables;
    bool m_done = false;
    std::atomic<bool> m_cancelled = false;
};

class SpeechSynthesizer {
public:
    static SpeechSynthesizer& instance();
    ~SpeechSynthesizer();

    // Queues `text` for synthesis with the espeak-ng voice `voice`; returns at once.
    std::shared_ptr<SpeechStream> synthesize(SpeechText text, QString voice);

private:
    SpeechSynthesizer();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A mora as the voice speaks it, with the Tokyo pitch the speech gives it: the first mora of an
// accent phrase is low unless it carries the nucleus, the morae up to the nucleus are high, the
// rest low (all high after the first in a flat phrase).
struct SpokenMora {
    QString kana;
    bool high = false;
    bool phraseStart = false; // the first mora of an accent phrase
    bool nucleus = false;     // the pitch falls after this mora
};
// The spoken morae of each token (none for punctuation, spaces and what is not read).
QList<QList<SpokenMora>> spokenMorae(const QList<KanaToken>& tokens);

// The espeak-ng voice of a speech engine mode id (the male voice for an unknown id).
QString voiceForMode(const QString& modeId);

// Speaks `taggedText` with the voice of `modeId` and waits for the whole audio: for tools that
// write speech to a file.
struct RenderedSpeech {
    std::vector<float> frames; // 44.1 kHz stereo, interleaved
    std::vector<WordMark> marks;
    std::vector<SyllableMark> syllables;
    QString balloon;
};
RenderedSpeech renderSpeech(const QString& taggedText, const QString& modeId);

} // namespace talvora::audio
