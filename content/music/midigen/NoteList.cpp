#include "NoteList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace midigen {

namespace {

constexpr int WholeNote = 4 * TicksPerQuarter;
constexpr std::size_t MaxParts = 15; // the MIDI channels left beside the percussion channel

struct Token {
    std::string text;
    int line = 0;
};

const std::map<std::string, int> Dynamics = {
    {"pp", 40}, {"p", 52}, {"mp", 64}, {"mf", 76}, {"f", 88}, {"ff", 100}};

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<int> toInt(std::string_view s)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Splits a line of notes into words; brackets and bar lines are words of their own, and a
// closing bracket keeps what follows it (`]:2`, `}x3`).
std::vector<std::string> lex(const std::string& line)
{
    static const std::string single = "[{|";
    static const std::string breaks = " \t[]{}|";
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (single.find(c) != std::string::npos) {
            words.emplace_back(1, c);
            ++i;
        } else {
            const auto end = line.find_first_of(breaks, i + 1);
            const auto stop = end == std::string::npos ? line.size() : end;
            words.push_back(line.substr(i, stop - i));
            i = stop;
        }
    }
    return words;
}

class Parser {
public:
    explicit Parser(std::string fileName) : file_(std::move(fileName)) {}

    Tune read(std::istream& in)
    {
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            if (const auto comment = raw.find("//"); comment != std::string::npos)
                raw.erase(comment);
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            const std::string line = trim(raw);
            if (!line.empty())
                readLine(line, lineNo);
        }
        finishPart();
        if (tune_.parts.empty())
            fail(lineNo, "no 'part' line: a tune needs at least one part");
        return tune_;
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const
    {
        throw NoteListError(file_, line, message);
    }

    void readLine(const std::string& line, int lineNo)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "title" || keyword == "tempo" || keyword == "time") {
            if (!tune_.parts.empty())
                fail(lineNo, "'" + keyword + "' must come before the first part");
            if (!seenHeaders_.insert(keyword).second)
                fail(lineNo, "'" + keyword + "' given twice");
            std::string rest;
            std::getline(words, rest);
            readHeader(keyword, trim(rest), lineNo);
        } else if (keyword == "part") {
            startPart(words, lineNo);
        } else {
            if (tune_.parts.empty())
                fail(lineNo, "notes before the first 'part' line");
            for (auto& word : lex(line))
                tokens_.push_back({std::move(word), lineNo});
        }
    }

    void readHeader(const std::string& keyword, const std::string& value, int lineNo)
    {
        if (keyword == "title") {
            if (value.empty())
                fail(lineNo, "'title' needs a text");
            tune_.title = value;
        } else if (keyword == "tempo") {
            const auto bpm = toInt(value);
            if (!bpm || *bpm < 20 || *bpm > 300)
                fail(lineNo, "tempo must be 20 to 300 quarter notes a minute");
            tune_.tempo = *bpm;
        } else {
            int beats = 0;
            int unit = 0;
            if (const auto slash = value.find('/'); slash != std::string::npos) {
                beats = toInt(std::string_view(value).substr(0, slash)).value_or(0);
                unit = toInt(std::string_view(value).substr(slash + 1)).value_or(0);
            }
            if (beats < 1 || beats > 16 || (unit != 2 && unit != 4 && unit != 8))
                fail(lineNo, "time must look like 3/4: 1 to 16 beats of 2, 4 or 8");
            tune_.beatsPerBar = beats;
            tune_.beatUnit = unit;
        }
    }

    void startPart(std::istringstream& words, int lineNo)
    {
        if (tune_.tempo == 0)
            fail(lineNo, "'tempo' must come before the first part");
        finishPart();
        if (tune_.parts.size() == MaxParts)
            fail(lineNo, "more than 15 parts");
        Part part;
        if (!(words >> part.name) || part.name.find('=') != std::string::npos)
            fail(lineNo, "'part' needs a name first");
        for (const auto& p : tune_.parts)
            if (p.name == part.name)
                fail(lineNo, "part '" + part.name + "' given twice");
        const std::map<std::string, int*> settings = {{"program", &part.program},
            {"volume", &part.volume}, {"pan", &part.pan}, {"reverb", &part.reverb}};
        std::string setting;
        while (words >> setting) {
            const auto eq = setting.find('=');
            const auto it = settings.find(setting.substr(0, eq));
            if (eq == std::string::npos || it == settings.end())
                fail(lineNo, "unknown part setting '" + setting
                        + "' (program=, volume=, pan=, reverb=)");
            const auto value = toInt(std::string_view(setting).substr(eq + 1));
            if (!value || *value < 0 || *value > 127)
                fail(lineNo, it->first + " must be 0 to 127");
            *it->second = *value;
        }
        tune_.parts.push_back(std::move(part));
        partLine_ = lineNo;
    }

    // Plays the collected words of the current part into its notes.
    void finishPart()
    {
        if (tune_.parts.empty())
            return;
        Voice voice(*this, tune_.parts.back());
        for (const auto& token : expandRepeats(tokens_))
            voice.play(token);
        voice.finish(partLine_);
        tokens_.clear();
    }

    std::vector<Token> expandRepeats(const std::vector<Token>& in) const
    {
        std::vector<Token> out;
        std::vector<std::pair<std::size_t, int>> open; // start in out, line of the '{'
        for (const auto& token : in) {
            if (token.text == "{") {
                open.emplace_back(out.size(), token.line);
            } else if (token.text[0] == '}') {
                if (open.empty())
                    fail(token.line, "'}' without '{'");
                const auto times = token.text.size() > 2 && token.text[1] == 'x'
                    ? toInt(std::string_view(token.text).substr(2))
                    : std::nullopt;
                if (!times || *times < 2 || *times > 99)
                    fail(token.line, "a repeat ends in }x2 to }x99, not '" + token.text + "'");
                const auto start = static_cast<std::ptrdiff_t>(open.back().first);
                open.pop_back();
                const std::vector<Token> body(out.begin() + start, out.end());
                for (int i = 1; i < *times; ++i)
                    out.insert(out.end(), body.begin(), body.end());
            } else {
                out.push_back(token);
            }
        }
        if (!open.empty())
            fail(open.back().second, "'{' is never closed");
        return out;
    }

    // Turns words into timed notes for one part.
    class Voice {
    public:
        Voice(const Parser& parser, Part& part)
            : parser_(parser)
            , part_(part)
            , barTicks_(parser.tune_.beatsPerBar * WholeNote / parser.tune_.beatUnit)
        {
        }

        void play(const Token& token)
        {
            const std::string& w = token.text;
            line_ = token.line;
            if (inChord_) {
                if (w[0] == ']')
                    endChord(w.substr(1));
                else if (w.find_first_of(":~") != std::string::npos)
                    fail("write a chord's length after ']', as in [C4 E4]:2");
                else
                    addChordKey(w);
            } else if (w == "[") {
                inChord_ = true;
                chordLine_ = line_;
                chord_.clear();
            } else if (w[0] == ']') {
                fail("']' without '['");
            } else if (w == "|") {
                checkBar();
            } else if (const auto dyn = Dynamics.find(w); dyn != Dynamics.end()) {
                velocity_ = dyn->second;
            } else if (w == "ped") {
                if (pedalDown_)
                    part_.pedal.push_back({pos_, false});
                part_.pedal.push_back({pos_, true});
                pedalDown_ = true;
            } else if (w == "*") {
                if (!pedalDown_)
                    fail("'*' lifts the pedal, but 'ped' did not press it");
                part_.pedal.push_back({pos_, false});
                pedalDown_ = false;
            } else if (w[0] == 'r' && (w.size() == 1 || w[1] == ':' || w[1] == '~')) {
                rest(w.substr(1));
            } else {
                const auto split = w.find_first_of(":~");
                if (split == 0)
                    fail("unknown word '" + w + "'");
                const int key = pitch(w.substr(0, split));
                sound({key}, split == std::string::npos ? std::string() : w.substr(split));
            }
        }

        void finish(int partLine)
        {
            if (inChord_) {
                line_ = chordLine_;
                fail("'[' is never closed");
            }
            if (!ties_.empty())
                fail("'~' at the end of the part ties to nothing");
            if (part_.notes.empty()) {
                line_ = partLine;
                fail("part '" + part_.name + "' has no notes");
            }
            if (pedalDown_)
                part_.pedal.push_back({pos_, false});
            part_.end = pos_;
        }

    private:
        [[noreturn]] void fail(const std::string& message) const
        {
            parser_.fail(line_, message);
        }

        int pitch(const std::string& name) const
        {
            static const std::string letters = "C D EF G A B";
            const auto letter = name.empty() ? std::string::npos : letters.find(name[0]);
            if (letter == std::string::npos)
                fail("unknown word '" + name + "'");
            std::size_t i = 1;
            int key = static_cast<int>(letter);
            if (i < name.size() && (name[i] == '#' || name[i] == 'b'))
                key += name[i++] == '#' ? 1 : -1;
            const auto octave = toInt(std::string_view(name).substr(i));
            if (!octave || *octave < -1 || *octave > 9)
                fail("'" + name + "' needs an octave from -1 to 9, as in C4 (middle C) or Bb3");
            key += (*octave + 1) * 12;
            if (key < 0 || key > 127)
                fail("'" + name + "' is outside the MIDI range C-1 to G9");
            return key;
        }

        // Reads ":4", ":2.", ":8t", ":1+4", optionally followed by "~"; empty keeps the last length.
        int length(std::string spec, bool& tie)
        {
            tie = !spec.empty() && spec.back() == '~';
            if (tie)
                spec.pop_back();
            if (spec.empty())
                return length_;
            if (spec[0] != ':')
                fail("expected ':' and a length after the note, not '" + spec + "'");
            int total = 0;
            for (std::size_t start = 1;;) {
                const auto plus = spec.find('+', start);
                total += lengthTerm(spec.substr(start, plus - start));
                if (plus == std::string::npos)
                    break;
                start = plus + 1;
            }
            length_ = total;
            return total;
        }

        int lengthTerm(const std::string& term) const
        {
            const auto digits = term.find_first_not_of("0123456789");
            const auto division = toInt(std::string_view(term).substr(0, digits));
            int base = 0;
            if (division && *division > 0 && *division <= 32 && (*division & (*division - 1)) == 0)
                base = WholeNote / *division;
            std::size_t i = digits == std::string::npos ? term.size() : digits;
            if (base > 0 && i < term.size() && term[i] == 't') {
                base = base * 2 / 3;
                ++i;
            }
            int ticks = base;
            for (int add = base / 2, dots = 0; base > 0 && dots < 2 && i < term.size() && term[i] == '.';
                 add /= 2, ++dots, ++i)
                ticks += add;
            if (base == 0 || i != term.size())
                fail("unknown length '" + term + "': use 1 2 4 8 16 32, then t (triplet) "
                        "or dots, joined by +");
            return ticks;
        }

        void rest(const std::string& spec)
        {
            bool tie = false;
            const int ticks = length(spec, tie);
            if (tie)
                fail("a rest cannot be tied");
            if (!ties_.empty())
                fail("'~' ties a note to a rest");
            pos_ += ticks;
        }

        void addChordKey(const std::string& name)
        {
            const int key = pitch(name);
            if (std::find(chord_.begin(), chord_.end(), key) != chord_.end())
                fail("'" + name + "' twice in one chord");
            chord_.push_back(key);
        }

        void endChord(const std::string& spec)
        {
            inChord_ = false;
            if (chord_.empty())
                fail("empty chord");
            sound(chord_, spec);
        }

        void sound(const std::vector<int>& keys, const std::string& spec)
        {
            bool tie = false;
            const int ticks = length(spec, tie);
            std::map<int, std::size_t> nextTies;
            for (const int key : keys) {
                std::size_t index;
                if (const auto held = ties_.find(key); held != ties_.end()) {
                    index = held->second;
                    part_.notes[index].length += ticks;
                    ties_.erase(held);
                } else {
                    index = part_.notes.size();
                    part_.notes.push_back({pos_, ticks, key, velocity_});
                }
                if (tie)
                    nextTies[key] = index;
            }
            if (!ties_.empty())
                fail("'~' ties a note to a different pitch");
            ties_ = std::move(nextTies);
            pos_ += ticks;
        }

        void checkBar() const
        {
            const int into = pos_ % barTicks_;
            if (into != 0) {
                std::ostringstream msg;
                msg << "bar line " << into * parser_.tune_.beatUnit / double(WholeNote)
                    << " beats into a bar of " << parser_.tune_.beatsPerBar
                    << ": a bar before it is too long or too short";
                fail(msg.str());
            }
        }

        const Parser& parser_;
        Part& part_;
        const int barTicks_;
        int line_ = 0;
        int pos_ = 0;
        int length_ = TicksPerQuarter;
        int velocity_ = Dynamics.at("mp");
        bool pedalDown_ = false;
        bool inChord_ = false;
        int chordLine_ = 0;
        std::vector<int> chord_;
        std::map<int, std::size_t> ties_; // key -> tied note still sounding
    };

    std::string file_;
    Tune tune_;
    std::vector<Token> tokens_; // words of the part being read
    int partLine_ = 0;
    std::set<std::string> seenHeaders_;
};

} // namespace

NoteListError::NoteListError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message)
    , line_(line)
    , message_(message)
{
}

int Tune::endTick() const
{
    int end = 0;
    for (const auto& part : parts)
        end = std::max(end, part.end);
    return end;
}

double Tune::seconds() const
{
    return tempo > 0 ? endTick() * 60.0 / (TicksPerQuarter * tempo) : 0.0;
}

Tune parseNoteList(std::istream& in, const std::string& fileName)
{
    return Parser(fileName).read(in);
}

} // namespace midigen
