#pragma once
// Speech tags of the characters' utterances, split into what is spoken and what the balloon
// shows:
//   "\Spd=N\ "  speed for the rest of the text: 80 slow … 130 normal … 190 fast
//   "\Pit=N\ "  pitch for the rest of the text: 50 low, 100 normal, 150 high
//   ` \map="spoken"="balloon"\`  speaks the first text and shows the second
// Other tags of the form \Name\ or \Name=value\ are dropped; whitespace after a tag is not
// part of the text.
#include <QList>
#include <QString>

namespace talvora::audio {

constexpr int kNormalSpeed = 130;
constexpr int kNormalPitch = 100;

// A run of text spoken with one speed and pitch, and the part of the balloon it stands for.
struct SpeechPiece {
    QString spoken;
    int balloonPosition = 0;
    int balloonLength = 0;
    int speed = kNormalSpeed;
    int pitch = kNormalPitch;
    bool mapped = false; // the map form: the balloon shows other text than is spoken

    friend bool operator==(const SpeechPiece&, const SpeechPiece&) = default;
};

struct SpeechText {
    QString balloon;
    QList<SpeechPiece> pieces;
};

SpeechText parseSpeechTags(const QString& taggedText);

} // namespace talvora::audio
