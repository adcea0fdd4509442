#pragma once
// Small characters for tests: plain shapes as frames, the animations a test asks for.
#include "agent/CharacterFile.h"

#include <QHash>

namespace talvora::testing {

inline constexpr int kTestWidth = 100;
inline constexpr int kTestHeight = 120;
// Every animation but RestPose and Show has this many frames of kTestFrameMs.
inline constexpr int kTestFrames = 4;
inline constexpr int kTestFrameMs = 100;

// A character with RestPose, Show, Blink and Wave, plus `extra` animations.
agent::CharacterFile makeTestCharacter(const QString& id, const QStringList& extra = {},
                                       agent::Voice voice = agent::Voice::Female);

// The entries of a character file holding `c`: the manifest and the images.
QHash<QString, QByteArray> characterEntries(const agent::CharacterFile& c);

} // namespace talvora::testing
