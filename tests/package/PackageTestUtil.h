#pragma once
// Helpers of the package tests: catching the process-ending path, building packages byte by
// byte, reading and writing files.
#include "package/FatalEnd.h"
#include "package/PackageFormat.h"
#include "package/TLxVP.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::packagetest {

// Whether `f` ends the process (throws FatalEnded) with a check whose text contains `text`.
template<typename F>
::testing::AssertionResult endsProcess(F&& f, const QString& text)
{
    try {
        f();
    } catch (const package::FatalEnded& e) {
        if (e.check.contains(text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the process ended with: " << e.check.toStdString();
    }
    return ::testing::AssertionFailure() << "the process did not end";
}

// Expects `statement` to end the process with a check whose text contains `text`.
#define EXPECT_FATAL(statement, text) EXPECT_TRUE(::talvora::packagetest::endsProcess([&] { statement; }, QString(text)))

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Adds `bytes` as entry `name`; expects success.
void addBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, bool encrypt = false);
bool replaceBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, bool encrypt = false);
QByteArray extractBytes(TLxVP& vp, const QString& name);

// A package built from records and their data blocks, without TLxVP's writer: `data` holds
// the blocks the records point at; `prefix` goes in front of the archive start.
QByteArray buildPackage(const QByteArray& data, const QList<package::DirectoryRecord>& records,
                        bool rawDirectory = false, const QByteArray& prefix = {});

// The entry data, the records and the trailer of a package written with archive start 0.
struct Parsed {
    QByteArray data;
    QList<package::DirectoryRecord> records;
    package::Trailer trailer;
};
Parsed parsePackage(const QByteArray& file);

// Text that compresses well, `size` bytes.
QByteArray repetitiveText(qsizetype size);
// Bytes that do not compress, `size` bytes, from a fixed seed.
QByteArray noise(qsizetype size, quint32 seed = 1);

// Every test owns a scratch folder and turns the process-ending path into FatalEnded.
class PackageTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList filesIn(const QString& folder) const;

    QTemporaryDir m_dir;
    package::ScopedFatalEnd m_fatal;
};

} // namespace talvora::packagetest
