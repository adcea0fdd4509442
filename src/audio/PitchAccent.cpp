#include "audio/PitchAccent.h"

#include "support/TextTable.h"

#include <QStringList>

#include <algorithm>

namespace talvora::audio {

namespace {

bool isSmallKana(QChar c) { return QStringView(u"ァィゥェォャュョヮ").contains(c); }

bool is(const QString& value, Text id) { return value == tx(id); }

// Whether `w` belongs to the accent phrase of `prev` (both spoken).
bool joins(const AccentWord& prev, const AccentWord& w)
{
    if (is(w.partOfSpeech, Text::PosParticle) || is(w.partOfSpeech, Text::PosAuxiliary) || w.kana.startsWith(u'ー'))
        return true;
    if (is(prev.partOfSpeech, Text::PosPrefix))
        return true;
    if (is(w.subclass, Text::PosNumeral))
        return false;
    const bool dependent = is(w.subclass, Text::PosDependent) || is(w.subclass, Text::PosSuffix);
    if (is(w.partOfSpeech, Text::PosNoun))
        return is(w.subclass, Text::PosSuffix) || (is(prev.partOfSpeech, Text::PosNoun) && !dependent);
    if (is(w.partOfSpeech, Text::PosVerb))
        return dependent || is(prev.subclass, Text::PosSuruNoun);
    if (is(w.partOfSpeech, Text::PosAdjective))
        return dependent;
    return false;
}

// The rule that applies after a word of `prevPos` in a phrase that starts with a word of
// `headPos`: the word before decides, else the phrase's first word, else the rule without a
// part of speech. An auxiliary that always moves the nucleus onto itself (F4: ます, ござい)
// does so after any word (おはようございま'す, 申し訳ございませ'ん).
QString pickRule(const QString& rules, const QString& prevPos, const QString& headPos)
{
    QString fallback;
    QString byHead;
    QString first;
    for (const QString& r : rules.split(u'/')) {
        const qsizetype pct = r.indexOf(u'%');
        if (first.isEmpty() && r.mid(pct + 1).startsWith(u"F4"))
            first = r.mid(pct + 1);
        if (pct < 0)
            fallback = r;
        else if (r.left(pct) == prevPos)
            return r.mid(pct + 1);
        else if (r.left(pct) == headPos && byHead.isEmpty())
            byHead = r.mid(pct + 1);
    }
    return !byHead.isEmpty() ? byHead : !fallback.isEmpty() ? fallback : first;
}

// The phrase's nucleus after `w` joins it; `before` is the phrase's morae before `w`.
int combine(int nucleus, int before, const AccentWord& w, const QString& rule, const AccentWord& prev)
{
    if (is(prev.partOfSpeech, Text::PosPrefix))
        return w.accent == 0 ? 0 : before + w.accent;
    if (rule.size() < 2 || w.kana.startsWith(u'ー'))
        return nucleus;
    const int add = rule.contains(u'@') ? rule.section(u'@', 1).toInt() : 0;
    const char16_t kind = rule.at(0).unicode();
    const char16_t n = rule.at(1).unicode();
    if (kind == u'C') {
        switch (n) {
        case u'1': return before + w.accent;
        case u'2': return before + 1;
        case u'3': return before;
        case u'4': return 0;
        default: return nucleus;
        }
    }
    if (kind == u'F') {
        switch (n) {
        case u'2': return nucleus == 0 ? before + add : nucleus;
        case u'3': return nucleus != 0 ? before + add : nucleus;
        case u'4': return before + add;
        case u'5': return 0;
        default: return nucleus;
        }
    }
    return nucleus;
}

// Whether mora `n` (from 1) of `kana` is ン, ッ or ー.
bool isSpecialMora(const QString& kana, int n)
{
    int morae = 0;
    for (QChar c : kana)
        if (!isSmallKana(c) && ++morae == n)
            return QStringView(u"ンッー").contains(c);
    return false;
}

} // namespace

int countMorae(QStringView kana)
{
    int n = 0;
    for (QChar c : kana)
        if (!isSmallKana(c))
            ++n;
    return n;
}

QStringList splitMorae(const QString& kana)
{
    QStringList morae;
    for (QChar c : kana) {
        if (isSmallKana(c) && !morae.isEmpty())
            morae.back() += c;
        else
            morae.append(QString(c));
    }
    return morae;
}

QString markNucleus(const QString& kana, int nucleus)
{
    if (nucleus <= 0)
        return kana;
    int morae = 0;
    for (qsizetype i = 0; i < kana.size(); ++i) {
        if (!isSmallKana(kana.at(i)))
            ++morae;
        const bool next = i + 1 < kana.size() && isSmallKana(kana.at(i + 1));
        if (morae == nucleus && !next)
            return kana.left(i + 1) + u'\'' + kana.mid(i + 1);
    }
    return kana + u'\'';
}

void placeAccents(std::vector<AccentWord>& words)
{
    size_t start = 0;
    while (start < words.size()) {
        if (!words[start].spoken) {
            ++start;
            continue;
        }
        size_t end = start + 1;
        while (end < words.size() && words[end].spoken && joins(words[end - 1], words[end]))
            ++end;
        // The phrase is [start, end).
        int nucleus = words[start].accent;
        int morae = countMorae(words[start].kana);
        for (size_t i = start + 1; i < end; ++i) {
            const QString rule = pickRule(words[i].rule, words[i - 1].partOfSpeech, words[start].partOfSpeech);
            nucleus = combine(nucleus, morae, words[i], rule, words[i - 1]);
            morae += countMorae(words[i].kana);
        }
        nucleus = std::clamp(nucleus, 0, morae);
        // The pitch cannot fall after ン, ッ or ー: it falls a mora earlier (サ'ンジ, イ'ッポン).
        QString phraseKana;
        for (size_t i = start; i < end; ++i)
            phraseKana += words[i].kana;
        while (nucleus > 1 && isSpecialMora(phraseKana, nucleus))
            --nucleus;
        words[start].phraseStart = true;
        int before = 0;
        for (size_t i = start; i < end; ++i) {
            const int m = countMorae(words[i].kana);
            words[i].nucleus = nucleus > before && nucleus <= before + m ? nucleus - before : 0;
            before += m;
        }
        start = end;
    }
}

} // namespace talvora::audio
