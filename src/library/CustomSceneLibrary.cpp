/*
 * Keeps a learner's own dialogues in one package file holding a title list entry, a number list
 * entry and, per dialogue, a sentence entry named by its number plus a suffix. readLists caches
 * the titles, the numbers and the lower-cased names of all entries, and freeNumber, entryName and
 * the checks on an index all rely on that cache. Apart from deleting the last dialogue, each
 * change is built as a list of Writes plus entry deletions, which commit applies to a working
 * copy, renames over the library and follows with a fresh readLists. Dialogues arriving from a
 * folder or from a shared library have their size, titles and sentence lengths bounded before
 * anything is written.
 */
#include "library/CustomSceneLibrary.h"

#include "library/SceneCatalogue.h"
#include "package/TLxVP.h"
#include "support/AtomicFile.h"
#include "support/FileAside.h"
#include "support/Log.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace talvora {

namespace {

// Why `path` could not be written, in the learner's words; the technical reason goes to the log.
QString writeFailure(const QString& path, const QString& technical)
{
    // The technical reason is logged in full; only the learner-facing reason is returned.
    qCWarning(lcApp).noquote() << "cannot write" << path << ":" << technical;
    // Less than 1 MiB free in the folder is reported as a full disk.
    constexpr qint64 kNearlyFull = 1 << 20;
    const QString folder = QFileInfo(path).absolutePath();
    // The write permission of the folder is tested first, so a read-only folder is reported as
    // such even when its disk is also full.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return tx(Text::WriteReasonReadOnly);
    const QStorageInfo storage(folder);
    // An invalid storage query skips the disk-full case and falls through to the general reason.
    if (storage.isValid() && storage.bytesAvailable() < kNearlyFull)
        return tx(Text::WriteReasonDiskFull);
    return tx(Text::WriteReasonOther);
}

// A shared library larger than this is not a text library; it is refused before it is read.
constexpr qint64 kMaxSharedFileBytes = 64 * 1024 * 1024;

QString titleEntry()
{
    return tx(Text::CustomTitleListEntry);
}

QString numberEntry()
{
    return tx(Text::CustomNumberListEntry);
}

// commit builds each change in this file and then renames it over the library.
QString workCopy(const QString& path)
{
    return path + tx(Text::CustomLibraryWorkSuffix);
}

// Encodes in the TLxJS format that extractList decodes, so a list written here reads back as the
// same lines.
QByteArray listBytes(const QStringList& lines)
{
    TLxJS list;
    list.Lines = lines;
    return list.saveToBytes();
}

package::Result<QByteArray> extractBytes(TLxVP& vp, const QString& name)
{
    // The whole entry is extracted into memory; an extraction error is returned in place of the
    // bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (const package::Status extracted = vp.ExtractStream(buffer, name); !extracted)
        return extracted.error();
    buffer.close();
    return bytes;
}

package::Result<QStringList> extractList(TLxVP& vp, const QString& name)
{
    const package::Result<QByteArray> bytes = extractBytes(vp, name);
    if (!bytes)
        return bytes.error();
    TLxJS list;
    list.loadFromBytes(*bytes);
    return list.Lines;
}

// Entry `name` of a package that is not trusted: nothing when it is absent, an error when it
// is larger than a text of the library can be or does not decode.
package::Result<std::optional<QStringList>> untrustedList(TLxVP& vp, const QString& name)
{
    // An absent entry is not an error, so a caller can tell a missing dialogue from a damaged one.
    const int index = vp.IndexOfEntry(name);
    if (index < 0)
        return std::optional<QStringList>();
    // The size recorded in the entry is tested before extraction, so an oversized entry is refused
    // without being read.
    if (vp.entry(index)->uncompressedSize > CustomSceneLibrary::kMaxTextBytes)
        return package::PackageError{vp.ArchiveFileName(), tx(Text::CustomSharedTooLarge).arg(name)};
    package::Result<QStringList> list = extractList(vp, name);
    if (!list)
        return list.error();
    return std::optional<QStringList>(std::move(list).value());
}

// Why the library at `path` cannot be read, or nothing.
std::optional<QString> damageOf(const QString& path)
{
    TLxVP vp;
    if (const package::Status opened = vp.OpenArchive(path); !opened)
        return opened.error().message();
    // A title list requires a number list of the same length; a package without a title list
    // passes this check.
    if (vp.IndexOfEntry(titleEntry()) >= 0) {
        if (vp.IndexOfEntry(numberEntry()) < 0)
            return tx(Text::CustomListsMismatch);
        const package::Result<QStringList> titles = extractList(vp, titleEntry());
        const package::Result<QStringList> numbers = extractList(vp, numberEntry());
        // A list that fails to extract is not reported here; the loop below extracts every entry
        // and returns the first failure.
        if (titles && numbers && titles->size() != numbers->size())
            return tx(Text::CustomListsMismatch);
    }
    for (int i = 0; i < vp.EntryCount(); ++i) {
        if (const package::Result<QByteArray> bytes = extractBytes(vp, vp.entry(i)->fullName()); !bytes)
            return bytes.error().message();
    }
    return std::nullopt;
}

// yymdhnsz: two-digit year, then month, day, hour, minute, second and milliseconds without
// leading zeros.
QString timeStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Only the year is padded, which makes stamps ambiguous: month 1 with day 12 and month 11 with
    // day 2 both give "112". freeNumber resolves any clash this causes.
    QString s = QString::number(d.year() % 100).rightJustified(2, u'0');
    for (int part : {d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        s += QString::number(part);
    return s;
}

void warn(const QString& line)
{
    // Written to stderr rather than to the log, with a fixed program prefix.
    std::fprintf(stderr, "talvora: %s\n", qPrintable(line));
}

} // namespace

// Only lines that parse as a sentence pair can be dropped, and only when either side exceeds
// kMaxSentenceLength; lines that are not pairs are kept. `dropped` is reset first and counts the
// pairs removed.
QStringList withinSentenceLimit(const QStringList& lines, int& dropped)
{
    dropped = 0;
    QStringList kept;
    for (const QString& line : lines) {
        const auto pair = parseSentenceLine(line);
        if (pair && (pair->japanese.size() > CustomSceneLibrary::kMaxSentenceLength
                     || pair->chinese.size() > CustomSceneLibrary::kMaxSentenceLength))
            ++dropped;
        else
            kept.append(line);
    }
    return kept;
}

QString cleanSharedTitle(const QString& title)
{
    QString clean;
    // Path separators become '-', so a title cannot name a folder; control and format characters
    // are removed and every other character is kept.
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\')
            clean += u'-';
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    }
    // The cut is made after cleaning, so the length is counted on the characters kept; a title
    // that is empty or only white space becomes the untitled text.
    clean = clean.left(CustomSceneLibrary::kMaxTitleLength);
    if (clean.trimmed().isEmpty())
        return tx(Text::CustomUntitled);
    return clean;
}

CustomSceneLibrary::CustomSceneLibrary(QString path)
    : m_path(std::move(path))
{
    // A missing library leaves the lists empty, and an unreadable one also sets m_error.
    readLists();
}

bool CustomSceneLibrary::fileExists() const
{
    return QFileInfo(m_path).isFile();
}

QString CustomSceneLibrary::entryName(int index) const
{
    // QStringList::value gives an empty number for an index out of range, so the name is then the
    // suffix alone; callers check the index themselves.
    return m_numbers.value(index) + tx(Text::CustomSentenceFileSuffix);
}

void CustomSceneLibrary::readLists()
{
    // The lists are cleared first, so a missing or unreadable file reads as an empty library.
    // m_error is not cleared here; only commit clears it.
    m_titles.clear();
    m_numbers.clear();
    m_entries.clear();
    if (!fileExists())
        return;
    TLxVP vp;
    if (const package::Status opened = vp.OpenArchive(m_path); !opened) {
        m_error = opened.error().message();
        return;
    }
    // Names are stored lower-cased, so lookups of entries elsewhere in this class ignore case.
    for (int i = 0; i < vp.EntryCount(); ++i)
        m_entries.append(vp.entry(i)->fullName().toLower());
    // A package without a title list reads as empty even when it holds other entries.
    if (vp.IndexOfEntry(titleEntry()) < 0)
        return;
    const package::Result<QStringList> titles = extractList(vp, titleEntry());
    const package::Result<QStringList> numbers = extractList(vp, numberEntry());
    if (!titles || !numbers) {
        // Only one failure is kept: the title list's error when that list failed, otherwise the
        // number list's.
        m_error = (titles ? numbers.error() : titles.error()).message();
        return;
    }
    m_titles = *titles;
    m_numbers = *numbers;
}

QString CustomSceneLibrary::freeNumber(const QString& candidate, const QStringList& pending, bool stamped) const
{
    // A number counts as taken if it is stored, pending in the current change, or already used by
    // an entry name in any case.
    const auto taken = [&](const QString& number) {
        return m_numbers.contains(number) || pending.contains(number)
            || m_entries.contains((number + tx(Text::CustomSentenceFileSuffix)).toLower());
    };
    // A new dialogue's number ends in a time stamp: a digit more makes it free. An imported
    // dialogue's number is its index: the next free index stands in.
    QString number = candidate;
    // Suffixes are appended to the original candidate, not stacked: a taken stamped "3S" tries
    // "3S1", then "3S2". An index is counted up instead: a taken "5" tries "6", then "7".
    for (qint64 k = 1; taken(number); ++k)
        number = stamped ? candidate + QString::number(k) : QString::number(candidate.toLongLong() + k);
    return number;
}

QString CustomSceneLibrary::freeTitle(const QString& title, const QStringList& taken) const
{
    QString free = title;
    // Comparison ignores case. "Lesson" becomes "Lesson(2)", then "Lesson(3)", and the base is cut
    // so that the whole title still fits within kMaxTitleLength.
    for (int k = 2; taken.contains(free, Qt::CaseInsensitive); ++k) {
        const QString number = QStringLiteral("(%1)").arg(k);
        free = title.left(kMaxTitleLength - number.size()) + number;
    }
    return free;
}

std::optional<QString> CustomSceneLibrary::titleProblem(const QString& title)
{
    // A title must stay a single line of the title list.
    if (title.contains(u'\r') || title.contains(u'\n'))
        return tx(Text::CustomTitleLineBreak);
    if (title.size() > kMaxTitleLength)
        return tx(Text::CustomTitleTooLong).arg(kMaxTitleLength);
    return std::nullopt;
}

std::optional<CustomSceneLibrary::Write> CustomSceneLibrary::titleListWrite(const QStringList& titles)
{
    // Titles the library holds already stay as they are (one written before titles were
    // bounded keeps its length); every new one is checked.
    const QSet<QString> stored(m_titles.cbegin(), m_titles.cend());
    for (const QString& title : titles) {
        if (stored.contains(title))
            continue;
        if (const auto problem = titleProblem(title)) {
            m_error = *problem;
            return std::nullopt;
        }
    }
    return Write{titleEntry(), listBytes(titles)};
}

std::optional<QList<CustomSceneLibrary::Write>> CustomSceneLibrary::listWrites(const QStringList& titles,
                                                                               const QStringList& numbers)
{
    const auto titleList = titleListWrite(titles);
    if (!titleList)
        return std::nullopt;
    // The number list and the title list are always written in the same commit, so their lengths
    // change together.
    return QList<Write>{{numberEntry(), listBytes(numbers)}, *titleList};
}

package::Status CustomSceneLibrary::writeWorkCopy(const QString& work, const QList<Write>& writes, QStringList deletions,
                                                   const Progress& progress, bool& cancelled) const
{
    TLxVP vp;
    package::Status status = fileExists() ? vp.OpenArchive(work) : vp.CreateArchive(work);
    // Every write reopens the working copy, which only this change writes: its checksum is
    // checked at the first opening above and need not be checked again after each write.
    vp.VerifyArchiveCRC = false;
    // The working copy replaces the library only once it is complete: only its last version
    // needs to reach the disk before that.
    vp.SyncWrites = writes.isEmpty();
    // Deletions are applied before any write.
    if (status && !deletions.isEmpty())
        status = vp.DeleteEntries(deletions);
    // Entries the library has are replaced one by one (the lists, an edited dialogue); new ones
    // are added in one rewrite, so that importing many dialogues copies the library once.
    std::vector<std::unique_ptr<QBuffer>> buffers; // the sources live until they are written
    // Each buffer is held by a unique_ptr, so the references handed out stay valid while the
    // vector grows.
    const auto source = [&buffers](const QByteArray& bytes) -> QBuffer& {
        buffers.push_back(std::make_unique<QBuffer>());
        buffers.back()->setData(bytes);
        buffers.back()->open(QIODevice::ReadOnly);
        return *buffers.back();
    };
    QList<const Write*> replaced;
    QList<TLxVP::NewEntry> added;
    // The split depends on the working copy: a Write whose entry exists replaces it, and any other
    // is added.
    for (const Write& w : writes) {
        if (vp.IndexOfEntry(w.entry) >= 0)
            replaced.append(&w);
        else
            added.append({w.entry, &source(w.bytes)});
    }
    int done = 0;
    // done counts finished writes against the total; a progress callback that returns false sets
    // cancelled, and without a callback nothing is ever cancelled.
    const auto reached = [&] { cancelled = progress && !progress(++done, static_cast<int>(writes.size())); };
    for (qsizetype i = 0; status && !cancelled && i < replaced.size(); ++i) {
        // Only the last write overall is synced: the last replacement, and only when there are no
        // additions.
        vp.SyncWrites = added.isEmpty() && i == replaced.size() - 1;
        status = vp.ReplaceStream(replaced[i]->entry, source(replaced[i]->bytes), false);
        if (status)
            reached();
    }
    if (status && !cancelled && !added.isEmpty()) {
        vp.SyncWrites = true;
        // The callback counts each addition, and its false return after a cancel asks the rewrite
        // to stop.
        status = vp.AddStreams(added, false, {}, [&] {
            reached();
            return !cancelled;
        });
    }
    return status;
}

bool CustomSceneLibrary::commit(const QList<Write>& writes, QStringList deletions, const Progress& progress)
{
    // Cleared first, so any message afterwards belongs to this commit; a cancelled commit leaves
    // it empty, which sets it apart from a failure.
    m_error.clear();
    const QString work = workCopy(m_path);
    // A working copy left by an earlier run is removed before this change starts.
    QFile::remove(work);
    if (fileExists() && !QFile::copy(m_path, work)) {
        QFile::remove(work);
        m_error = tx(Text::CustomCannotWrite).arg(work);
        return false;
    }
    bool cancelled = false;
    const package::Status written = writeWorkCopy(work, writes, std::move(deletions), progress, cancelled);
    // On a cancel the working copy is dropped and the library stays untouched.
    if (cancelled) {
        QFile::remove(work);
        return false;
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(work).toStdString(), QFile::encodeName(m_path).toStdString(), error);
    if (!written || error) {
        // A full disk, say: the library stays as it was, and the manager says so.
        m_error = tx(Text::CustomCannotSave)
                      .arg(QDir::toNativeSeparators(m_path),
                           writeFailure(m_path, written ? QString::fromStdString(error.message())
                                                        : written.error().check));
        QFile::remove(work);
        return false;
    }
    for (const Write& w : writes)
        trace::write(QStringLiteral("custom"), QStringLiteral("save"), w.entry);
    // Rereading makes the cached lists and entry names match the file that is now on disk.
    readLists();
    return true;
}

CustomSceneLibrary::AddResult CustomSceneLibrary::addDialogue(const QString& title, const QDateTime& now)
{
    // An empty title is refused without setting m_error.
    if (title.trimmed().isEmpty())
        return AddResult::EmptyTitle;
    if (const auto problem = titleProblem(title)) {
        m_error = *problem;
        return AddResult::BadTitle;
    }
    // A title differing only in case counts as a duplicate.
    if (m_titles.contains(title, Qt::CaseInsensitive))
        return AddResult::DuplicateTitle;
    // The candidate number is the current count followed by the time stamp, e.g. "4" plus the
    // stamp for a library of four dialogues.
    const QString number = freeNumber(QString::number(count()) + timeStamp(now), {}, true);
    const auto writes = listWrites(m_titles + QStringList{title}, m_numbers + QStringList{number});
    // When the title check fails, Failed is returned with m_error already set by titleListWrite.
    return writes && commit(*writes) ? AddResult::Added : AddResult::Failed;
}

bool CustomSceneLibrary::renameDialogue(int index, const QString& title)
{
    if (index < 0 || index >= count())
        return false;
    QStringList titles = m_titles;
    // Only titleListWrite's checks on line breaks and length apply to the new title.
    titles[index] = title;
    const auto write = titleListWrite(titles);
    return write && commit({*write});
}

bool CustomSceneLibrary::deleteDialogue(int index)
{
    if (index < 0 || index >= count())
        return false;
    // Removing the last dialogue deletes the whole file rather than writing empty lists, and
    // readLists then finds no library.
    if (count() == 1) {
        if (!QFile::remove(m_path)) {
            m_error = tx(Text::CustomCannotWrite).arg(m_path);
            return false;
        }
        readLists();
        return true;
    }
    const QString entry = entryName(index);
    QStringList titles = m_titles;
    QStringList numbers = m_numbers;
    titles.removeAt(index);
    numbers.removeAt(index);
    QStringList deletions;
    // A dialogue whose sentences were never saved has no entry to delete.
    if (m_entries.contains(entry.toLower()))
        deletions.append(entry);
    const auto writes = listWrites(titles, numbers);
    return writes && commit(*writes, deletions);
}

std::optional<QStringList> CustomSceneLibrary::sentenceLines(int index) const
{
    const QString entry = entryName(index);
    // Each failure here returns nothing and leaves m_error untouched.
    if (index < 0 || index >= count() || !m_entries.contains(entry.toLower()))
        return std::nullopt;
    TLxVP vp;
    if (const package::Status opened = vp.OpenArchive(m_path); !opened)
        return std::nullopt;
    package::Result<QStringList> lines = extractList(vp, entry);
    if (!lines)
        return std::nullopt;
    return std::move(lines).value();
}

bool CustomSceneLibrary::saveSentences(int index, const QStringList& japanese, const QStringList& chinese)
{
    if (index < 0 || index >= count())
        return false;
    QStringList lines;
    for (qsizetype k = 0; k < japanese.size(); ++k) {
        // A missing Chinese line counts as empty, and extra Chinese lines are ignored; each pair
        // is joined by three spaces.
        if (japanese.at(k).size() > kMaxSentenceLength || chinese.value(k).size() > kMaxSentenceLength) {
            m_error = tx(Text::CustomSentenceTooLong).arg(kMaxSentenceLength);
            return false;
        }
        lines.append(japanese.at(k) + QStringLiteral("   ") + chinese.value(k));
    }
    // commit replaces the sentence entry if it exists and adds it otherwise.
    return commit({{entryName(index), listBytes(lines)}});
}

std::optional<QString> CustomSceneLibrary::setAsideIfDamaged(const QString& path)
{
    // Leftovers of an interrupted commit are removed before the library is checked.
    QFile::remove(workCopy(path));
    for (const QString& leftover : TLxVP::LeftoverFiles(workCopy(path)))
        QFile::remove(leftover);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const auto why = damageOf(path);
    if (!why)
        return std::nullopt;
    // When the damaged file cannot be renamed it stays in place, and nothing is returned.
    const std::optional<QString> aside = setFileAside(path);
    if (!aside) {
        warn(QStringLiteral("the custom scene library %1 is damaged (%2) and cannot be renamed").arg(path, *why));
        return std::nullopt;
    }
    warn(QStringLiteral("the custom scene library %1 is damaged (%2); kept as %3").arg(path, *why, *aside));
    return aside;
}

DialogueImport CustomSceneLibrary::importDialogueFiles(const QString& folder)
{
    const QDir dir(folder);
    const QString suffix = tx(Text::CustomSentenceFileSuffix);
    QStringList titles = m_titles;
    QStringList numbers = m_numbers;
    QList<Write> writes;
    DialogueImport report;
    QList<qsizetype> added; // positions in report.files of the files being imported
    // Devices, pipes and broken links are listed too, so that the learner hears of them.
    for (const QString& name : dir.entryList({tx(Text::CustomImportMask)}, QDir::Files | QDir::System, QDir::Name)) {
        DialogueImport::File file{name, {}, {}};
        // Files that cannot be read or are over kMaxTextBytes are reported with the reason and
        // skipped.
        const FileRead read = readRegularFile(dir.filePath(name), kMaxTextBytes);
        if (!read.refusal.isEmpty()) {
            file.note = read.refusal;
            report.files.append(file);
            continue;
        }
        const LocalText text = dialogueTextToLocal(read.bytes);
        TLxJS list;
        list.loadFromBytes(text.bytes);
        int longPairs = 0;
        const QStringList lines = withinSentenceLimit(list.Lines, longPairs);
        QStringList notes;
        // A file with no sentence pair left is skipped; the note names the long pairs when those
        // were the only ones.
        if (!std::any_of(lines.cbegin(), lines.cend(), [](const QString& l) { return parseSentenceLine(l).has_value(); })) {
            file.note = longPairs > 0 ? tx(Text::CustomImportLongSentences).arg(longPairs).arg(kMaxSentenceLength)
                                      : tx(Text::CustomImportNoPairs);
            report.files.append(file);
            continue;
        }
        // The title is the name up to its first dot, e.g. "a.b.txt" gives "a"; a name with no dot
        // is kept whole.
        const QString raw = name.left(name.indexOf(u'.'));
        file.title = cleanSharedTitle(raw);
        if (file.title != raw)
            notes.append(tx(Text::CustomImportTitleCleaned));
        if (longPairs > 0)
            notes.append(tx(Text::CustomImportLongSentences).arg(longPairs).arg(kMaxSentenceLength));
        if (text.replacedBytes > 0)
            notes.append(tx(Text::CustomImportBadBytes).arg(text.replacedBytes));
        file.note = notes.join(QStringLiteral("；"));
        // Imported numbers are indexes that count the dialogues pending in this import.
        const QString number = freeNumber(QString::number(titles.size()), numbers, false);
        titles.append(file.title);
        numbers.append(number);
        // The converted bytes are stored as they are unless pairs were dropped, in which case the
        // kept lines are encoded again.
        writes.append({number + suffix, longPairs > 0 ? listBytes(lines) : text.bytes});
        added.append(report.files.size());
        report.files.append(file);
    }
    if (added.isEmpty())
        return report;
    const auto lists = listWrites(titles, numbers);
    // All files go into one commit: on failure each of them loses its title and gets the library's
    // error as its note.
    if (!lists || !commit(writes + *lists)) {
        for (const qsizetype i : std::as_const(added)) {
            report.files[i].title.clear();
            report.files[i].note = tx(Text::CustomImportLibraryFailed).arg(m_error);
        }
        return report;
    }
    for (const qsizetype i : std::as_const(added)) {
        const DialogueImport::File& f = report.files.at(i);
        // The source file is renamed only after the commit succeeds; a rename that fails is only
        // warned about, since the dialogue is already stored.
        const QString target = freeFileName(dir, f.title, tx(Text::CustomImportedSuffix));
        if (!QFile::rename(dir.filePath(f.name), target))
            warn(QStringLiteral("%1 is imported but cannot be renamed to %2").arg(dir.filePath(f.name), target));
        trace::write(QStringLiteral("custom"), QStringLiteral("import"), f.title);
    }
    return report;
}

QString CustomSceneLibrary::saveCopy(const QString& target) const
{
    QFile source(m_path);
    if (!fileExists())
        return tx(Text::CustomCopyNoLibrary);
    if (!source.open(QIODevice::ReadOnly))
        return tx(Text::CustomCopyFailed).arg(target, writeFailure(m_path, source.errorString()));
    AtomicFile copy(target);
    if (!copy.open())
        return tx(Text::CustomCopyFailed).arg(target, writeFailure(target, copy.errorString()));
    // The data is copied in 64 KiB chunks, and an empty read before the end counts as a failure.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() || !copy.write(chunk))
            return tx(Text::CustomCopyFailed).arg(target, writeFailure(target, copy.errorString()));
    }
    // The target appears only once every chunk is written; an empty string returned means success.
    if (!copy.commit())
        return tx(Text::CustomCopyFailed).arg(target, writeFailure(target, copy.errorString()));
    return {};
}

CustomSceneLibrary::SharedLibrary CustomSceneLibrary::readShared(const QString& path)
{
    SharedLibrary shared;
    const QFileInfo info(path);
    // The size is tested before the package is opened.
    if (!info.isFile() || info.size() > kMaxSharedFileBytes) {
        shared.error = tx(Text::CustomSharedNotLibrary);
        return shared;
    }
    const auto damaged = [&shared](const package::PackageError& e) {
        shared.error = tx(Text::CustomSharedDamaged).arg(e.message());
        return shared;
    };
    TLxVP vp;
    if (const package::Status opened = vp.OpenArchive(path); !opened)
        return damaged(opened.error());
    const auto titles = untrustedList(vp, titleEntry());
    if (!titles)
        return damaged(titles.error());
    const auto numbers = untrustedList(vp, numberEntry());
    if (!numbers)
        return damaged(numbers.error());
    // A package lacking either list is not a library at all, as opposed to a damaged one.
    if (!*titles || !*numbers) {
        shared.error = tx(Text::CustomSharedNotLibrary);
        return shared;
    }
    const QStringList& titleList = **titles;
    const QStringList& numberList = **numbers;
    if (titleList.size() != numberList.size()) {
        shared.error = tx(Text::CustomListsMismatch);
        return shared;
    }
    if (titleList.size() > kMaxSharedDialogues) {
        shared.error = tx(Text::CustomSharedTooMany).arg(titleList.size()).arg(kMaxSharedDialogues);
        return shared;
    }
    // Titles are cleaned but not made unique here; addShared does that. A damaged or missing
    // dialogue adds a note and is left out.
    for (qsizetype i = 0; i < titleList.size(); ++i) {
        const QString title = cleanSharedTitle(titleList.at(i));
        if (title != titleList.at(i))
            shared.notes.append(tx(Text::CustomSharedTitleCleaned).arg(title));
        const auto lines = untrustedList(vp, numberList.at(i) + tx(Text::CustomSentenceFileSuffix));
        if (!lines)
            shared.notes.append(tx(Text::CustomSharedDamagedDialogue).arg(title));
        else if (!*lines)
            shared.notes.append(tx(Text::CustomSharedMissingDialogue).arg(title));
        else {
            int longPairs = 0;
            const QStringList kept = withinSentenceLimit(**lines, longPairs);
            if (longPairs > 0)
                shared.notes.append(tx(Text::CustomSharedLongSentences).arg(title).arg(longPairs).arg(kMaxSentenceLength));
            shared.dialogues.append({title, kept});
        }
    }
    return shared;
}

std::optional<QStringList> CustomSceneLibrary::addShared(const QList<SharedDialogue>& dialogues, const QDateTime& now,
                                                         const Progress& progress)
{
    QStringList titles = m_titles;
    QStringList numbers = m_numbers;
    QList<Write> writes;
    QStringList added;
    for (const SharedDialogue& d : dialogues) {
        // Titles added earlier in this loop count as taken, so two shared dialogues titled "A"
        // become "A" and "A(2)".
        const QString title = freeTitle(d.title, titles);
        // Every stamp uses the same `now`; the growing count and the pending numbers keep the
        // candidates apart.
        const QString number = freeNumber(QString::number(titles.size()) + timeStamp(now), numbers, true);
        titles.append(title);
        numbers.append(number);
        writes.append({number + tx(Text::CustomSentenceFileSuffix), listBytes(d.lines)});
        added.append(title);
    }
    // Nothing to add returns an empty list without a commit, unlike a failure, which returns
    // nothing.
    if (added.isEmpty())
        return added;
    const auto lists = listWrites(titles, numbers);
    if (!lists || !commit(writes + *lists, {}, progress))
        return std::nullopt;
    for (const QString& title : std::as_const(added))
        trace::write(QStringLiteral("custom"), QStringLiteral("import"), title);
    // The titles returned are the ones stored, which may differ from the shared ones.
    return added;
}

} // namespace talvora
