#pragma once
// The agent control: the characters loaded into it and their events. The program holds one
// control per role, so each control's events concern one character.
#include "agent/AgentCharacter.h"

#include <QObject>

#include <map>

namespace talvora::agent {

class TAgent;

// The control's loaded characters, by id (any case).
class AgentCharacters {
public:
    explicit AgentCharacters(TAgent& control)
        : m_control(control)
    {
    }

    // Loads the character file at `path` under `id`; false with `error` set when the file
    // cannot be read or the id is taken.
    [[nodiscard]] bool Load(const QString& id, const QString& path, QString* error = nullptr);
    // Loads an already read character file under `id`.
    [[nodiscard]] bool Load(const QString& id, CharacterFile file, QString* error = nullptr);
    // The character loaded under `id`, or nullptr.
    AgentCharacter* Character(const QString& id) const;
    // Releases the character loaded under `name` at once, with its windows and pending
    // requests (no events); false when there is none. Not for use inside that character's
    // own event handlers.
    bool Unload(const QString& name);

private:
    TAgent& m_control;
    std::map<QString, std::unique_ptr<AgentCharacter>> m_loaded;
};

class TAgent : public QObject {
    Q_OBJECT
public:
    explicit TAgent(audio::SpeechEngine& speech, QObject* parent = nullptr);
    ~TAgent() override;

    AgentCharacters& Characters() { return m_characters; }
    audio::SpeechEngine& speech() const { return m_speech; }

signals:
    void OnRequestStart(const talvora::agent::Request& request);
    void OnRequestComplete(const talvora::agent::Request& request);
    void OnClick(const QString& characterId, int button, int shift, int x, int y);
    void OnDblClick(const QString& characterId, int button, int shift, int x, int y);

private:
    audio::SpeechEngine& m_speech;
    AgentCharacters m_characters;
};

} // namespace talvora::agent
