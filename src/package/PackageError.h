#pragma once
// The error the package layer raises to its caller for failures that do not end the process:
// a damaged zlib stream or envelope during extraction, a read or write failure.
#include <QString>

#include <stdexcept>

namespace talvora::package {

class PackageError : public std::runtime_error {
public:
    explicit PackageError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace talvora::package
