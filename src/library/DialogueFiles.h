#pragma once
// Loose dialogue files (*.dialog.txt) as learners write them, in whatever editor: read with a
// bound, their text turned into the library's code page, and what the start-up import tells
// the learner about them.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace talvora {

// The bytes of the file `path`, or why it is not read (a text of the text table): only a
// regular file (a link to one counts) of at most `limit` bytes is read, and never more than
// that, whatever size the system reports (a device or a pipe reports 0).
struct FileRead {
    QByteArray bytes;
    QString refusal; // set when not read
};
FileRead readRegularFile(const QString& path, qint64 limit);

// A dialogue file's bytes in the library's code page. Valid UTF-8 holding non-ASCII text is
// converted, unless only the code page reads it as Japanese or Chinese (short GBK text can be
// valid UTF-8 by chance); text that is mostly UTF-8 with a few bad bytes is converted with
// those bytes replaced (counted in `replacedBytes`); anything else is taken as it is. A UTF-8
// byte-order mark is dropped.
struct LocalText {
    QByteArray bytes;
    qsizetype replacedBytes = 0;
};
LocalText dialogueTextToLocal(const QByteArray& bytes);

// What the start-up import of dialogue files did, file by file.
struct DialogueImport {
    struct File {
        QString name;  // the file's name in the folder
        QString title; // the dialogue made of it; empty when it was not imported
        QString note;  // why it was not imported, or what was changed on the way; may be empty
    };
    QList<File> files;

    QStringList titles() const;
};

// The message that tells the learner once what the import did (a text of the text table), or
// nothing when there were no dialogue files.
std::optional<QString> dialogueImportMessage(const DialogueImport& report);

} // namespace talvora
