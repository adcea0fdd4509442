#pragma once
// The custom scene library on disk: the learner's own dialogues, a package of a title list, a
// number list and one sentence file per dialogue (entry: number text + the custom sentence
// suffix). Every change is written at once, and atomically as a whole: a change that touches
// several entries (a new dialogue writes both lists) is made on a copy of the library beside
// it, which then replaces the library in one rename, so the file on disk always holds the
// old or the new library, never half a change.
//
// Beside editing, the class imports loose dialogue files (*.dialog.txt) at start-up, copies
// the library for sharing (*.SKC), reads a shared copy defensively and adds chosen dialogues
// from it, and sets a damaged library aside.
#include "library/DialogueFiles.h"
#include "package/PackageError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace talvora {

class TLxVP;

class CustomSceneLibrary {
public:
    // Limits on what is taken from files the learner did not write in this program.
    static constexpr qint64 kMaxTextBytes = 1024 * 1024; // one sentence file or list
    static constexpr int kMaxSharedDialogues = 1000;
    static constexpr int kMaxTitleLength = 100;
    // Characters of one sentence or its translation, wherever it comes from: one sentence is
    // spoken as one utterance, whose sound is held in memory whole.
    static constexpr int kMaxSentenceLength = 300;

    // The library file `path`; its lists are read at once when it exists.
    explicit CustomSceneLibrary(QString path);

    QString path() const { return m_path; }
    bool fileExists() const;
    const QStringList& titles() const { return m_titles; }
    const QStringList& numbers() const { return m_numbers; }
    int count() const { return static_cast<int>(m_titles.size()); }
    // The sentence file entry of dialogue `index`.
    QString entryName(int index) const;
    // Why the last change failed (it left the library as it was).
    QString lastError() const { return m_error; }

    // ---- Editing. ----

    enum class AddResult { Added, EmptyTitle, DuplicateTitle, BadTitle, Failed };
    // Adds a dialogue titled `title` as typed (blanks kept) at the end; its number is its index
    // followed by `now` as yymdhnsz, made unique when that is taken. A title that is blank, or
    // equal to an existing one ignoring case, is refused; so is one that titleProblem()
    // refuses (BadTitle, lastError() says why).
    AddResult addDialogue(const QString& title, const QDateTime& now = QDateTime::currentDateTime());
    // Renames dialogue `index`; an empty or repeated title is the learner's choice, one that
    // titleProblem() refuses is not.
    bool renameDialogue(int index, const QString& title);
    // Why `title` cannot be stored (a line break would split the title list from the number
    // list, and titles are bounded), or nothing. Every change that writes the title list
    // checks its titles with this.
    static std::optional<QString> titleProblem(const QString& title);
    // Removes dialogue `index` with its sentence file; removing the last one deletes the file.
    bool deleteDialogue(int index);
    // The lines of dialogue `index`'s sentence file; nothing when it has none yet.
    std::optional<QStringList> sentenceLines(int index) const;
    // Stores the pairs (line k: japanese[k] + three spaces + chinese[k]) as dialogue `index`'s
    // sentence file. A sentence or translation longer than kMaxSentenceLength is refused
    // (lastError() says so) and nothing is written.
    bool saveSentences(int index, const QStringList& japanese, const QStringList& chinese);

    // ---- Start-up. ----

    // When the library at `path` cannot be read (damaged package, a title list without a
    // matching number list, an entry that does not decode), renames it aside to a free name
    // (`path` + a suffix) and returns that name; the copy and the package writer's files left
    // over by an interrupted change are removed. Nothing when the library is sound or absent.
    static std::optional<QString> setAsideIfDamaged(const QString& path);
    // Imports every `*.dialog.txt` file of `folder` (sorted by name) as a dialogue titled with
    // the file name up to its first ".", cleaned as a shared title is (cleanSharedTitle); the
    // text is read as dialogueTextToLocal() says. Sentence pairs with a half longer than
    // kMaxSentenceLength are left out. A file that is not a regular file, is larger than
    // kMaxTextBytes or holds no sentence pair stays where it is. Imported files are renamed
    // to title + the imported suffix, never over another file. All dialogues are added in one
    // change. The report names every file with what became of it.
    DialogueImport importDialogueFiles(const QString& folder);

    // ---- Sharing. ----

    // Copies the library file to `target` atomically (a temporary file renamed into place);
    // an empty text, or why it failed.
    QString saveCopy(const QString& target) const;

    struct SharedDialogue {
        QString title; // cleaned: no control characters or path separators, length bounded
        QStringList lines;
    };
    struct SharedLibrary {
        QList<SharedDialogue> dialogues;
        QStringList notes; // what was cleaned or left out, one line each
        QString error;     // set when the file is refused as a whole
    };
    // Reads a shared library file without trusting it: a damaged or hostile file gives an
    // error or cleaned dialogues, never a crash or the end of the process. Sentence pairs with
    // a half longer than kMaxSentenceLength are left out, with a note.
    static SharedLibrary readShared(const QString& path);
    // Adds `dialogues` to the library in one change, a title that is taken (ignoring case)
    // getting "(2)", "(3)" ... (within the title limit); nothing the library holds is replaced. `progress`, when set,
    // is called after each dialogue written with the count done and the total; returning
    // false cancels the change (nothing is added). The titles added, or nothing when the
    // change failed or was cancelled.
    using Progress = std::function<bool(int done, int total)>;
    std::optional<QStringList> addShared(const QList<SharedDialogue>& dialogues,
                                         const QDateTime& now = QDateTime::currentDateTime(),
                                         const Progress& progress = {});

private:
    struct Write {
        QString entry;
        QByteArray bytes;
    };
    void readLists();
    // `candidate`, or the first number after it that neither the library nor `pending` uses.
    QString freeNumber(const QString& candidate, const QStringList& pending, bool stamped) const;
    QString freeTitle(const QString& title, const QStringList& taken) const;
    // Writes `writes` and deletes `deletions` in one change and reads the lists again; a
    // failure leaves the library as it was, with the reason in lastError(). `progress`
    // (optional) hears of each write and may cancel the change.
    bool commit(const QList<Write>& writes, QStringList deletions = {}, const Progress& progress = {});
    package::Status writeWorkCopy(const QString& work, const QList<Write>& writes, QStringList deletions,
                                  const Progress& progress, bool& cancelled) const;
    // The writes of both lists; nothing (lastError() says why) when a title is refused.
    std::optional<QList<Write>> listWrites(const QStringList& titles, const QStringList& numbers);
    std::optional<Write> titleListWrite(const QStringList& titles);

    QString m_path;
    QStringList m_titles;
    QStringList m_numbers;
    QStringList m_entries; // every entry name of the file, for unique numbers
    QString m_error;
};

// A title from somewhere else made safe to show and to use in a file name: control
// characters (line breaks among them) dropped, path separators replaced, the length bounded,
// a blank title named.
QString cleanSharedTitle(const QString& title);

// `lines` without the sentence pairs that have a half longer than
// CustomSceneLibrary::kMaxSentenceLength; `dropped` counts them.
QStringList withinSentenceLimit(const QStringList& lines, int& dropped);

} // namespace talvora
