#pragma once
// Small characters for tests: plain shapes as frames, the animations a test asks for, in
// memory or written as character files. Header-only, like FakeSpeechEngine.h.
#include "agent/CharacterFile.h"
#include "package/TLxVP.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QHash>

namespace talvora::testing {

inline constexpr int kTestWidth = 100;
inline constexpr int kTestHeight = 120;
// Every animation but RestPose and Show has this many frames of kTestFrameMs.
inline constexpr int kTestFrames = 4;
inline constexpr int kTestFrameMs = 100;

inline QByteArray testFrame(const char* colour)
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2">)"
                          R"(<circle cx="50" cy="60" r="40" fill="%3"/></svg>)")
        .arg(kTestWidth)
        .arg(kTestHeight)
        .arg(QLatin1StringView(colour))
        .toUtf8();
}

inline agent::Animation testAnimation(const QString& name, int frames, int ms, const QString& image)
{
    agent::Animation a{name, {}};
    for (int i = 0; i < frames; ++i)
        a.frames.append({image, ms});
    return a;
}

// A character with RestPose, Show, Blink and Wave, plus `extra` animations.
inline agent::CharacterFile makeTestCharacter(const QString& id, const QStringList& extra = {},
                                              agent::Voice voice = agent::Voice::Female)
{
    agent::CharacterFile c;
    c.id = id;
    c.displayName = id;
    c.frameSize = QSize(kTestWidth, kTestHeight);
    c.voice = voice;
    c.mouth = {QStringLiteral("rest.svg"), QStringLiteral("open.svg"), QStringLiteral("wide.svg")};
    c.animations = {testAnimation(QStringLiteral("RestPose"), 1, 1000, QStringLiteral("rest.svg")),
                    testAnimation(QStringLiteral("Show"), 3, kTestFrameMs, QStringLiteral("pose.svg")),
                    testAnimation(QStringLiteral("Blink"), kTestFrames, kTestFrameMs, QStringLiteral("pose.svg")),
                    testAnimation(QStringLiteral("Wave"), kTestFrames, kTestFrameMs, QStringLiteral("pose.svg"))};
    for (const QString& name : extra)
        c.animations.append(testAnimation(name, kTestFrames, kTestFrameMs, QStringLiteral("pose.svg")));
    c.images = {{QStringLiteral("rest.svg"), testFrame("teal")},
                {QStringLiteral("pose.svg"), testFrame("orange")},
                {QStringLiteral("open.svg"), testFrame("red")},
                {QStringLiteral("wide.svg"), testFrame("purple")}};
    return c;
}

// The entries of a character file holding `c`: the manifest and the images.
inline QHash<QString, QByteArray> characterEntries(const agent::CharacterFile& c)
{
    const QString tab = QStringLiteral("\t");
    QStringList lines = {tx(Text::CharacterKeyId) + tab + c.id, tx(Text::CharacterKeyName) + tab + c.displayName,
                         tx(Text::CharacterKeySize) + tab + QString::number(c.frameSize.width()) + tab
                             + QString::number(c.frameSize.height()),
                         tx(Text::CharacterKeyVoice) + tab
                             + tx(c.voice == agent::Voice::Female ? Text::CharacterVoiceFemale : Text::CharacterVoiceMale),
                         tx(Text::CharacterKeyMouth) + tab + c.mouth.join(tab)};
    for (const agent::Animation& a : c.animations) {
        QStringList fields = {tx(Text::CharacterKeyAnimation), a.name};
        for (const agent::Frame& f : a.frames)
            fields.append(f.image + u':' + QString::number(f.durationMs));
        lines.append(fields.join(tab));
    }
    QHash<QString, QByteArray> entries = c.images;
    entries.insert(tx(Text::CharacterManifestEntry), lines.join(u'\n').toUtf8());
    return entries;
}

// Writes `c` as a character file at `path`, which must not exist.
inline bool writeCharacterFile(const QString& path, const agent::CharacterFile& c)
{
    const QHash<QString, QByteArray> entries = characterEntries(c);
    TLxVP package;
    if (!package.CreateArchive(path).ok())
        return false;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QBuffer buffer;
        buffer.setData(it.value());
        buffer.open(QIODevice::ReadOnly);
        if (!package.AddStream(it.key(), buffer, false).ok())
            return false;
    }
    package.CloseArchive();
    return true;
}

} // namespace talvora::testing
