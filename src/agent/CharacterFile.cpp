#include "agent/CharacterFile.h"

#include "package/PackageError.h"
#include "package/TLxVP.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QFileInfo>

namespace talvora::agent {

namespace {

constexpr int kMaxFrameSide = 1024;
constexpr int kMaxFrameMs = 60000;

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool parseFrame(const QString& field, Frame& frame)
{
    const qsizetype colon = field.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    frame.image = field.left(colon);
    frame.durationMs = field.mid(colon + 1).toInt(&ok);
    return ok && frame.durationMs > 0 && frame.durationMs <= kMaxFrameMs;
}

// Applies one manifest line; false with `error` set when it is malformed.
bool parseLine(const QStringList& f, CharacterFile& c, QString* error)
{
    const QString& key = f.first();
    if (key == tx(Text::CharacterKeyId) && f.size() == 2) {
        c.id = f[1];
    } else if (key == tx(Text::CharacterKeyName) && f.size() == 2) {
        c.displayName = f[1];
    } else if (key == tx(Text::CharacterKeySize) && f.size() == 3) {
        c.frameSize = QSize(f[1].toInt(), f[2].toInt());
        if (c.frameSize.width() <= 0 || c.frameSize.height() <= 0 || c.frameSize.width() > kMaxFrameSide
            || c.frameSize.height() > kMaxFrameSide)
            return fail(error, QStringLiteral("bad frame size"));
    } else if (key == tx(Text::CharacterKeyVoice) && f.size() == 2) {
        if (f[1] == tx(Text::CharacterVoiceFemale))
            c.voice = Voice::Female;
        else if (f[1] == tx(Text::CharacterVoiceMale))
            c.voice = Voice::Male;
        else
            return fail(error, QStringLiteral("unknown voice ") + f[1]);
    } else if (key == tx(Text::CharacterKeyMouth) && f.size() >= 2) {
        c.mouth = f.mid(1);
    } else if (key == tx(Text::CharacterKeyAnimation) && f.size() >= 3) {
        Animation a{f[1], {}};
        for (qsizetype i = 2; i < f.size(); ++i) {
            Frame frame;
            if (!parseFrame(f[i], frame))
                return fail(error, QStringLiteral("bad frame ") + f[i] + QStringLiteral(" in ") + a.name);
            a.frames.append(frame);
        }
        if (c.animation(a.name))
            return fail(error, QStringLiteral("animation listed twice: ") + a.name);
        c.animations.append(a);
    } else {
        return fail(error, QStringLiteral("unknown line: ") + f.join(u' '));
    }
    return true;
}

bool readImage(const EntryReader& entries, const QString& name, CharacterFile& c, QString* error)
{
    if (c.images.contains(name))
        return true;
    std::optional<QByteArray> bytes = entries(name);
    if (!bytes)
        return fail(error, QStringLiteral("missing image ") + name);
    c.images.insert(name, *bytes);
    return true;
}

} // namespace

const Animation* CharacterFile::animation(const QString& name) const
{
    for (const Animation& a : animations)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QStringList CharacterFile::animationNames() const
{
    QStringList names;
    for (const Animation& a : animations)
        names.append(a.name);
    return names;
}

std::optional<CharacterFile> CharacterFile::read(const EntryReader& entries, QString* error)
{
    const std::optional<QByteArray> manifest = entries(tx(Text::CharacterManifestEntry));
    if (!manifest) {
        fail(error, QStringLiteral("no manifest"));
        return std::nullopt;
    }
    CharacterFile c;
    for (const QString& raw : QString::fromUtf8(*manifest).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!parseLine(line.split(u'\t', Qt::SkipEmptyParts), c, error))
            return std::nullopt;
    }
    if (c.id.isEmpty() || !c.frameSize.isValid() || c.mouth.isEmpty()) {
        fail(error, QStringLiteral("manifest lacks id, size or mouth"));
        return std::nullopt;
    }
    if (!c.animation(tx(Text::RestPoseAnimation))) {
        fail(error, QStringLiteral("no rest pose"));
        return std::nullopt;
    }
    for (const QString& name : c.mouth)
        if (!readImage(entries, name, c, error))
            return std::nullopt;
    for (const Animation& a : c.animations)
        for (const Frame& f : a.frames)
            if (!readImage(entries, f.image, c, error))
                return std::nullopt;
    return c;
}

std::optional<CharacterFile> CharacterFile::readFile(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        fail(error, QStringLiteral("no such file: ") + path);
        return std::nullopt;
    }
    // A damaged character file is an error the caller survives, not the end of the program.
    TLxVP package;
    if (const package::Status opened = package.OpenArchive(path); !opened) {
        fail(error, opened.error().message());
        return std::nullopt;
    }
    std::optional<package::PackageError> damage;
    const EntryReader entries = [&package, &damage](const QString& name) -> std::optional<QByteArray> {
        if (package.IndexOfEntry(name) < 0)
            return std::nullopt;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (const package::Status extracted = package.ExtractStream(out, name); !extracted) {
            damage = extracted.error();
            return std::nullopt;
        }
        return out.data();
    };
    std::optional<CharacterFile> character = read(entries, error);
    if (damage) {
        fail(error, damage->message());
        return std::nullopt;
    }
    return character;
}

} // namespace talvora::agent
