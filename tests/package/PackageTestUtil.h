#pragma once
// Helpers of the package tests: checking failed results, building packages byte by byte,
// reading and writing files.
#include "package/PackageError.h"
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

// Whether `result` failed with a check whose text contains `text`.
template<typename R>
::testing::AssertionResult failsWith(const R& result, const QString& text)
{
    if (result.ok())
        return ::testing::AssertionFailure() << "the operation succeeded";
    if (result.error().check.contains(text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the operation failed with: " << result.error().check.toStdString();
}

// Expects the result of `expression` to be a failure with a check whose text contains `text`.
#define EXPECT_FAILS(expression, text) EXPECT_TRUE(::talvora::packagetest::failsWith((expression), QString(text)))
// Expects the result of `expression` to be a success.
#define EXPECT_OK(expression) EXPECT_TRUE(::talvora::packagetest::succeeds((expression)))
#define ASSERT_OK(expression) ASSERT_TRUE(::talvora::packagetest::succeeds((expression)))

template<typename R>
::testing::AssertionResult succeeds(const R& result)
{
    if (result.ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error().message().toStdString();
}

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Adds `bytes` as entry `name`, enciphered with `password` when it is given; expects success.
void addBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, const QString& password = {});
package::Status replaceBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, const QString& password = {});
// The decoded bytes of entry `name`, or why they cannot be had.
package::Result<QByteArray> extracted(TLxVP& vp, const QString& name, const QString& password = {});
// The same, expecting success (empty bytes on failure).
QByteArray extractBytes(TLxVP& vp, const QString& name, const QString& password = {});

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

// Every test owns a scratch folder.
class PackageTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList filesIn(const QString& folder) const;

    QTemporaryDir m_dir;
};

} // namespace talvora::packagetest
