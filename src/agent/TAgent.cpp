#include "agent/TAgent.h"

namespace talvora::agent {

bool AgentCharacters::Load(const QString& id, const QString& path, QString* error)
{
    std::optional<CharacterFile> file = CharacterFile::readFile(path, error);
    return file && Load(id, std::move(*file), error);
}

bool AgentCharacters::Load(const QString& id, CharacterFile file, QString* error)
{
    const QString key = id.toLower();
    if (m_loaded.contains(key)) {
        if (error)
            *error = QStringLiteral("already loaded: ") + id;
        return false;
    }
    auto character = std::make_unique<AgentCharacter>(id, std::move(file), m_control.speech());
    AgentCharacter* c = character.get();
    QObject::connect(c, &AgentCharacter::RequestStart, &m_control, &TAgent::OnRequestStart);
    QObject::connect(c, &AgentCharacter::RequestComplete, &m_control, &TAgent::OnRequestComplete);
    QObject::connect(c, &AgentCharacter::Click, &m_control,
                     [this, id](int b, int s, int x, int y) { emit m_control.OnClick(id, b, s, x, y); });
    QObject::connect(c, &AgentCharacter::DblClick, &m_control,
                     [this, id](int b, int s, int x, int y) { emit m_control.OnDblClick(id, b, s, x, y); });
    m_loaded.emplace(key, std::move(character));
    return true;
}

AgentCharacter* AgentCharacters::Character(const QString& id) const
{
    const auto it = m_loaded.find(id.toLower());
    return it == m_loaded.end() ? nullptr : it->second.get();
}

bool AgentCharacters::Unload(const QString& name)
{
    return m_loaded.erase(name.toLower()) > 0;
}

TAgent::TAgent(audio::SpeechEngine& speech, QObject* parent)
    : QObject(parent)
    , m_speech(speech)
    , m_characters(*this)
{
}

TAgent::~TAgent() = default;

} // namespace talvora::agent
