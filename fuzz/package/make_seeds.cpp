// Writes the fuzzer's seed corpus into the folder given as the argument: small packages with
// entries of every storage method, an empty one, one with a raw directory, one with bytes in
// front of the archive start and one whose entries keep a folder.
#include "package/EntryCipher.h"
#include "package/PackageFormat.h"
#include "package/TLxVP.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace talvora;
using namespace talvora::package;

namespace {

// The password the fuzz target reads enciphered entries with.
const QString kSeedPassword = QStringLiteral("fuzz");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void add(TLxVP& vp, const QString& name, const QByteArray& bytes, bool encrypt)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    if (const Status added = vp.AddStream(name, b, encrypt, kSeedPassword); !added)
        std::fprintf(stderr, "cannot add %s: %s\n", qPrintable(name), qPrintable(added.error().message()));
}

// The same package with its directory stored as raw records.
QByteArray withRawDirectory(const QByteArray& package)
{
    const Trailer t = Trailer::decode(package.constData() + package.size() - kTrailerSize);
    QByteArray out = package.left(t.directoryOffset);
    QByteArray raw;
    {
        // Re-read the records through a reader.
        QString tmp = QDir::temp().filePath(QStringLiteral("seed-raw.lxp"));
        writeAll(tmp, package);
        TLxVP r;
        (void)r.OpenArchive(tmp);
        for (int i = 0; i < r.EntryCount(); ++i)
            raw += r.entry(i)->encode();
        r.CloseArchive();
        QFile::remove(tmp);
    }
    Trailer nt = t;
    nt.directoryCompressed = 0;
    nt.directorySize = static_cast<qint32>(raw.size());
    out += raw;
    nt.crc = crc32(0, out.constData(), out.size());
    return out + nt.encode();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_package_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    auto fresh = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        return path;
    };

    {
        TLxVP vp;
        if (!vp.CreateArchive(fresh(QStringLiteral("empty.lxp"))) || !vp.WriteNewArchive())
            std::fprintf(stderr, "cannot write empty.lxp\n");
    }
    const QString all = fresh(QStringLiteral("methods.lxp"));
    {
        TLxVP vp;
        installEntryCipher(vp);
        (void)vp.CreateArchive(all); // a failure shows at the first entry
        const QByteArray text = QByteArray("こんにちは   你好\r\n").repeated(20);
        add(vp, QStringLiteral("0-0.jtx"), text, false);               // method 0
        add(vp, QStringLiteral("short"), "tiny", false);                // method 1
        add(vp, QStringLiteral("1-0.jtx"), text, true);                 // method 2
        add(vp, QStringLiteral("key"), "12345", true);                  // method 3
        add(vp, QStringLiteral("empty"), QByteArray(), false);          // method 1, size 0
    }
    const QByteArray methods = readAll(all);
    writeAll(fresh(QStringLiteral("raw-directory.lxp")), withRawDirectory(methods));
    writeAll(fresh(QStringLiteral("prefixed.lxp")), QByteArray("MZ-some-executable-bytes-") + methods);
    {
        TLxVP vp;
        vp.SavePaths = true;
        (void)vp.CreateArchive(fresh(QStringLiteral("folders.lxp")));
        add(vp, QStringLiteral("sub\\inner\\file.txt"), "in a folder", false);
        add(vp, QStringLiteral("C:top.txt"), QByteArray("top").repeated(100), false);
    }
    return 0;
}
