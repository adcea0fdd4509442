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
    QString rule;   // how the counter joins the numeral's accent in this form, when not as the counter does
};

struct Counter {
    QString surface;
    QString kana;
    QMultiHash<QString, Form> forms; // by key: "1".."10000", "何", "=N"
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
                QString kana = part.section(u'@', 0, 0).section(u'%', 0, 0);
                f.rule = part.section(u'@', 0, 0).section(u'%', 1);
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

// A part of a number said as a phrase of its own: its place (10000 for 一万, 1000 for 二千), its
// reading and its nucleus.
struct NumeralPart {
    qint64 place = 1;
    QString kana;
    int accent = -1;
};

// A number's reading: the parts said as phrases of their own (ten thousands and up, thousands,
// hundreds: イチマ'ン/ニセ'ン/サ'ンビャク), then the last part split before its last word, which
// the counter may change.
struct Numeral {
    std::vector<NumeralPart> leading;
    QString head;
    QString last;
    QString key; // the last word's key in the counter forms
    qint64 value = 0;
    int lastAccent = -1; // the last part's nucleus when the numeral table knows it, else -1
};

// A word of a number's reading and the place it stands for (3 in 300 is ... サンビャク, 100).
struct PlaceWord {
    QString kana;
    QString key;
    qint64 place = 1;
};

// The words of 1..9999 (a group of four digits), the non-zero places from the highest.
// `beforeUnit`: the group stands before 万, 億 or 兆 (1000万 イッセンマン).
std::vector<PlaceWord> groupWords(int n, bool beforeUnit)
{
    static const QStringList digits = list(Text::KanaDigits);
    static const QStringList units = list(Text::KanaNumberUnits);
    static const QHash<int, QString> hundreds = digitMap(Text::KanaHundreds);
    static const QHash<int, QString> thousands = digitMap(Text::KanaThousands);
    const int parts[] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    const int places[] = {1000, 100, 10, 1};
    std::vector<PlaceWord> words;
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
        words.push_back({word, QString::number(i == 3 ? d : places[i]), places[i]});
    }
    return words;
}

QString joined(const std::vector<PlaceWord>& words)
{
    QString kana;
    for (const PlaceWord& w : words)
        kana += w.kana;
    return kana;
}

// The nucleus of a number of a single unit said alone: 万, 億, 兆 fall on their first mora
// (イチマ'ン, ジューオ'ク), the rest as the numeral table marks them (サ'ンビャク, ニセ'ン).
int unitAccent(const QString& kana, qint64 place)
{
    static const QHash<QString, int> marked = [] {
        QHash<QString, int> table;
        for (QString word : list(Text::KanaNumeralAccents)) {
            const qsizetype mark = word.indexOf(u'\'');
            table.insert(word.remove(mark, 1), countMorae(QStringView(word).left(mark)));
        }
        return table;
    }();
    if (place >= 10000)
        return countMorae(kana) - 1;
    return marked.value(kana, -1);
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
    // A part is one word, except tens and ones together (ニジューゴ, its head ニジュー).
    struct Part {
        PlaceWord word;
        int accent = -1;
        QString head;
    };
    std::vector<Part> parts;
    qint64 unit = 1;
    for (size_t g = 1; g < groups.size(); ++g)
        unit *= 10000;
    for (size_t g = groups.size(); g-- > 0; unit /= 10000) {
        if (groups[g] == 0)
            continue;
        const std::vector<PlaceWord> words = groupWords(groups[g], g > 0);
        if (g > 0) {
            const QString kana = joined(words) + units[2 + static_cast<int>(g)];
            parts.push_back({{kana, QStringLiteral("10000"), unit}, unitAccent(kana, unit), {}});
            continue;
        }
        for (const PlaceWord& w : words) {
            if (w.place == 1 && !parts.empty() && parts.back().word.place == 10)
                parts.back() = {{parts.back().word.kana + w.kana, w.key, 1}, -1, parts.back().word.kana};
            else
                parts.push_back({w, w.place > 1 ? unitAccent(w.kana, w.place) : -1, {}});
        }
    }
    // A bare 千 or 百 is said with the part after it (センヒャク'エン, ヒャクヨンジュ'ーエン).
    for (size_t i = parts.size() - 1; i-- > 0;) {
        const Part bare = parts[i];
        if (bare.word.kana != units[1] && bare.word.kana != units[2])
            continue;
        Part& next = parts[i + 1];
        next.word.kana.prepend(bare.word.kana);
        next.head.prepend(bare.word.kana);
        if (next.accent >= 0)
            next.accent += countMorae(bare.word.kana);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        n.leading.push_back({parts[i].word.place, parts[i].word.kana, parts[i].accent});
    n.head = parts.back().head;
    n.last = parts.back().word.kana.mid(n.head.size());
    n.key = parts.back().word.key;
    n.lastAccent = parts.back().accent;
    return n;
}

// The amount written from `pos` (kanji numerals, digits, or both: 3万, 二〇二四); its length.
// `partEnds` gets where the text of each place that is said as a part of its own ends.
int parseAmount(const QString& text, int pos, qint64& value, QHash<qint64, int>& partEnds)
{
    qint64 total = 0, section = 0, current = -1;
    QHash<qint64, int> sectionEnds; // thousands and hundreds of the section being read
    std::vector<int> run;           // where the digits of the run being read stand
    auto closeRun = [&](bool beforeUnit) {
        qint64 place = 1;
        for (size_t k = run.size(); k-- > 0; place *= 10) {
            const int end = run[k] + 1;
            if (place == 100 || place == 1000)
                sectionEnds.insert(place, end);
            else if (!beforeUnit && place >= 10000 && (place == 10000 || place == 100000000 || place == 1000000000000))
                partEnds.insert(place, end);
        }
        run.clear();
    };
    int i = pos;
    int digitCount = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int d = digitValue(c);
        if (d >= 0) {
            if (++digitCount > kMaxAmountDigits)
                return 0;
            current = (current < 0 ? 0 : current) * 10 + d;
            run.push_back(i);
        } else if (const qsizetype u = kSmallUnits.indexOf(c); u >= 0) {
            static constexpr qint64 kSmall[] = {10, 100, 1000};
            closeRun(true);
            section += (current < 0 ? 1 : current) * kSmall[u];
            if (u > 0)
                sectionEnds.insert(kSmall[u], i + 1);
            current = -1;
        } else if (const qsizetype u = kLargeUnits.indexOf(c); u >= 0 && i > pos) {
            static constexpr qint64 kLarge[] = {10000, 100000000, 1000000000000};
            closeRun(true);
            sectionEnds.clear();
            section += std::max<qint64>(current, 0);
            total += (section == 0 ? 1 : section) * kLarge[u];
            partEnds.insert(kLarge[u], i + 1);
            section = 0;
            current = -1;
        } else if ((c == u',' || c == u'，') && i > pos && i + 3 < text.size() && isDigit(text.at(i - 1))
                   && isDigit(text.at(i + 1)) && isDigit(text.at(i + 2)) && isDigit(text.at(i + 3))) {
            continue; // 1,500
        } else {
            break;
        }
    }
    closeRun(false);
    partEnds.insert(sectionEnds);
    value = total + section + std::max<qint64>(current, 0);
    return i - pos;
}

QString doubled(const QString& kana)
{
    // イチ → イッ, ジュー → ジュッ, ヒャク → ヒャッ
    return kana.chopped(1) + u'ッ';
}

// A run of digits spelled out one by one, the groups joined by dashes (090-1234-5678), each
// group with the dash after it a flat phrase of its own.
std::optional<NumberReading> readSpelled(const QString& text, int position)
{
    static const QStringList digits = list(Text::KanaSpelledDigits);
    int i = position;
    std::vector<NumberPart> groups;
    while (i < text.size() && isDigit(text.at(i))) {
        NumberPart group;
        const int start = i;
        while (i < text.size() && isDigit(text.at(i)))
            group.kana += digits[digitValue(text.at(i++))];
        const bool more = i + 1 < text.size() && QStringView(u"-‐－ー").contains(text.at(i)) && isDigit(text.at(i + 1));
        if (more) {
            group.kana += tx(Text::KanaDigitGroupSeparator);
            ++i;
        }
        group.length = i - start;
        groups.push_back(group);
        if (!more)
            break;
    }
    const int length = i - position;
    const bool leadingZero = digitValue(text.at(position)) == 0 && length > 1;
    if (groups.size() < 2 && !leadingZero && length <= kMaxAmountDigits)
        return std::nullopt;
    NumberReading reading{groups.back().length, 0, groups.back().kana, countMorae(groups.back().kana), 0};
    reading.leading.assign(groups.begin(), groups.end() - 1);
    return reading;
}

bool isKanjiDigit(QChar c) { return kKanjiDigits.contains(c); }

// Kanji digits with no 十, 百 or 千 among them are a code rather than an amount when they
// are three or more, start with 〇, are a group of a number written with の between its groups
// (〇八〇の四五六七, 一六〇の〇〇二二), or name a room (三〇二号室, said サンマルニ): spelled out digit by
// digit, each group a word of its own so that の stays a particle. Years (二〇二四年) are amounts.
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
    // Three digits or more with no unit are said digit by digit (一一九 イチイチキュー, 七一一九),
    // except a year (一九九九年).
    const bool code = length >= 3 && !QStringView(text).mid(end).startsWith(u'年');
    if (!leadingZero && !groupBefore && !groupAfter && !room && !code)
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
    QHash<qint64, int> partEnds;
    if (text.at(position) == kWhat) {
        numeral.last = tx(Text::KanaWhat);
        numeral.key = QString(kWhat);
        numeral.value = -1;
        length = 1;
    } else {
        qint64 value = 0;
        length = parseAmount(text, position, value, partEnds);
        if (length == 0 || kLargeUnits.contains(text.at(position)))
            return std::nullopt;
        numeral = readAmount(value);
        // 3.5, 三・五: the digits after the point one by one, the fall before the point (サ'ンテンゴ).
        const int end = position + length;
        if (end + 1 < text.size() && QStringView(u".．・").contains(text.at(end)) && digitValue(text.at(end + 1)) >= 0
            && digitValue(text.at(end - 1)) >= 0 && (text.at(end) == u'・') == isKanjiDigit(text.at(end - 1))) {
            static const QStringList digits = list(Text::KanaDigits);
            QString whole;
            for (const NumeralPart& part : numeral.leading)
                whole += part.kana;
            whole += numeral.head + numeral.last;
            QString fraction = tx(Text::KanaDecimalPoint);
            int i = end + 1;
            for (; i < text.size() && digitValue(text.at(i)) >= 0; ++i)
                fraction += digits[digitValue(text.at(i))];
            const QString kana = whole + fraction;
            return NumberReading{i - position, 0, kana, countMorae(kana), countMorae(whole)};
        }
    }

    const int counterAt = position + length;
    const Counter* counter = nullptr;
    for (const Counter& c : counters())
        if (QStringView(text).mid(counterAt).startsWith(c.surface)) {
            counter = &c;
            break;
        }
    // The parts said alone, where the text shows where each ends; else, and when the number
    // names something (a room, a year), the number is one part.
    static const QStringList naming = list(Text::KanaNamingCounters);
    const bool names = counter && naming.contains(counter->surface);
    std::vector<NumberPart> leading;
    int leadingLength = 0;
    for (const NumeralPart& part : names ? std::vector<NumeralPart>() : numeral.leading) {
        const auto end = partEnds.constFind(part.place);
        if (end == partEnds.cend() || *end - position <= leadingLength) {
            leading.clear();
            leadingLength = 0;
            break;
        }
        leading.push_back({*end - position - leadingLength, part.kana, part.accent});
        leadingLength = *end - position;
    }
    if (leading.empty() && !numeral.leading.empty()) {
        QString head;
        for (const NumeralPart& part : numeral.leading)
            head += part.kana;
        numeral.head.prepend(head);
        numeral.lastAccent = -1;
    }
    const int ownAccent = numeral.lastAccent;
    const auto finish = [&](int counterLength, const QString& numeralKana, const QString& counterKana, int accent, const QString& rule) {
        NumberReading r{length - leadingLength + counterLength, counterLength, numeralKana + counterKana,
                        countMorae(numeralKana), accent, rule, ownAccent};
        r.leading = leading;
        return r;
    };

    if (!counter) {
        if (numeral.value < 0)
            return std::nullopt;
        return finish(0, numeral.head + numeral.last, {}, -1, {});
    }

    // A fraction: 三分の一 サンブンノイチ.
    static const QString fraction = tx(Text::KanaFractionCounter);
    const QChar joiner = tx(Text::KanaDigitGroupJoiner).front();
    const int counterEnd = counterAt + static_cast<int>(counter->surface.size());
    if (counter->surface == fraction.section(u'=', 0, 0) && counterEnd + 1 < text.size() && text.at(counterEnd) == joiner
        && isNumeralChar(text.at(counterEnd + 1)))
        return finish(static_cast<int>(counter->surface.size()), numeral.head + numeral.last, fraction.section(u'=', 1), -1, {});

    // The form for exactly this value after this character (or after it and の: 来月の一日
    // ツイタチ), else for exactly this value, else for the number's last word.
    const QChar before = position > 0 ? text.at(position - 1) : QChar();
    const QChar beforeJoiner = before == joiner && position > 1 ? text.at(position - 2) : QChar();
    const Form* form = nullptr;
    for (const QString& key : {QString(u'=' + QString::number(numeral.value)), numeral.key}) {
        for (auto it = counter->forms.constFind(key); it != counter->forms.cend() && it.key() == key; ++it)
            if (it->after == before || (!it->after.isNull() && it->after == beforeJoiner) || (it->after.isNull() && !form))
                form = &*it;
        if (form)
            break;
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
    return finish(static_cast<int>(counter->surface.size()), numeralKana, counterKana, accent,
                  form && !form->rule.isEmpty() ? form->rule : counter->rule);
}

} // namespace talvora::audio
