#pragma once
// Private to the package layer's implementation files (TLxVP's two halves, EntryCipher): a
// failed check travels up to the public operation as a Failure, and the operation hands it to
// its caller as a PackageError.
// No public header includes this file, and no Failure leaves a public operation.
#include "package/PackageError.h"

#include <QIODevice>

#include <exception>
#include <stdexcept>
#include <type_traits>

namespace talvora::package::detail {

class Failure : public std::runtime_error {
public:
    // `packageFile` empty: the operation that catches it names its own package.
    explicit Failure(const QString& check, const QString& packageFile = {})
        : std::runtime_error(check.toStdString()), error{packageFile, check}
    {
    }
    PackageError error;
};

[[noreturn]] inline void raise(const PackageError& error)
{
    throw Failure(error.check, error.packageFile);
}

// Runs `body` and returns its value, or what it threw as a PackageError on `packageFile`
// (unless the failure names a package of its own). Exceptions of event handlers end here too.
template<class F>
auto guarded(QString packageFile, F&& body) -> Result<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    try {
        if constexpr (std::is_void_v<T>) {
            body();
            return {};
        } else {
            return body();
        }
    } catch (const Failure& f) {
        return PackageError{f.error.packageFile.isEmpty() ? packageFile : f.error.packageFile, f.error.check};
    } catch (const std::exception& e) {
        return PackageError{packageFile, QString::fromStdString(e.what())};
    }
}

// The shared pieces of TLxVP's reading and writing halves.

// "zlib error CODE (message)".
QString zlibError(int code, const char* message);
// Reads exactly `size` bytes; false on a short read.
bool readExactly(QIODevice& in, char* data, qint64 size);
// Writes all `size` bytes or throws a Failure.
void writeAll(QIODevice& out, const char* data, qint64 size);
// The process's file creation mask, read without changing it for long.
unsigned currentUmask();
// The folder part of a name without a drive prefix (up to and including the first colon),
// followed by its file part.
QByteArray withoutDrive(const QByteArray& name);

} // namespace talvora::package::detail
