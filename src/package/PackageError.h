#pragma once
// The one way the package layer reports a failure: every operation that can fail returns a
// Result, which holds either its value or a PackageError naming the package file and the check
// that failed. Nothing is thrown out of the layer and nothing ends the process; a caller that
// cannot go on without a package decides that itself.
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace talvora::package {

struct PackageError {
    QString packageFile;
    QString check;

    // One line for a log or standard error: which package and which check.
    QString message() const
    {
        return QStringLiteral("talvora: package \"%1\": %2").arg(packageFile, check);
    }
};

// The value of an operation or the reason it failed. Reading the value of a failed result
// is a programming error (std::bad_variant_access).
template<class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(PackageError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const PackageError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, PackageError> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(PackageError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const PackageError& error() const { return m_error.value(); }

private:
    std::optional<PackageError> m_error;
};

using Status = Result<void>;

} // namespace talvora::package
