#include "tools/ModelSpeech.h"

#include "reader/ReadingEngine.h"
#include "reader/cast/CharacterCast.h"

namespace talvora {

QString modelSpeech(const CharacterCast& cast, const QString& sentence)
{
    return cast.pitchTag() + cast.speedTag() + ReadingEngine::mapForm(sentence);
}

} // namespace talvora
