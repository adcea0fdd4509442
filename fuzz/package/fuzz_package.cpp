// Fuzzes the package reader: every input is written to a file and opened, listed and
// extracted (into memory, and one entry with its folder into a scratch folder). A damaged
// package must end in a failed result, never in an exception, a crash, a sanitizer report, a
// file outside the scratch folder or a leftover temporary file.
#include "package/EntryCipher.h"
#include "package/TLxVP.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace talvora;
using namespace talvora::package;

namespace {

// The password of the seed packages (fuzz_package_seeds).
const QString kPassword = QStringLiteral("fuzz");

QString& scratch()
{
    static QString dir;
    return dir;
}

void expectOnly(const QDir& dir, const QStringList& names)
{
    const QStringList present = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : present) {
        if (!names.contains(n)) {
            std::fprintf(stderr, "unexpected file left behind: %s\n", qPrintable(dir.filePath(n)));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    scratch() = QStringLiteral("%1/talvora-fuzz-%2").arg(base).arg(::getpid());
    QDir().mkpath(scratch());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir dir(scratch());
    const QString path = dir.filePath(QStringLiteral("in.lxp"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString outDir = dir.filePath(QStringLiteral("out"));

    {
        TLxVP vp;
        vp.VerifyArchiveCRC = false; // let mutated packages reach the directory and entries
        vp.TempDir = scratch();
        vp.ExtractWithPath = true;
        if (!vp.OpenArchive(path))
            return 0;
        installEntryCipher(vp);
        const int count = vp.EntryCount();
        for (int i = 0; i < count; ++i)
            (void)vp.entry(i)->fullName();
        for (int i = 0; i < qMin(count, 8); ++i) {
            QBuffer buf;
            buf.open(QIODevice::ReadWrite);
            (void)vp.ExtractStream(buf, vp.entry(i)->fullName(), kPassword);
        }
        if (count > 0)
            (void)vp.ExtractFile(outDir, vp.entry(0)->fullName(), kPassword);
    }
    // Nothing may be written beside the scratch folder's own two names, and no temporary
    // file may survive the operation.
    expectOnly(dir, {QStringLiteral("in.lxp"), QStringLiteral("out")});
    QDir(outDir).removeRecursively();
    return 0;
}
