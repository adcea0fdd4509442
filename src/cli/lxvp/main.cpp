// lxvp: lists, extracts and edits package files from the command line.
#include "package/ContentPassword.h"
#include "package/EntryCipher.h"
#include "package/PackageError.h"
#include "package/TLxVP.h"
#include "package/TempFile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvora;
using namespace talvora::package;

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
// A package that cannot be read: missing, damaged, or the password is wrong.
constexpr int kDamaged = 3;

const char* const kUsageText =
    "usage:\n"
    "  lxvp list PKG                          one line per entry: name, method, uncompressed,\n"
    "                                         compressed and stored size, CRC\n"
    "  lxvp extract PKG NAME [OUT]            the decoded bytes to OUT or standard output\n"
    "  lxvp create PKG                        a new package with no entries\n"
    "  lxvp add PKG NAME FILE [--encrypt]     a new entry NAME holding FILE\n"
    "  lxvp replace PKG NAME FILE [--encrypt] the data of entry NAME replaced by FILE\n"
    "  lxvp delete PKG NAME...                removes the named entries\n"
    "options (anywhere on the line):\n"
    "  --password TEXT   password of enciphered entries (else $LXVP_PASSWORD, else the\n"
    "                    program's built-in content password)\n"
    "  --level none|fastest|default|max   compression of new data (default max)\n"
    "  --no-verify       do not check the archive CRC when opening\n"
    "  --encrypt         encipher the new data (add, replace)\n";

void say(const QString& text)
{
    std::fprintf(stderr, "lxvp: %s\n", text.toLocal8Bit().constData());
}

int damaged(const PackageError& error)
{
    say(QStringLiteral("%1: %2").arg(error.packageFile, error.check));
    return kDamaged;
}

int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        say(problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

bool parseLevel(const QString& text, TFileCompressionLevel& level)
{
    if (text == u"none")
        level = TFileCompressionLevel::fcNone;
    else if (text == u"fastest")
        level = TFileCompressionLevel::fcFastest;
    else if (text == u"default")
        level = TFileCompressionLevel::fcDefault;
    else if (text == u"max" || text == u"maximum")
        level = TFileCompressionLevel::fcMaximum;
    else
        return false;
    return true;
}

QString hex(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

int list(TLxVP& vp)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kFailed;
    for (int i = 0; i < vp.EntryCount(); ++i) {
        const TLxVP::Record r = *vp.entry(i);
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                                 .arg(r.fullName())
                                 .arg(r.method)
                                 .arg(r.uncompressedSize)
                                 .arg(r.compressedSize)
                                 .arg(r.storedSize)
                                 .arg(hex(r.crc));
        out.write(line.toUtf8());
    }
    return 0;
}

int cannotDecode(const TLxVP& vp, const QString& name, const PackageError& error)
{
    say(QStringLiteral("%1: cannot decode entry \"%2\": %3 (the package is damaged or the password is wrong)")
            .arg(vp.ArchiveFileName(), name, error.check));
    return kDamaged;
}

int extract(TLxVP& vp, const QString& name, const QString& outPath, const QString& password)
{
    if (vp.IndexOfEntry(name) < 0) {
        say(QStringLiteral("%1: there is no entry named \"%2\"").arg(vp.ArchiveFileName(), name));
        return kFailed;
    }
    if (outPath.isEmpty()) {
        // Decoded in memory, never in a shared temporary folder; nothing reaches standard
        // output unless the entry's CRC matched.
        QBuffer decoded;
        decoded.open(QIODevice::ReadWrite);
        if (const Status extracted = vp.ExtractStream(decoded, name, password); !extracted)
            return cannotDecode(vp, name, extracted.error());
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(decoded.data()) != decoded.size() || !out.flush()) {
            say(QStringLiteral("cannot write to standard output"));
            return kFailed;
        }
        return 0;
    }
    // Decoded beside OUT and renamed over it: OUT appears complete or not at all.
    QString error;
    auto temp = TempFile::create(QFileInfo(outPath).absolutePath(), QStringLiteral(".lxvp"), &error);
    if (!temp) {
        say(error);
        return kFailed;
    }
    if (const Status extracted = vp.ExtractStream(temp->file(), name, password); !extracted)
        return cannotDecode(vp, name, extracted.error());
    const mode_t mask = ::umask(022);
    ::umask(mask);
    if (!temp->commitTo(outPath, 0666 & ~mask, &error)) {
        say(error);
        return kFailed;
    }
    return 0;
}

int addOrReplace(TLxVP& vp, bool replace, const QString& name, const QString& filePath, bool encrypt,
                 const QString& password)
{
    // The entry is named by the part of NAME after its last backslash or colon.
    const bool exists = vp.IndexOfEntry(nameText(filePart(nameBytes(name)))) >= 0;
    if (replace && !exists) {
        say(QStringLiteral("%1: there is no entry named \"%2\"").arg(vp.ArchiveFileName(), name));
        return kFailed;
    }
    if (!replace && exists) {
        say(QStringLiteral("%1: an entry named \"%2\" exists already").arg(vp.ArchiveFileName(), name));
        return kFailed;
    }
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read %1: %2").arg(filePath, source.errorString()));
        return kFailed;
    }
    const QString pkg = vp.ArchiveFileName();
    const Status changed =
        replace ? vp.ReplaceStream(name, source, encrypt, password) : vp.AddStream(name, source, encrypt, password);
    if (!changed) {
        say(QStringLiteral("%1: the package was not changed: %2").arg(pkg, changed.error().check));
        return kFailed;
    }
    return 0;
}

int run(const QStringList& args, const QCommandLineParser& parser)
{
    TFileCompressionLevel level = TFileCompressionLevel::fcMaximum;
    if (parser.isSet(QStringLiteral("level")) && !parseLevel(parser.value(QStringLiteral("level")), level))
        return usage(QStringLiteral("unknown level \"%1\"").arg(parser.value(QStringLiteral("level"))));

    QString password;
    if (parser.isSet(QStringLiteral("password")))
        password = parser.value(QStringLiteral("password"));
    else if (!qEnvironmentVariableIsEmpty("LXVP_PASSWORD"))
        password = qEnvironmentVariable("LXVP_PASSWORD");
    else
        password = effectiveContentPassword();

    if (args.size() < 2)
        return usage();
    const QString command = args[0];
    const QString pkg = args[1];
    const bool encrypt = parser.isSet(QStringLiteral("encrypt"));

    TLxVP vp;
    vp.CompressionLevel = level;
    vp.VerifyArchiveCRC = !parser.isSet(QStringLiteral("no-verify"));

    if (command == u"create") {
        if (args.size() != 2)
            return usage();
        if (const Status created = vp.CreateArchive(pkg); !created)
            return damaged(created.error());
        if (const Status written = vp.WriteNewArchive(); !written) {
            say(QStringLiteral("%1: cannot write: %2").arg(pkg, written.error().check));
            return kFailed;
        }
        return 0;
    }

    static const QStringList known = {QStringLiteral("list"), QStringLiteral("extract"), QStringLiteral("add"),
                                      QStringLiteral("replace"), QStringLiteral("delete")};
    if (!known.contains(command))
        return usage(QStringLiteral("unknown command \"%1\"").arg(command));
    if (const Status opened = vp.OpenArchive(pkg); !opened)
        return damaged(opened.error());
    installEntryCipher(vp);

    if (command == u"list")
        return args.size() == 2 ? list(vp) : usage();
    if (command == u"extract") {
        if (args.size() != 3 && args.size() != 4)
            return usage();
        return extract(vp, args[2], args.size() == 4 ? args[3] : QString(), password);
    }
    if (command == u"add" || command == u"replace") {
        if (args.size() != 4)
            return usage();
        return addOrReplace(vp, command == u"replace", args[2], args[3], encrypt, password);
    }
    // delete
    if (args.size() < 3)
        return usage();
    QStringList names = args.mid(2);
    if (const Status deleted = vp.DeleteEntries(names); !deleted) {
        say(QStringLiteral("%1: the package was not changed: %2").arg(pkg, deleted.error().check));
        return kFailed;
    }
    for (const QString& missing : names)
        say(QStringLiteral("%1: there is no entry named \"%2\"").arg(pkg, missing));
    return names.isEmpty() ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({QStringLiteral("password"), QStringLiteral("password"), QStringLiteral("TEXT")});
    parser.addOption({QStringLiteral("level"), QStringLiteral("level"), QStringLiteral("LEVEL")});
    parser.addOption({QStringLiteral("no-verify"), QStringLiteral("no archive CRC check")});
    parser.addOption({QStringLiteral("encrypt"), QStringLiteral("encipher new data")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("help")});
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kUsageText, stdout);
        return 0;
    }

    try {
        return run(parser.positionalArguments(), parser);
    } catch (const std::exception& e) { // out of memory, say
        say(QString::fromStdString(e.what()));
        return kFailed;
    }
}
