#include "export/window/CharacterVoices.h"

#include "reader/cast/CharacterCast.h"
#include "support/TextTable.h"

namespace talvora {

CharacterVoices::CharacterVoices(CharacterCast& cast, ReadingEngine& engine)
    : m_cast(cast)
    , m_engine(engine)
{
}

bool CharacterVoices::available() const
{
    return m_cast.character(Speaker::A) && m_cast.character(Speaker::B);
}

void CharacterVoices::speak(bool speakerA, const QString& utterance)
{
    const Speaker speaker = speakerA ? Speaker::A : Speaker::B;
    m_engine.setCurrentSpeaker(speaker);
    m_cast.SetVoiceMode(tx(Text::VoiceModeHide));
    if (agent::AgentCharacter* c = m_cast.character(speaker))
        c->Speak(utterance);
}

void CharacterVoices::stopAll()
{
    m_cast.StopAllRequests();
}

} // namespace talvora
