#include "audio/NumberReading.h"

#include "audio/PitchAccent.h"
#include "support/TextTable.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace talvora::audio {

namespace {

constexpr QStringView kKanjiDigits = u"〇一二三四五六七八九";
constexpr QStringView kSmallUnits = u"十百千";
constexpr QStringView kLargeUnits = u"万億兆";
constexpr QChar kWhat = u'何';
// Longer digit strings are no amount: they are spelled out.
constexpr int kMaxAmountDigits = 16;

int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９')
        return c.unicode() - u'０';
    const qsizetype k = kKanjiDigits.indexOf(c);
    return k >= 0 ? static_cast<int>(k) : -1;
}

bool isDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'); }

QStringList list(Text id) { return tx(id).split(u';'); }

// digit=reading pairs of a text entry.
QHash<int, QString> digitMap(Text id)
{
    QHash<int, QString> map;
    for (const QString& pair : list(id))
        map.insert(pair.section(u'=', 0, 0).toInt(), pair.section(u'=', 1));
    return map;
}

// What the counter does after a number.
struct Form {
    enum Kind { Counter, Doubled, Whole } kind = Counter;
    QString kana;
    int accent = 0; // where a whole form marks its nucleus with '
    QChar after;    // for an exact value right after this character
};

struct Counter {
    QString surface;
    QString kana;
    QHash<QString, Form> forms; // by key: "1".."10000", "何", "=N"
    QString rule;               // the accent combination rule, when not the dictionary's
};

// Longest surfaces first, so 時間 wins over 時.
const std::vector<Counter>& counters()
{
    static const std::vector<Counter> table = [] {
        std::vector<Counter> t;
        for (const QString& entry : list(Text::KanaCounters)) {
            const QStringList parts = entry.split(u' ', Qt::SkipEmptyParts);
            if (parts.isEmpty() || !parts[0].contains(u'='))
                continue;
            const QString reading = parts[0].section(u'=', 1);
            Counter c{parts[0].section(u'=', 0, 0), reading.section(u'%', 0, 0), {}, reading.section(u'%', 1)};
            for (const QString& part : parts.mid(1)) {
                Form f;
                QString kana = part.section(u'@', 0, 0);
                if (kana.startsWith(u'ッ'))
                    f.kind = Form::Doubled;
                else if (kana.startsWith(u'*'))
                    f.kind = Form::Whole;
                f.kana = f.kind == Form::Counter ? kana : kana.mid(1);
                if (const qsizetype mark = f.kana.indexOf(u'\''); mark > 0) {
                    f.accent = countMorae(QStringView(f.kana).left(mark));
                    f.kana.remove(mark, 1);
                }
                for (QString key : part.section(u'@', 1).split(u',')) {
                    Form keyed = f;
                    if (key.size() > 1 && key.at(1) == u'=') {
                        keyed.after = key.at(0);
                        key = key.mid(1);
                    }
                    c.forms.insert(key, keyed);
                }
            }
            t.push_back(c);
        }
        std::stable_sort(t.begin(), t.end(),
                         [](const Counter& a, const Counter& b) { return a.surface.size() > b.surface.size(); });
        return t;
    }();
    return table;
}

// A number's reading split before its last part, which the counter may change.
struct Numeral {
    QString head;
    QString last;
    QString key; // the last part's key in the counter forms
    qint64 value = 0;
};

// The reading of 1..9999 (a group of four digits): `last` gets the last non-zero part, `head`
// what comes before it. `beforeUnit`: the group stands before 万, 億 or 兆 (1000万 イッセンマン).
void readGroup(int n, bool beforeUnit, QString& head, QString& last, QString& key)
{
    static const QStringList digits = list(Text::KanaDigits);
    static const QStringList units = list(Text::KanaNumberUnits);
    static const QHash<int, QString> hundreds = digitMap(Text::KanaHundreds);
    static const QHash<int, QString> thousands = digitMap(Text::KanaThousands);
    const int parts[] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    const int places[] = {1000, 100, 10, 1};
    for (int i = 0; i < 4; ++i) {
        const int d = parts[i];
        if (d == 0)
            continue;
        QString word;
        if (i == 3)
            word = digits[d];
        else if (i == 1 && hundreds.contains(d))
            word = hundreds[d];
        else if (i == 0 && thousands.contains(d))
            word = thousands[d];
        else if (i == 0 && d == 1 && beforeUnit)
            word = tx(Text::KanaOneThousandBeforeUnit); // 1000万 イッセンマン
        else
            word = (d == 1 ? QString() : digits[d]) + units[2 - i];
        head += last;
        last = word;
        key = QString::number(i == 3 ? d : places[i]);
    }
}

Numeral readAmount(qint64 value)
{
    static const QStringList digits = list(Text::KanaDigits);
    static const QStringList units = list(Text::KanaNumberUnits);
    Numeral n;
    n.value = value;
    if (value == 0) {
        n.last = digits[0];
        n.key = QStringLiteral("0");
        return n;
    }
    std::vector<int> groups; // lowest first
    for (qint64 v = value; v > 0; v /= 10000)
        groups.push_back(static_cast<int>(v % 10000));
    for (size_t g = groups.size(); g-- > 0;) {
        if (groups[g] == 0)
            continue;
        QString head, last, key;
        readGroup(groups[g], g > 0, head, last, key);
        n.head += n.last;
        if (g == 0) {
            n.head += head;
            n.last = last;
            n.key = key;
        } else {
            n.last = head + last + units[2 + static_cast<int>(g)];
            n.key = QStringLiteral("10000");
        }
    }
    return n;
}

// The amount written from `pos` (kanji numerals, digits, or both: 3万, 二〇二四); its length.
int parseAmount(const QString& text, int pos, qint64& value)
{
    qint64 total = 0, section = 0, current = -1;
    int i = pos;
    int digitCount = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int d = digitValue(c);
        if (d >= 0) {
            if (++digitCount > kMaxAmountDigits)
                return 0;
            current = (current < 0 ? 0 : current) * 10 + d;
        } else if (const qsizetype u = kSmallUnits.indexOf(c); u >= 0) {
            static constexpr qint64 kSmall[] = {10, 100, 1000};
            section += (current < 0 ? 1 : current) * kSmall[u];
            current = -1;
        } else if (const qsizetype u = kLargeUnits.indexOf(c); u >= 0 && i > pos) {
            static constexpr qint64 kLarge[] = {10000, 100000000, 1000000000000};
            section += std::max<qint64>(current, 0);
            total += (section == 0 ? 1 : section) * kLarge[u];
            section = 0;
            current = -1;
        } else if ((c == u',' || c == u'，') && i > pos && i + 3 < text.size() && isDigit(text.at(i - 1))
                   && isDigit(text.at(i + 1)) && isDigit(text.at(i + 2)) && isDigit(text.at(i + 3))) {
            continue; // 1,500
        } else {
            break;
        }
    }
    value = total + section + std::max<qint64>(current, 0);
    return i - pos;
}

QString doubled(const QString& kana)
{
    // イチ → イッ, ジュー → ジュッ, ヒャク → ヒャッ
    return kana.chopped(1) + u'ッ';
}

// A run of digits spelled out one by one, the groups joined by dashes (090-1234-5678).
std::optional<NumberReading> readSpelled(const QString& text, int position)
{
    static const QStringList digits = list(Text::KanaSpelledDigits);
    int i = position;
    QString kana;
    int groups = 0;
    while (i < text.size() && isDigit(text.at(i))) {
        while (i < text.size() && isDigit(text.at(i)))
            kana += digits[digitValue(text.at(i++))];
        ++groups;
        if (i + 1 < text.size() && QStringView(u"-‐－ー").contains(text.at(i)) && isDigit(text.at(i + 1))) {
            kana += tx(Text::KanaDigitGroupSeparator);
            ++i;
        } else {
            break;
        }
    }
    const int length = i - position;
    const bool leadingZero = digitValue(text.at(position)) == 0 && length > 1;
    if (groups < 2 && !leadingZero && length <= kMaxAmountDigits)
        return std::nullopt;
    return NumberReading{length, 0, kana, countMorae(kana)};
}

bool isKanjiDigit(QChar c) { return kKanjiDigits.contains(c); }

// Kanji digits with no 十, 百 or 千 among them are a code rather than an amount when they
// start with 〇, are a group of a number written with の between its groups (〇八〇の四五六七,
// 一六〇の〇〇二二), or name a room (三〇二号室, said サンマルニ): spelled out digit by digit, each group a
// word of its own so that の stays a particle. Years (二〇二四年) are amounts.
std::optional<NumberReading> readKanjiSpelled(const QString& text, int position)
{
    static const QStringList digits = list(Text::KanaSpelledDigits);
    static const QStringList plainDigits = list(Text::KanaDigits);
    int end = position;
    while (end < text.size() && isKanjiDigit(text.at(end)))
        ++end;
    const int length = end - position;
    if (length < 2 || (end < text.size() && isNumeralChar(text.at(end))))
        return std::nullopt;
    const QChar joiner = tx(Text::KanaDigitGroupJoiner).front();
    const bool leadingZero = digitValue(text.at(position)) == 0;
    const bool groupBefore = position >= 2 && text.at(position - 1) == joiner && isKanjiDigit(text.at(position - 2));
    const bool groupAfter = end + 1 < text.size() && text.at(end) == joiner && isKanjiDigit(text.at(end + 1));
    const bool room = QStringView(text).mid(end).startsWith(tx(Text::KanaSpelledBeforeCounter));
    if (!leadingZero && !groupBefore && !groupAfter && !room)
        return std::nullopt;
    QString kana;
    for (int i = position; i < end; ++i) {
        const int d = digitValue(text.at(i));
        kana += !room ? digits[d] : d == 0 ? tx(Text::KanaRoomZero) : plainDigits[d];
    }
    return NumberReading{length, 0, kana, countMorae(kana)};
}

} // namespace

bool isNumeralChar(QChar c)
{
    return digitValue(c) >= 0 || kSmallUnits.contains(c) || kLargeUnits.contains(c);
}

std::optional<NumberReading> readNumber(const QString& text, int position)
{
    if (position >= text.size())
        return std::nullopt;
    if (isDigit(text.at(position)))
        if (auto spelled = readSpelled(text, position))
            return spelled;
    if (auto spelled = readKanjiSpelled(text, position))
        return spelled;

    Numeral numeral;
    int length = 0;
    if (text.at(position) == kWhat) {
        numeral.last = tx(Text::KanaWhat);
        numeral.key = QString(kWhat);
        numeral.value = -1;
        length = 1;
    } else {
        qint64 value = 0;
        length = parseAmount(text, position, value);
        if (length == 0 || kLargeUnits.contains(text.at(position)))
            return std::nullopt;
        numeral = readAmount(value);
        // 3.5: the digits after the point one by one.
        const int end = position + length;
        if (end + 1 < text.size() && (text.at(end) == u'.' || text.at(end) == u'．') && isDigit(text.at(end + 1))
            && isDigit(text.at(end - 1))) {
            static const QStringList digits = list(Text::KanaDigits);
            QString fraction = tx(Text::KanaDecimalPoint);
            int i = end + 1;
            for (; i < text.size() && isDigit(text.at(i)); ++i)
                fraction += digits[digitValue(text.at(i))];
            const QString kana = numeral.head + numeral.last + fraction;
            return NumberReading{i - position, 0, kana, countMorae(kana)};
        }
    }

    const int counterAt = position + length;
    const Counter* counter = nullptr;
    for (const Counter& c : counters())
        if (QStringView(text).mid(counterAt).startsWith(c.surface)) {
            counter = &c;
            break;
        }
    if (!counter) {
        if (numeral.value < 0)
            return std::nullopt;
        const QString kana = numeral.head + numeral.last;
        return NumberReading{length, 0, kana, countMorae(kana)};
    }

    const QChar before = position > 0 ? text.at(position - 1) : QChar();
    const QString exact = u'=' + QString::number(numeral.value);
    const Form* form = nullptr;
    for (const QString& key : {exact, numeral.key}) {
        const auto it = counter->forms.constFind(key);
        if (it != counter->forms.cend() && (it->after.isNull() || it->after == before)) {
            form = &*it;
            break;
        }
    }
    QString numeralKana = numeral.head + numeral.last;
    QString counterKana = counter->kana;
    int accent = -1;
    if (form && form->kind == Form::Whole) {
        numeralKana = numeral.head;
        counterKana = form->kana;
        accent = form->accent > 0 ? countMorae(numeralKana) + form->accent : 0;
    } else if (form && form->kind == Form::Doubled) {
        numeralKana = numeral.head + doubled(numeral.last);
        counterKana = form->kana;
    } else if (form) {
        counterKana = form->kana;
    }
    return NumberReading{length + static_cast<int>(counter->surface.size()), static_cast<int>(counter->surface.size()),
                         numeralKana + counterKana, countMorae(numeralKana), accent, counter->rule};
}

} // namespace talvora::audio
