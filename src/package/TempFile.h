#pragma once
// A temporary file created exclusively (O_EXCL, random name) and deleted when the object
// dies, also when an error unwinds the stack. While it lives its name is registered, so that
// the program's process-ending path can delete it before the process exits.
#include <QFile>
#include <QString>

#include <memory>

namespace talvora::package {

class TempFile {
public:
    // Creates `folder`/`prefix`XXXXXX, opened for reading and writing. Null when the file
    // cannot be created (`error` then says why).
    static std::unique_ptr<TempFile> create(const QString& folder, const QString& prefix,
                                            QString* error = nullptr);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    QFile& file() { return m_file; }
    QString fileName() const { return m_path; }

    // Truncates the file to zero bytes and rewinds it.
    [[nodiscard]] bool truncate();

    // Gives the file `permissions` (as in chmod) and renames it over `target`, atomically.
    // With `sync`, the data reach the disk before the rename, and the rename itself after it.
    // On success the file is no longer temporary (it is not deleted). False (file kept,
    // still temporary) on failure.
    [[nodiscard]] bool commitTo(const QString& target, unsigned permissions, QString* error, bool sync = true);

    // Deletes every registered temporary file; called by the process-ending path only.
    static void removeAllLive();

private:
    // A file opened from its descriptor that still answers fileName() (QFile forgets it).
    class FdFile : public QFile {
    public:
        QString name;
        QString fileName() const override { return name; }
    };

    TempFile() = default;
    FdFile m_file;
    QString m_path;
    bool m_owned = true;
};

} // namespace talvora::package
