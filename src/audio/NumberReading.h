#pragma once
// Numbers as Japanese speaks them: numerals in kanji or digits with the counter after them,
// read with the sound changes the counter brings (一本 イッポン, 三本 サンボン, 四時 ヨジ, 二日
// フツカ), and digit strings such as telephone numbers read digit by digit.
#include <QString>

#include <optional>
#include <vector>

namespace talvora::audio {

// A part of a long number said as an accent phrase of its own (一万/二千/三百, the groups of
// a telephone number).
struct NumberPart {
    int length = 0; // QString units of the text
    QString kana;
    int accent = 0;
};

// A number found in a text, with the counter that follows it (if any): its leading parts, then
// the rest, which the fields describe.
struct NumberReading {
    int length = 0;        // QString units of the text, numeral and counter
    int counterLength = 0; // the counter's share of `length` (0 without a counter)
    QString kana;          // the spoken form, katakana
    int numeralMorae = 0;  // the morae of `kana` before the counter's own morae
    int accent = -1;       // the nucleus of a counter's own word (ヒト'リ), else -1: by the rules
    QString counterRule;   // how the counter joins the numeral's accent when not as in the dictionary
    int numeralAccent = -1; // the numeral's own nucleus where the rules know it (サ'ンビャク), else -1
    std::vector<NumberPart> leading; // parts said before the rest as phrases of their own
};

// The number that starts at `position` of `text`, or nullopt when none starts there. 何 counts
// as a number only before a counter (何本 ナンボン). A numeral right after another numeral is not
// the start of a number: callers pass the start of the run.
std::optional<NumberReading> readNumber(const QString& text, int position);

// Whether `c` can be part of a numeral: kanji numerals, ASCII and full-width digits.
bool isNumeralChar(QChar c);

} // namespace talvora::audio
