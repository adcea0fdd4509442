#pragma once
// The two cartoon characters as the voices of a real-time export: they speak with empty
// balloons while parked off screen, with their speaking gestures and the listener waiting for
// the speaker as when reading; their request events reach the export through the export window.
#include "export/Mp3Export.h"

namespace talvora {

class CharacterCast;
class ReadingEngine;
struct Settings;

class CharacterVoices final : public mp3::ExportVoices {
public:
    CharacterVoices(CharacterCast& cast, ReadingEngine& engine, const Settings& settings);
    // Both characters are loaded: without them no request events would pace the reading.
    bool available() const;
    void speak(bool speakerA, const QString& utterance) override;
    void stopAll() override;

private:
    CharacterCast& m_cast;
    ReadingEngine& m_engine;
    const Settings& m_settings;
};

} // namespace talvora
