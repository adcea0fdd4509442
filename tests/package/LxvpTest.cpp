// The lxvp tool, run as a program on real files: its commands and options, packages written
// by an independent implementation of the format, damaged packages, and a replace that is
// killed at any moment.
#include "PackageTestUtil.h"

#include "package/ContentPassword.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace talvora;
using namespace talvora::package;
using namespace talvora::packagetest;

namespace {

struct ToolRun {
    int code = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

class Lxvp : public PackageTest {
protected:
    ToolRun run(const QStringList& args, const QMap<QString, QString>& env = {})
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("LXVP_PASSWORD"));
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(LXVP_PATH), args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
        ToolRun r;
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.code = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    ToolRun ok(const QStringList& args, const QMap<QString, QString>& env = {})
    {
        ToolRun r = run(args, env);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
        return r;
    }

    // Expects a clean failure: a normal exit, a non-zero status and a reason on stderr.
    ToolRun fails(const QStringList& args, const QMap<QString, QString>& env = {})
    {
        ToolRun r = run(args, env);
        EXPECT_FALSE(r.crashed) << args.join(u' ').toStdString();
        EXPECT_NE(r.code, 0) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("lxvp: ")) << r.err.toStdString();
        return r;
    }

    QString pkg() const { return path(QStringLiteral("t.lxp")); }

    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    QStringList listLines(const QString& package, const QStringList& extra = {})
    {
        const ToolRun r = ok(QStringList{QStringLiteral("list"), package} + extra);
        return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(Lxvp, PackagesOfAnotherImplementationListAndExtractByteExactly)
{
    const QString python = QStringLiteral(PYTHON_PATH);
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is needed to write the foreign packages";
    const QString dir = path(QStringLiteral("foreign"));
    QProcess gen;
    gen.start(python, {QStringLiteral(FOREIGN_PACKAGE_SCRIPT), dir, QStringLiteral("foreign-pw")});
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const QJsonObject manifest = QJsonDocument::fromJson(readFile(dir + QStringLiteral("/manifest.json"))).object();
    const QJsonObject packages = manifest[QStringLiteral("packages")].toObject();
    ASSERT_EQ(packages.size(), 6);
    bool sawPrefix = false;
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        const QString file = dir + u'/' + it.key();
        const QJsonArray entries = it.value().toArray();
        SCOPED_TRACE(it.key().toStdString());
        // lxvp list: name, method, sizes, CRC, in directory order.
        const QStringList lines = listLines(file, {QStringLiteral("--password"), QStringLiteral("foreign-pw")});
        ASSERT_EQ(lines.size(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject e = entries[i].toObject();
            const QStringList f = lines[i].split(u'\t');
            ASSERT_EQ(f.size(), 6) << lines[i].toStdString();
            EXPECT_EQ(f[0], e[QStringLiteral("name")].toString());
            EXPECT_EQ(f[1].toInt(), e[QStringLiteral("method")].toInt());
            EXPECT_EQ(f[2].toLongLong(), e[QStringLiteral("size")].toInteger());
            EXPECT_EQ(f[5], e[QStringLiteral("crc")].toString());
        }
        // lxvp extract: into a file (password by option) and to standard output (by variable).
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject e = entries[i].toObject();
            const QString name = e[QStringLiteral("name")].toString();
            const QByteArray expected = readFile(dir + u'/' + e[QStringLiteral("expected")].toString());
            const QString out = path(QStringLiteral("out.bin"));
            ok({QStringLiteral("extract"), file, name, out, QStringLiteral("--password"), QStringLiteral("foreign-pw")});
            EXPECT_EQ(readFile(out), expected) << name.toStdString();
            const ToolRun r = ok({QStringLiteral("extract"), file, name}, {{QStringLiteral("LXVP_PASSWORD"), QStringLiteral("foreign-pw")}});
            EXPECT_EQ(r.out, expected) << name.toStdString();
        }
        // And through the component itself.
        TLxVP vp;
        ASSERT_OK(vp.OpenArchive(file));
        if (*vp.ArchiveOffset(0) > 0)
            sawPrefix = true;
        ASSERT_EQ(vp.EntryCount(), entries.size());
    }
    EXPECT_TRUE(sawPrefix);
}

TEST_F(Lxvp, CreateAddReplaceDeleteList)
{
    ok({QStringLiteral("create"), pkg()});
    EXPECT_TRUE(listLines(pkg()).isEmpty());
    fails({QStringLiteral("create"), pkg()}); // exists already

    const QString small = fileWith(QStringLiteral("small"), "0123456789");
    const QString text = fileWith(QStringLiteral("text"), repetitiveText(40000));
    const QString bytes = fileWith(QStringLiteral("noise"), noise(3000));
    ok({QStringLiteral("add"), pkg(), QStringLiteral("a.txt"), small});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("b.txt"), text, QStringLiteral("--encrypt")});
    ok({QStringLiteral("--encrypt"), QStringLiteral("add"), pkg(), QStringLiteral("c.bin"), bytes});
    QStringList lines = listLines(pkg());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("a.txt\t1\t10\t0\t0\t%1").arg(crc32(0, "0123456789", 10), 8, 16, QLatin1Char('0')));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("b.txt\t2\t40000\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("c.bin\t3\t3000\t0\t3016\t"))) << lines[2].toStdString();

    fails({QStringLiteral("add"), pkg(), QStringLiteral("A.TXT"), small}); // exists
    fails({QStringLiteral("replace"), pkg(), QStringLiteral("d.txt"), small}); // missing

    ok({QStringLiteral("replace"), pkg(), QStringLiteral("a.txt"), text});
    EXPECT_TRUE(listLines(pkg())[0].startsWith(QStringLiteral("a.txt\t0\t40000\t")));
    EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("a.txt")}).out, repetitiveText(40000));
    EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("B.TXT")}).out, repetitiveText(40000));
    EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("c.bin")}).out, noise(3000));

    const ToolRun d = fails({QStringLiteral("delete"), pkg(), QStringLiteral("b.txt"), QStringLiteral("zzz")});
    EXPECT_TRUE(d.err.contains("zzz")) << d.err.toStdString();
    lines = listLines(pkg());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("c.bin\t")));
    ok({QStringLiteral("delete"), pkg(), QStringLiteral("a.txt"), QStringLiteral("c.bin")});
    EXPECT_TRUE(listLines(pkg()).isEmpty());
}

TEST_F(Lxvp, LevelAndOptionsAnywhere)
{
    ok({QStringLiteral("create"), pkg()});
    const QString text = fileWith(QStringLiteral("text"), repetitiveText(40000));
    ok({QStringLiteral("--level"), QStringLiteral("none"), QStringLiteral("add"), pkg(), QStringLiteral("n"), text});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("f"), text, QStringLiteral("--level"), QStringLiteral("fastest")});
    ok({QStringLiteral("add"), QStringLiteral("--level=default"), pkg(), QStringLiteral("d"), text});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("m"), text});
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(pkg()));
    EXPECT_EQ(vp.entry(0)->method, 1);
    EXPECT_EQ(vp.entry(1)->level, 1);
    EXPECT_EQ(vp.entry(2)->level, 2);
    EXPECT_EQ(vp.entry(3)->level, 3);
    EXPECT_EQ(run({QStringLiteral("add"), pkg(), QStringLiteral("x"), text, QStringLiteral("--level"), QStringLiteral("huge")}).code, 2);
    EXPECT_EQ(run({QStringLiteral("frobnicate"), pkg()}).code, 2);
    EXPECT_EQ(run({}).code, 2);
}

TEST_F(Lxvp, PasswordOptionVariableAndTheBuiltInDefault)
{
    ok({QStringLiteral("create"), pkg()});
    const QString text = fileWith(QStringLiteral("text"), repetitiveText(9000));
    const QString bytes = fileWith(QStringLiteral("noise"), noise(99));
    ok({QStringLiteral("add"), pkg(), QStringLiteral("t"), text, QStringLiteral("--encrypt")});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("n"), bytes, QStringLiteral("--encrypt")});
    // Written with the built-in content password.
    EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("t"), QStringLiteral("--password"), builtInContentPassword()}).out,
              repetitiveText(9000));
    // A wrong password, by option or by variable; the option wins over the variable.
    ToolRun r = fails({QStringLiteral("extract"), pkg(), QStringLiteral("t"), QStringLiteral("--password"), QStringLiteral("wrong")});
    EXPECT_TRUE(r.err.contains("password")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    r = fails({QStringLiteral("extract"), pkg(), QStringLiteral("n")}, {{QStringLiteral("LXVP_PASSWORD"), QStringLiteral("wrong")}});
    EXPECT_TRUE(r.err.contains("CRC")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()); // nothing reaches standard output unless the CRC matched
    ok({QStringLiteral("extract"), pkg(), QStringLiteral("n"), QStringLiteral("--password"), builtInContentPassword()},
       {{QStringLiteral("LXVP_PASSWORD"), QStringLiteral("wrong")}});
    // An empty variable counts as unset.
    ok({QStringLiteral("extract"), pkg(), QStringLiteral("n")}, {{QStringLiteral("LXVP_PASSWORD"), QString()}});
    // A package written with another password reads with it only.
    ok({QStringLiteral("add"), pkg(), QStringLiteral("other"), bytes, QStringLiteral("--encrypt")},
       {{QStringLiteral("LXVP_PASSWORD"), QStringLiteral("other-pw")}});
    ok({QStringLiteral("extract"), pkg(), QStringLiteral("other")}, {{QStringLiteral("LXVP_PASSWORD"), QStringLiteral("other-pw")}});
    fails({QStringLiteral("extract"), pkg(), QStringLiteral("other")});
}

TEST_F(Lxvp, MissingEntryAndMissingPackage)
{
    ok({QStringLiteral("create"), pkg()});
    ToolRun r = fails({QStringLiteral("extract"), pkg(), QStringLiteral("nothing")});
    EXPECT_TRUE(r.err.contains("no entry named")) << r.err.toStdString();
    r = fails({QStringLiteral("list"), path(QStringLiteral("absent.lxp"))});
    EXPECT_TRUE(r.err.contains("does not exist")) << r.err.toStdString();
    fails({QStringLiteral("add"), pkg(), QStringLiteral("x"), path(QStringLiteral("no-such-file"))});
}

TEST_F(Lxvp, NoVerifySkipsOnlyTheArchiveCrc)
{
    ok({QStringLiteral("create"), pkg()});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("a"), fileWith(QStringLiteral("a"), "abcdefghij")});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("b"), fileWith(QStringLiteral("b"), repetitiveText(5000))});
    QByteArray b = readFile(pkg());
    b[4] = 'X';
    writeFile(pkg(), b);
    ToolRun r = fails({QStringLiteral("list"), pkg()});
    EXPECT_EQ(r.code, 3); // a damaged package
    EXPECT_TRUE(r.err.contains("archive CRC")) << r.err.toStdString();
    EXPECT_EQ(listLines(pkg(), {QStringLiteral("--no-verify")}).size(), 2);
    EXPECT_EQ(ok({QStringLiteral("--no-verify"), QStringLiteral("extract"), pkg(), QStringLiteral("b")}).out, repetitiveText(5000));
    r = fails({QStringLiteral("--no-verify"), QStringLiteral("extract"), pkg(), QStringLiteral("a")});
    EXPECT_TRUE(r.err.contains("CRC of entry")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(Lxvp, DamagedPackagesExitWithAReasonAndNeverCrash)
{
    ok({QStringLiteral("create"), pkg()});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("t"), fileWith(QStringLiteral("t"), repetitiveText(3000)), QStringLiteral("--encrypt")});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("n"), fileWith(QStringLiteral("n"), noise(200))});
    const QByteArray good = readFile(pkg());
    const QString bad = path(QStringLiteral("bad.lxp"));
    QRandomGenerator gen(42);
    for (int round = 0; round < 40; ++round) {
        QByteArray b = good;
        switch (round % 4) {
        case 0: b.truncate(gen.bounded(b.size())); break;
        case 1: b[gen.bounded(b.size())] = static_cast<char>(gen.bounded(256)); break;
        case 2: // damage the trailer's numbers
            b[b.size() - kTrailerSize + gen.bounded(25)] = static_cast<char>(gen.bounded(256));
            break;
        default: b = noise(gen.bounded(2000), round); break;
        }
        if (b == good)
            continue;
        writeFile(bad, b);
        for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--no-verify")}}) {
            const ToolRun l = run(QStringList{QStringLiteral("list"), bad} + extra);
            EXPECT_FALSE(l.crashed) << round;
            if (l.code != 0) {
                EXPECT_TRUE(l.err.startsWith("lxvp: ")) << round << l.err.toStdString();
                continue;
            }
            for (const char* name : {"t", "n"}) {
                const ToolRun x = run(QStringList{QStringLiteral("extract"), bad, QString::fromLatin1(name)} + extra);
                EXPECT_FALSE(x.crashed) << round << name;
                if (x.code != 0) {
                    EXPECT_TRUE(x.err.startsWith("lxvp: ")) << round << x.err.toStdString();
                }
            }
        }
    }
}

TEST_F(Lxvp, ReplaceKilledAtAnyMomentLeavesTheOldOrTheNewPackage)
{
    // A package with a large entry, replaced back and forth between two contents while the
    // process is killed at moments spread over the whole operation.
    const QByteArray first = repetitiveText(12 * 1024 * 1024);
    QByteArray second = noise(2 * 1024 * 1024, 5) + repetitiveText(6 * 1024 * 1024);
    const QString a = fileWith(QStringLiteral("a"), first);
    const QString b = fileWith(QStringLiteral("b"), second);
    ok({QStringLiteral("create"), pkg()});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("head"), fileWith(QStringLiteral("h"), "head entry")});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("big"), a});
    ok({QStringLiteral("add"), pkg(), QStringLiteral("tail"), fileWith(QStringLiteral("t"), noise(5000, 8)), QStringLiteral("--encrypt")});

    QElapsedTimer timer;
    timer.start();
    ok({QStringLiteral("replace"), pkg(), QStringLiteral("big"), b});
    // Kill moments spread over twice the time one replace took, so that a busy machine still
    // sees replaces cut short at every stage and some that finish.
    const qint64 duration = 2 * qMax<qint64>(timer.elapsed(), 20);
    bool sawOld = false, sawNew = false;
    QByteArray current = second;
    const int rounds = 24;
    for (int i = 0; i < rounds; ++i) {
        const QString source = (i % 2 == 0) ? a : b;
        const QByteArray incoming = (i % 2 == 0) ? first : second;
        QProcess p;
        p.start(QStringLiteral(LXVP_PATH), {QStringLiteral("replace"), pkg(), QStringLiteral("big"), source});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(duration * (i + 1) / rounds));
        p.kill();
        p.waitForFinished();

        const ToolRun l = ok({QStringLiteral("list"), pkg()});
        ASSERT_EQ(l.code, 0) << "round " << i << ": " << l.err.toStdString();
        const QByteArray got = ok({QStringLiteral("extract"), pkg(), QStringLiteral("big")}).out;
        ASSERT_TRUE(got == current || got == incoming) << "round " << i;
        if (got == incoming && got != current)
            sawNew = true;
        else
            sawOld = true;
        current = got;
        EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("head")}).out, QByteArray("head entry"));
        EXPECT_EQ(ok({QStringLiteral("extract"), pkg(), QStringLiteral("tail")}).out, noise(5000, 8));
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
