#pragma once
// The two cartoon characters as the voices of a real-time export: they speak with empty
// balloons while parked off screen; their request events reach the export through the
// export window.
#include "export/Mp3Export.h"

namespace talvora {

class CharacterCast;
class ReadingEngine;

class CharacterVoices final : public mp3::ExportVoices {
public:
    CharacterVoices(CharacterCast& cast, ReadingEngine& engine);
    // Both characters are loaded: without them no request events would pace the reading.
    bool available() const;
    void speak(bool speakerA, const QString& utterance) override;
    void stopAll() override;

private:
    CharacterCast& m_cast;
    ReadingEngine& m_engine;
};

} // namespace talvora
