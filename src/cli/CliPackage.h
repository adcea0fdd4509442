#pragma once
// How the command-line tools treat a package they cannot read: its error line on standard
// error and exit status 3, as the program itself ends on a damaged content package.
#include "library/PackageFile.h"
#include "package/ContentPassword.h"

#include "support/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace talvora::cli {

// The program folder a tool works with: its own folder when the content package lies beside it
// (an installed or copied program), else the build tree's program folder.
inline QString programFolder()
{
    const QDir here(QCoreApplication::applicationDirPath());
    return QFile::exists(here.filePath(tx(Text::ContentPackageFile))) ? here.path() : here.filePath(QStringLiteral("../dist"));
}

inline constexpr int kDamagedPackageStatus = 3;

[[noreturn]] inline void endOnDamagedPackage(const char* tool, const package::PackageError& error)
{
    std::fprintf(stderr, "%s: %s\n", tool, error.message().toLocal8Bit().constData());
    std::exit(kDamagedPackageStatus);
}

// Opens the package at `path` (the content package with its password); ends the tool when
// the package, or later any of its entries, cannot be read.
inline std::unique_ptr<PackageFile> openPackageOrEnd(const char* tool, const QString& path,
                                                     std::optional<QString> password = {})
{
    auto opened = PackageFile::open(path, std::move(password));
    if (!opened)
        endOnDamagedPackage(tool, opened.error());
    std::unique_ptr<PackageFile> file = std::move(opened).value();
    file->setFailureChannel([tool](const package::PackageError& error) { endOnDamagedPackage(tool, error); });
    return file;
}

} // namespace talvora::cli
