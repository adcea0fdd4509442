#pragma once
// Whole files in and out, for the library tests that work on real files.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace talvora::test {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace talvora::test
