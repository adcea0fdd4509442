#include "audio/KanaReader.h"

#include "support/TextTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QReadWriteLock>

#include <mecab.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace talvora::audio {

namespace {

constexpr int kPronunciationField = 8;

bool isHiragana(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E; }
bool isKatakana(char32_t c) { return (c >= 0x30A1 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F); }

bool isPunctuationOrSpace(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c) || (c >= 0x3000 && c <= 0x303F)
        || cat == QChar::Other_Format;
}

bool isKanaOrPunctuation(const QString& s)
{
    for (char32_t c : s.toUcs4())
        if (!isHiragana(c) && !isKatakana(c) && !isPunctuationOrSpace(c))
            return false;
    return true;
}

bool isNumeral(QChar c)
{
    return QStringView(u"〇一二三四五六七八九十百千万").contains(c);
}

QString toKatakana(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (isHiragana(c.unicode()))
            c = QChar(c.unicode() + 0x60);
    return out;
}

struct Override {
    QString surface;
    QString kana;
};

// Longest keys first, so 日本人 wins over 日本.
const std::vector<Override>& overrides()
{
    static const std::vector<Override> table = [] {
        std::vector<Override> t;
        for (const QString& pair : tx(Text::KanaOverrides).split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq > 0)
                t.push_back({pair.left(eq), pair.mid(eq + 1)});
        }
        std::stable_sort(t.begin(), t.end(),
                         [](const Override& a, const Override& b) { return a.surface.size() > b.surface.size(); });
        return t;
    }();
    return table;
}

// MeCab's tagger is not reentrant: one instance, one caller at a time.
class Tagger {
public:
    static Tagger& instance()
    {
        static Tagger tagger;
        return tagger;
    }

    // Dictionary words of `text` with their byte ranges and features; empty without MeCab.
    struct Word {
        qsizetype byteBegin;
        qsizetype byteEnd;
        QString pronunciation;
    };
    std::vector<Word> parse(const QByteArray& utf8)
    {
        std::vector<Word> words;
        std::lock_guard lock(m_mutex);
        if (!m_tagger)
            return words;
        for (const MeCab::Node* n = m_tagger->parseToNode(utf8.constData(), static_cast<size_t>(utf8.size())); n;
             n = n->next) {
            if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE || n->length == 0)
                continue;
            const QStringList fields = QString::fromUtf8(n->feature).split(u',');
            QString pron = fields.size() > kPronunciationField ? fields[kPronunciationField] : QString();
            if (pron == u"*")
                pron.clear();
            const qsizetype begin = n->surface - utf8.constData();
            words.push_back({begin, begin + n->length, pron});
        }
        return words;
    }

private:
    Tagger()
    {
        const QString dir = tx(Text::MecabDictionaryDir);
        const QByteArray arg = QDir(dir).exists() ? "-d " + QFile::encodeName(dir) : QByteArray();
        m_tagger.reset(MeCab::createTagger(arg.constData()));
        if (!m_tagger)
            std::fprintf(stderr, "MeCab: %s\n", MeCab::getTaggerError());
    }

    std::mutex m_mutex;
    std::unique_ptr<MeCab::Tagger> m_tagger;
};

// QString index of every UTF-8 byte offset that starts a character (and of the end).
std::vector<int> byteToIndex(const QString& text, qsizetype byteCount)
{
    std::vector<int> map(static_cast<size_t>(byteCount) + 1, 0);
    qsizetype byte = 0;
    for (int i = 0; i < text.size();) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        const int units = c > 0xFFFF ? 2 : 1;
        const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        for (int b = 0; b < bytes && byte + b <= byteCount; ++b)
            map[static_cast<size_t>(byte + b)] = i;
        byte += bytes;
        i += units;
    }
    map[static_cast<size_t>(byteCount)] = static_cast<int>(text.size());
    return map;
}

KanaToken plainToken(const QString& text, int position, int length, const QString& pronunciation)
{
    const QString surface = text.mid(position, length);
    if (!pronunciation.isEmpty())
        return {position, length, pronunciation, true};
    if (isKanaOrPunctuation(surface))
        return {position, length, toKatakana(surface), true};
    return {position, length, surface, false};
}

// Replaces runs of whole tokens that spell an override key by one token with its reading.
QList<KanaToken> applyOverrides(const QString& text, const QList<KanaToken>& tokens)
{
    QList<KanaToken> out;
    for (int i = 0; i < tokens.size();) {
        const int pos = tokens[i].position;
        const bool afterNumeral = pos > 0 && isNumeral(text.at(pos - 1));
        int matchedLast = -1;
        const Override* match = nullptr;
        for (const Override& o : overrides()) {
            if (afterNumeral && isNumeral(o.surface.front()))
                continue;
            if (!QStringView(text).mid(pos).startsWith(o.surface))
                continue;
            const int end = pos + static_cast<int>(o.surface.size());
            for (int j = i; j < tokens.size() && tokens[j].position < end; ++j)
                if (tokens[j].position + tokens[j].length == end)
                    matchedLast = j;
            if (matchedLast >= 0) {
                match = &o;
                break;
            }
        }
        if (match) {
            out.append({pos, static_cast<int>(match->surface.size()), match->kana, true});
            i = matchedLast + 1;
        } else {
            out.append(tokens[i++]);
        }
    }
    return out;
}

} // namespace

namespace {

// A line: the text, then one field per token "position,length,known,kana", tab-separated.
constexpr QChar kFieldSeparator = u'\t';

// The tokens of a stored line's fields; nullopt when they are damaged.
std::optional<QList<KanaToken>> parseTokenFields(const QString& fields)
{
    QList<KanaToken> tokens;
    for (const QString& field : fields.split(kFieldSeparator)) {
        const QStringList parts = field.split(u',');
        bool ok = parts.size() >= 4;
        KanaToken t;
        t.position = ok ? parts[0].toInt(&ok) : 0;
        t.length = ok ? parts[1].toInt(&ok) : 0;
        if (!ok)
            return std::nullopt;
        t.known = parts[2] == u"1";
        t.kana = field.section(u',', 3);
        tokens.append(t);
    }
    return tokens;
}

// Text → its token fields, filled at start and read by the speech thread. A line is split
// only when its text is spoken, so filling it costs the start-up almost nothing.
struct KnownReadings {
    QReadWriteLock lock;
    QHash<QString, QString> fields;

    static KnownReadings& instance()
    {
        static KnownReadings known;
        return known;
    }
    std::optional<QList<KanaToken>> find(const QString& text)
    {
        QReadLocker locker(&lock);
        if (fields.isEmpty())
            return std::nullopt;
        if (const auto it = fields.constFind(text); it != fields.cend())
            return parseTokenFields(*it);
        // Speech tags leave spaces around a sentence: the trimmed text, its tokens moved.
        const QString trimmed = text.trimmed();
        const auto it = fields.constFind(trimmed);
        if (it == fields.cend() || trimmed.isEmpty())
            return std::nullopt;
        const auto tokens = parseTokenFields(*it);
        if (!tokens)
            return std::nullopt;
        const int lead = static_cast<int>(text.indexOf(trimmed));
        QList<KanaToken> moved;
        if (lead > 0)
            moved.append({0, lead, text.left(lead), true});
        for (KanaToken t : *tokens) {
            t.position += lead;
            moved.append(t);
        }
        const int end = lead + static_cast<int>(trimmed.size());
        if (end < text.size())
            moved.append({end, static_cast<int>(text.size()) - end, text.mid(end), true});
        return moved;
    }
};

} // namespace

void KanaReader::addKnownReadings(const QStringList& lines)
{
    KnownReadings& known = KnownReadings::instance();
    QWriteLocker locker(&known.lock);
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(kFieldSeparator);
        if (tab > 0)
            known.fields.insert(line.left(tab), line.mid(tab + 1));
    }
}

QString KanaReader::knownReadingLine(const QString& text)
{
    QString line = text;
    for (const KanaToken& t : tokens(text))
        line += kFieldSeparator + QString::number(t.position) + u',' + QString::number(t.length) + u','
            + (t.known ? u'1' : u'0') + u',' + t.kana;
    return line;
}

QList<KanaToken> KanaReader::tokens(const QString& text)
{
    if (auto known = KnownReadings::instance().find(text))
        return *known;
    const QByteArray utf8 = text.toUtf8();
    const std::vector<int> index = byteToIndex(text, utf8.size());
    QList<KanaToken> tokens;
    int covered = 0;
    auto addGap = [&](int upTo) {
        if (upTo > covered)
            tokens.append(plainToken(text, covered, upTo - covered, {}));
    };
    for (const auto& w : Tagger::instance().parse(utf8)) {
        const int begin = index[static_cast<size_t>(w.byteBegin)];
        const int end = index[static_cast<size_t>(w.byteEnd)];
        addGap(begin);
        tokens.append(plainToken(text, begin, end - begin, w.pronunciation));
        covered = end;
    }
    addGap(static_cast<int>(text.size()));
    return applyOverrides(text, tokens);
}

KanaReading KanaReader::read(const QString& text)
{
    KanaReading reading;
    for (const KanaToken& t : tokens(text)) {
        reading.kana += t.kana;
        if (!t.known)
            reading.unknownTokens.append(text.mid(t.position, t.length));
    }
    return reading;
}

} // namespace talvora::audio
