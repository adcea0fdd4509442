#pragma once
// Our character file: a package of our own format, unenciphered, holding a manifest entry
// and the frame images it names.
//
// The manifest is UTF-8 text, one item a line, fields separated by tabs, # starts a comment:
//   id         Cami
//   name       Display name
//   size       150  200                   frame width and height in pixels
//   voice      female                     default voice: female or male
//   mouth      m0.svg  m1.svg  m2.svg     mouth shapes for speech, the closed mouth first
//   animation  Wave  w01.svg:80  w02.svg:80 ...   a named frame sequence, ms per frame
// The keywords are texts of the text table. Frames are SVG or PNG entries drawn at the
// frame size; one image may serve many frames.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace talvora::agent {

enum class Voice { Male, Female };

struct Frame {
    QString image;
    int durationMs = 0;
};

struct Animation {
    QString name;
    QList<Frame> frames;
};

// One entry of a package by name; nullopt when there is no such entry.
using EntryReader = std::function<std::optional<QByteArray>(const QString& name)>;

struct CharacterFile {
    QString id;
    QString displayName;
    QSize frameSize;
    Voice voice = Voice::Female;
    QStringList mouth;
    QList<Animation> animations; // in manifest order
    QHash<QString, QByteArray> images;

    // The animation called `name` (any case), or nullptr.
    const Animation* animation(const QString& name) const;
    QStringList animationNames() const;

    // Parses the manifest and reads every image it names. Every character has a rest pose
    // and at least one mouth shape.
    [[nodiscard]] static std::optional<CharacterFile> read(const EntryReader& entries, QString* error);
    // Reads the character file at `path`.
    [[nodiscard]] static std::optional<CharacterFile> readFile(const QString& path, QString* error);
};

} // namespace talvora::agent
