#include "TestCharacters.h"

#include "support/TextTable.h"

namespace talvora::testing {

namespace {
QByteArray svg(const char* colour)
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2">)"
                          R"(<circle cx="50" cy="60" r="40" fill="%3"/></svg>)")
        .arg(kTestWidth)
        .arg(kTestHeight)
        .arg(QLatin1StringView(colour))
        .toUtf8();
}

agent::Animation animation(const QString& name, int frames, int ms, const QString& image)
{
    agent::Animation a{name, {}};
    for (int i = 0; i < frames; ++i)
        a.frames.append({image, ms});
    return a;
}
} // namespace

agent::CharacterFile makeTestCharacter(const QString& id, const QStringList& extra, agent::Voice voice)
{
    agent::CharacterFile c;
    c.id = id;
    c.displayName = id;
    c.frameSize = QSize(kTestWidth, kTestHeight);
    c.voice = voice;
    c.mouth = {QStringLiteral("rest.svg"), QStringLiteral("open.svg"), QStringLiteral("wide.svg")};
    c.animations = {animation(QStringLiteral("RestPose"), 1, 1000, QStringLiteral("rest.svg")),
                    animation(QStringLiteral("Show"), 3, kTestFrameMs, QStringLiteral("pose.svg")),
                    animation(QStringLiteral("Blink"), kTestFrames, kTestFrameMs, QStringLiteral("pose.svg")),
                    animation(QStringLiteral("Wave"), kTestFrames, kTestFrameMs, QStringLiteral("pose.svg"))};
    for (const QString& name : extra)
        c.animations.append(animation(name, kTestFrames, kTestFrameMs, QStringLiteral("pose.svg")));
    c.images = {{QStringLiteral("rest.svg"), svg("teal")},
                {QStringLiteral("pose.svg"), svg("orange")},
                {QStringLiteral("open.svg"), svg("red")},
                {QStringLiteral("wide.svg"), svg("purple")}};
    return c;
}

QHash<QString, QByteArray> characterEntries(const agent::CharacterFile& c)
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

} // namespace talvora::testing
