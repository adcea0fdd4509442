#include "library/CustomSceneLibrary.h"

#include "library/SceneCatalogue.h"
#include "package/TLxVP.h"
#include "support/TLxJS.h"
#include "support/TextCodec.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace talvora {

namespace {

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

QString workCopy(const QString& path)
{
    return path + tx(Text::CustomLibraryWorkSuffix);
}

QByteArray listBytes(const QStringList& lines)
{
    TLxJS list;
    list.Lines = lines;
    return list.saveToBytes();
}

package::Result<QByteArray> extractBytes(TLxVP& vp, const QString& name)
{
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
    const int index = vp.IndexOfEntry(name);
    if (index < 0)
        return std::optional<QStringList>();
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
    if (vp.IndexOfEntry(titleEntry()) >= 0) {
        if (vp.IndexOfEntry(numberEntry()) < 0)
            return tx(Text::CustomListsMismatch);
        const package::Result<QStringList> titles = extractList(vp, titleEntry());
        const package::Result<QStringList> numbers = extractList(vp, numberEntry());
        if (titles && numbers && titles->size() != numbers->size())
            return tx(Text::CustomListsMismatch);
    }
    for (int i = 0; i < vp.EntryCount(); ++i) {
        if (const package::Result<QByteArray> bytes = extractBytes(vp, vp.entry(i)->fullName()); !bytes)
            return bytes.error().message();
    }
    return std::nullopt;
}

// `base` + `suffix`, or base + " (2)" + suffix ... when that file exists.
QString freeFileName(const QDir& dir, const QString& base, const QString& suffix)
{
    QString name = base + suffix;
    for (int k = 2; QFileInfo::exists(dir.filePath(name)); ++k)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(suffix);
    return dir.filePath(name);
}

// yymdhnsz: two-digit year, then month, day, hour, minute, second and milliseconds without
// leading zeros.
QString timeStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QString s = QString::number(d.year() % 100).rightJustified(2, u'0');
    for (int part : {d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        s += QString::number(part);
    return s;
}

bool holdsJapaneseOrChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)
            || c.isSurrogate())
            return true;
    }
    return false;
}

void warn(const QString& line)
{
    std::fprintf(stderr, "talvora: %s\n", qPrintable(line));
}

} // namespace

QString cleanSharedTitle(const QString& title)
{
    QString clean;
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\')
            clean += u'-';
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    }
    clean = clean.left(CustomSceneLibrary::kMaxTitleLength);
    if (clean.trimmed().isEmpty())
        return tx(Text::CustomUntitled);
    return clean;
}

CustomSceneLibrary::CustomSceneLibrary(QString path)
    : m_path(std::move(path))
{
    readLists();
}

bool CustomSceneLibrary::fileExists() const
{
    return QFileInfo(m_path).isFile();
}

QString CustomSceneLibrary::entryName(int index) const
{
    return m_numbers.value(index) + tx(Text::CustomSentenceFileSuffix);
}

void CustomSceneLibrary::readLists()
{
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
    for (int i = 0; i < vp.EntryCount(); ++i)
        m_entries.append(vp.entry(i)->fullName().toLower());
    if (vp.IndexOfEntry(titleEntry()) < 0)
        return;
    const package::Result<QStringList> titles = extractList(vp, titleEntry());
    const package::Result<QStringList> numbers = extractList(vp, numberEntry());
    if (!titles || !numbers) {
        m_error = (titles ? numbers.error() : titles.error()).message();
        return;
    }
    m_titles = *titles;
    m_numbers = *numbers;
}

QString CustomSceneLibrary::freeNumber(const QString& candidate, const QStringList& pending, bool stamped) const
{
    const auto taken = [&](const QString& number) {
        return m_numbers.contains(number) || pending.contains(number)
            || m_entries.contains((number + tx(Text::CustomSentenceFileSuffix)).toLower());
    };
    // A new dialogue's number ends in a time stamp: a digit more makes it free. An imported
    // dialogue's number is its index: the next free index stands in.
    QString number = candidate;
    for (qint64 k = 1; taken(number); ++k)
        number = stamped ? candidate + QString::number(k) : QString::number(candidate.toLongLong() + k);
    return number;
}

QString CustomSceneLibrary::freeTitle(const QString& title, const QStringList& taken) const
{
    QString free = title;
    for (int k = 2; taken.contains(free, Qt::CaseInsensitive); ++k)
        free = QStringLiteral("%1(%2)").arg(title).arg(k);
    return free;
}

QList<CustomSceneLibrary::Write> CustomSceneLibrary::listWrites(const QStringList& titles,
                                                                const QStringList& numbers) const
{
    return {{numberEntry(), listBytes(numbers)}, {titleEntry(), listBytes(titles)}};
}

package::Status CustomSceneLibrary::writeWorkCopy(const QString& work, const QList<Write>& writes,
                                                   QStringList deletions) const
{
    TLxVP vp;
    package::Status status = fileExists() ? vp.OpenArchive(work) : vp.CreateArchive(work);
    if (status && !deletions.isEmpty())
        status = vp.DeleteEntries(deletions);
    for (const Write& w : writes) {
        if (!status)
            break;
        QBuffer source;
        source.setData(w.bytes);
        source.open(QIODevice::ReadOnly);
        status = vp.IndexOfEntry(w.entry) >= 0 ? vp.ReplaceStream(w.entry, source, false)
                                               : vp.AddStream(w.entry, source, false);
    }
    return status;
}

bool CustomSceneLibrary::commit(const QList<Write>& writes, QStringList deletions)
{
    m_error.clear();
    const QString work = workCopy(m_path);
    QFile::remove(work);
    if (fileExists() && !QFile::copy(m_path, work)) {
        QFile::remove(work);
        m_error = tx(Text::CustomCannotWrite).arg(work);
        return false;
    }
    const package::Status written = writeWorkCopy(work, writes, std::move(deletions));
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(work).toStdString(), QFile::encodeName(m_path).toStdString(), error);
    if (!written || error) {
        // A full disk, say: the library stays as it was, and the manager says so.
        m_error = tx(Text::CustomCannotSave)
                      .arg(QDir::toNativeSeparators(m_path),
                           written ? QString::fromStdString(error.message()) : written.error().check);
        QFile::remove(work);
        return false;
    }
    for (const Write& w : writes)
        trace::write(QStringLiteral("custom"), QStringLiteral("save"), w.entry);
    readLists();
    return true;
}

CustomSceneLibrary::AddResult CustomSceneLibrary::addDialogue(const QString& title, const QDateTime& now)
{
    if (title.trimmed().isEmpty())
        return AddResult::EmptyTitle;
    if (m_titles.contains(title, Qt::CaseInsensitive))
        return AddResult::DuplicateTitle;
    const QString number = freeNumber(QString::number(count()) + timeStamp(now), {}, true);
    return commit(listWrites(m_titles + QStringList{title}, m_numbers + QStringList{number})) ? AddResult::Added
                                                                                              : AddResult::Failed;
}

bool CustomSceneLibrary::renameDialogue(int index, const QString& title)
{
    if (index < 0 || index >= count())
        return false;
    QStringList titles = m_titles;
    titles[index] = title;
    return commit({{titleEntry(), listBytes(titles)}});
}

bool CustomSceneLibrary::deleteDialogue(int index)
{
    if (index < 0 || index >= count())
        return false;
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
    if (m_entries.contains(entry.toLower()))
        deletions.append(entry);
    return commit(listWrites(titles, numbers), deletions);
}

std::optional<QStringList> CustomSceneLibrary::sentenceLines(int index) const
{
    const QString entry = entryName(index);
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
    for (qsizetype k = 0; k < japanese.size(); ++k)
        lines.append(japanese.at(k) + QStringLiteral("   ") + chinese.value(k));
    return commit({{entryName(index), listBytes(lines)}});
}

std::optional<QString> CustomSceneLibrary::setAsideIfDamaged(const QString& path)
{
    QFile::remove(workCopy(path));
    for (const QString& leftover : TLxVP::LeftoverFiles(workCopy(path)))
        QFile::remove(leftover);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const auto why = damageOf(path);
    if (!why)
        return std::nullopt;
    const QFileInfo info(path);
    const QString aside = freeFileName(info.dir(), info.fileName(), tx(Text::CustomDamagedSuffix));
    if (!QFile::rename(path, aside)) {
        warn(QStringLiteral("the custom scene library %1 is damaged (%2) and cannot be renamed").arg(path, *why));
        return std::nullopt;
    }
    warn(QStringLiteral("the custom scene library %1 is damaged (%2); kept as %3").arg(path, *why, aside));
    return aside;
}

QByteArray CustomSceneLibrary::toLocalText(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = bom ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    const bool ascii = std::all_of(body.cbegin(), body.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (utf8.hasError() || ascii)
        return body;
    if (bom || holdsJapaneseOrChinese(text))
        return encodeLocalText(text);
    // Short GBK text can be valid UTF-8 too, reading as Greek or Hebrew letters: when the
    // bytes read as Japanese or Chinese in the library's code page, they are taken as they are.
    QStringDecoder local("GB18030");
    const QString asLocal = local.decode(body);
    if (!local.hasError() && holdsJapaneseOrChinese(asLocal))
        return body;
    return encodeLocalText(text);
}

QStringList CustomSceneLibrary::importDialogueFiles(const QString& folder)
{
    const QDir dir(folder);
    const QString suffix = tx(Text::CustomSentenceFileSuffix);
    QStringList titles = m_titles;
    QStringList numbers = m_numbers;
    QList<Write> writes;
    QStringList files;
    QStringList imported;
    for (const QString& name : dir.entryList({tx(Text::CustomImportMask)}, QDir::Files, QDir::Name)) {
        const QString title = name.left(name.indexOf(u'.'));
        QFile file(dir.filePath(name));
        if (file.size() > kMaxTextBytes) {
            warn(QStringLiteral("%1 is not imported: larger than %2 bytes").arg(file.fileName()).arg(kMaxTextBytes));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            warn(QStringLiteral("%1 is not imported: %2").arg(file.fileName(), file.errorString()));
            continue;
        }
        const QByteArray bytes = toLocalText(file.readAll());
        TLxJS text;
        text.loadFromBytes(bytes);
        if (!std::any_of(text.Lines.cbegin(), text.Lines.cend(), [](const QString& l) { return parseSentenceLine(l).has_value(); })) {
            warn(QStringLiteral("%1 is not imported: no line holds a sentence, three spaces and its translation").arg(file.fileName()));
            continue;
        }
        const QString number = freeNumber(QString::number(titles.size()), numbers, false);
        titles.append(title);
        numbers.append(number);
        writes.append({number + suffix, bytes});
        files.append(file.fileName());
        imported.append(title);
    }
    if (imported.isEmpty())
        return {};
    if (!commit(writes + listWrites(titles, numbers))) {
        warn(QStringLiteral("the dialogue files of %1 are not imported: %2").arg(folder, m_error));
        return {};
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString target = freeFileName(dir, imported.at(i), tx(Text::CustomImportedSuffix));
        if (!QFile::rename(files.at(i), target))
            warn(QStringLiteral("%1 is imported but cannot be renamed to %2").arg(files.at(i), target));
        trace::write(QStringLiteral("custom"), QStringLiteral("import"), imported.at(i));
    }
    return imported;
}

QString CustomSceneLibrary::saveCopy(const QString& target) const
{
    QFile source(m_path);
    if (!fileExists())
        return tx(Text::CustomCopyNoLibrary);
    if (!source.open(QIODevice::ReadOnly))
        return tx(Text::CustomCopyFailed).arg(target, source.errorString());
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return tx(Text::CustomCopyFailed).arg(target, copy.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return tx(Text::CustomCopyFailed).arg(target, copy.errorString());
        }
    }
    if (!copy.commit())
        return tx(Text::CustomCopyFailed).arg(target, copy.errorString());
    return {};
}

CustomSceneLibrary::SharedLibrary CustomSceneLibrary::readShared(const QString& path)
{
    SharedLibrary shared;
    const QFileInfo info(path);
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
    for (qsizetype i = 0; i < titleList.size(); ++i) {
        const QString title = cleanSharedTitle(titleList.at(i));
        if (title != titleList.at(i))
            shared.notes.append(tx(Text::CustomSharedTitleCleaned).arg(title));
        const auto lines = untrustedList(vp, numberList.at(i) + tx(Text::CustomSentenceFileSuffix));
        if (!lines)
            shared.notes.append(tx(Text::CustomSharedDamagedDialogue).arg(title));
        else if (!*lines)
            shared.notes.append(tx(Text::CustomSharedMissingDialogue).arg(title));
        else
            shared.dialogues.append({title, **lines});
    }
    return shared;
}

std::optional<QStringList> CustomSceneLibrary::addShared(const QList<SharedDialogue>& dialogues, const QDateTime& now)
{
    QStringList titles = m_titles;
    QStringList numbers = m_numbers;
    QList<Write> writes;
    QStringList added;
    for (const SharedDialogue& d : dialogues) {
        const QString title = freeTitle(d.title, titles);
        const QString number = freeNumber(QString::number(titles.size()) + timeStamp(now), numbers, true);
        titles.append(title);
        numbers.append(number);
        writes.append({number + tx(Text::CustomSentenceFileSuffix), listBytes(d.lines)});
        added.append(title);
    }
    if (added.isEmpty())
        return added;
    if (!commit(writes + listWrites(titles, numbers)))
        return std::nullopt;
    for (const QString& title : std::as_const(added))
        trace::write(QStringLiteral("custom"), QStringLiteral("import"), title);
    return added;
}

} // namespace talvora
