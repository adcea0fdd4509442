#pragma once
// What character A says when a study tool has it read a sentence as the model: the reader's
// pitch and speed, spoken with an empty balloon.
#include <QString>

namespace talvora {

class CharacterCast;

QString modelSpeech(const CharacterCast& cast, const QString& sentence);

} // namespace talvora
