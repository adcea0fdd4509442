// charpack SOURCE_DIR OUT_FILE: packs the manifest and frames that draw.py wrote into
// SOURCE_DIR into a character file. The manifest is checked by the program's own reader and
// every frame must render, so a broken character fails the build instead of the program.
#include "agent/CharacterFile.h"
#include "package/TLxVP.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSvgRenderer>

#include <cstdio>

using namespace talvora;

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "charpack: %s\n", qPrintable(message));
    return 1;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

package::Status addEntry(TLxVP& package, const QString& name, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return package.AddStream(name, buffer, false);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: charpack SOURCE_DIR OUT_FILE"));
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!out.endsWith(tx(Text::CharacterFileExtension)))
        return fail(out + QStringLiteral(": a character file ends with ") + tx(Text::CharacterFileExtension));

    QString error;
    const std::optional<agent::CharacterFile> character = agent::CharacterFile::read(
        [&source](const QString& name) { return readFile(source.filePath(name)); }, &error);
    if (!character)
        return fail(source.path() + QStringLiteral(": ") + error);
    QStringList images = character->images.keys();
    images.sort();
    for (const QString& name : images)
        if (!name.endsWith(QStringLiteral(".png")) && !QSvgRenderer(character->images.value(name)).isValid())
            return fail(name + QStringLiteral(": not a drawable SVG"));

    // Built beside the target and moved over it, so a failed build leaves no half-made file.
    const QString partial = out + QStringLiteral(".partial");
    QFile::remove(partial);
    TLxVP package;
    package::Status written = package.CreateArchive(partial);
    if (written)
        written = addEntry(package, tx(Text::CharacterManifestEntry), *readFile(source.filePath(tx(Text::CharacterManifestEntry))));
    for (const QString& name : images)
        if (written)
            written = addEntry(package, name, character->images.value(name));
    package.CloseArchive();
    if (!written)
        return fail(written.error().message());
    QFile::remove(out);
    if (!QFile::rename(partial, out))
        return fail(out + QStringLiteral(": cannot be written"));
    return 0;
}
