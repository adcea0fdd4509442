#include "export/window/CharacterVoices.h"

#include "reader/cast/CharacterCast.h"
#include "support/Settings.h"
#include "support/TextTable.h"

namespace talvora {

CharacterVoices::CharacterVoices(CharacterCast& cast, ReadingEngine& engine, const Settings& settings)
    : m_cast(cast)
    , m_engine(engine)
    , m_settings(settings)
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
    if (m_settings.AnimateAgent)
        m_cast.PlaySpeakingGesture(speaker);
    agent::AgentCharacter* c = m_cast.character(speaker);
    if (!c)
        return;
    const agent::Request speech = c->Speak(utterance);
    // The listener's events are not the export's: ToolReadingEvents takes the speaker's only.
    if (agent::AgentCharacter* listener = m_cast.character(speakerA ? Speaker::B : Speaker::A))
        listener->Wait(speech);
}

void CharacterVoices::stopAll()
{
    m_cast.StopAllRequests();
}

} // namespace talvora
