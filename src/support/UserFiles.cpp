#include "support/UserFiles.h"

#include "support/Log.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace talvora {

namespace {

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location) + u'/' + tx(Text::UserFolderName) + u'/';
    if (!QDir().mkpath(folder))
        qCWarning(lcApp).noquote() << "cannot create" << folder;
    return folder;
}

} // namespace

UserFiles::UserFiles(QString programDir, const WriteCheck& canWrite)
    : m_programDir(std::move(programDir))
    , m_mode(canWrite(m_programDir) ? Mode::Portable : Mode::Installed)
{
}

bool UserFiles::folderAcceptsFiles(const QString& folder)
{
    // The mode bits say nothing for root or on a read-only mount: try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    return probe.open();
}

QString UserFiles::settingsDir() const
{
    return m_mode == Mode::Portable ? m_programDir : userFolder(QStandardPaths::GenericConfigLocation);
}

QString UserFiles::dataDir() const
{
    return m_mode == Mode::Portable ? m_programDir : userFolder(QStandardPaths::GenericDataLocation);
}

QString UserFiles::exportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + tx(Text::ExportDefaultFolder);
}

QString UserFiles::documentsFolder()
{
    // A file dialog given a folder that does not exist takes its last part for a file name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace talvora
