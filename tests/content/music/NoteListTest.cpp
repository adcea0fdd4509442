// The note-list reader: what each word means in ticks and keys, and every mistake it must
// name with its line.
#include "NoteList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace midigen;

namespace {

// Wraps the text in a stream and reads it under the file name "t.notes", which is the name error
// texts carry (see ErrorTextNamesFileAndLine).
Tune parse(const std::string& text)
{
    std::istringstream in(text);
    return parseNoteList(in, "t.notes");
}

// One part of quarter notes at 60 a minute, holding the given words.
Tune parseNotes(const std::string& words)
{
    return parse("tempo 60\npart p\n" + words + "\n");
}

// Lists the keys in the order the part stores its notes, so tests can compare whole sequences at
// once.
std::vector<int> keys(const Part& part)
{
    std::vector<int> out;
    for (const auto& n : part.notes)
        out.push_back(n.key);
    return out;
}

TEST(NoteListTest, PitchNamesGiveMidiKeys)
{
    // Keys count twelve per octave from C-1 = 0: F#5 is 12 × 6 + 6 = 78. Cb4 steps down into
    // octave 3 (59), B#3 steps up to C4 (60), and C-1 and G9 are the ends of the 0 to 127 range.
    const std::vector<std::pair<std::string, int>> cases = {{"C4", 60}, {"A4", 69},
        {"Bb3", 58}, {"F#5", 78}, {"Cb4", 59}, {"B#3", 60}, {"C-1", 0}, {"G9", 127}};
    for (const auto& [name, key] : cases)
        EXPECT_EQ(parseNotes(name).parts[0].notes[0].key, key) << name;
}

TEST(NoteListTest, LengthsInTicks)
{
    // A whole note is 1920 ticks, so a quarter is 480. A dot adds half of the value before it (2..
    // is 960 + 480 + 240 = 1680), t takes two thirds (8t is 240 × 2 / 3 = 160), and + adds lengths
    // (2.+8t is 1440 + 160 = 1600).
    const std::vector<std::pair<std::string, int>> cases = {{":1", 1920}, {":2", 960},
        {":4", 480}, {":8", 240}, {":16", 120}, {":32", 60}, {":4.", 720}, {":2..", 1680},
        {":8t", 160}, {":32t", 40}, {":1+4", 2400}, {":2.+8t", 1600}};
    for (const auto& [spec, ticks] : cases)
        EXPECT_EQ(parseNotes("C4" + spec).parts[0].notes[0].length, ticks) << spec;
}

TEST(NoteListTest, NotesRestsAndChordsFollowEachOther)
{
    // A part starts with quarters; a word without a length keeps the last one.
    const Part part = parseNotes("C4 D4:8 E4 r [F4 A4]:2 r:4 G4").parts[0];
    // Fields are start, length, key, velocity. Traced: E4 keeps D4's eighth and ends at 960. r
    // rests an eighth to 1200 and adds no note. The chord's two notes share start 1200 and move
    // time on once, by 960. r:4 then runs to 2640, where G4 is a quarter again.
    const std::vector<Note> expected = {{0, 480, 60, 64}, {480, 240, 62, 64},
        {720, 240, 64, 64}, {1200, 960, 65, 64}, {1200, 960, 69, 64}, {2640, 480, 67, 64}};
    ASSERT_EQ(part.notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(part.notes[i].start, expected[i].start) << i;
        EXPECT_EQ(part.notes[i].length, expected[i].length) << i;
        EXPECT_EQ(part.notes[i].key, expected[i].key) << i;
    }
    // End is G4's start plus its quarter: 2640 + 480 = 3120.
    EXPECT_EQ(part.end, 3120);
}

TEST(NoteListTest, TiesHoldTheSamePitchesAcrossBars)
{
    // A tie lengthens the earlier note instead of adding one, so only four notes remain. C4 and E4
    // run 960 + 960 + 1920. G4 first sounds in the second chord at 960. Each bar line falls on a
    // 1920-tick boundary, and the last C4 starts at 3840.
    const Part part = parseNotes("[C4 E4]:2~ [C4 E4 G4]:2~ | [C4 E4 G4]:1 | C4:4").parts[0];
    ASSERT_EQ(keys(part), (std::vector<int>{60, 64, 67, 60}));
    EXPECT_EQ(part.notes[0].length, 960 + 960 + 1920);
    EXPECT_EQ(part.notes[1].length, 960 + 960 + 1920);
    EXPECT_EQ(part.notes[2].start, 960);
    EXPECT_EQ(part.notes[2].length, 960 + 1920);
    EXPECT_EQ(part.notes[3].start, 3840);
}

TEST(NoteListTest, RepeatsNestAndSpanLines)
{
    // The inner repeat inherits the eighth set by C4:8, and its braces span a line break. Each
    // outer pass gives 1 + 2 × 2 = 5 notes, so 3 × 5 + F4 = 16 eighths ending at 16 × 240 = 3840.
    const Part part = parseNotes("{ C4:8 { D4\nE4 }x2 }x3 F4").parts[0];
    EXPECT_EQ(keys(part), (std::vector<int>{60, 62, 64, 62, 64, 60, 62, 64, 62, 64, 60, 62,
                              64, 62, 64, 65}));
    EXPECT_EQ(part.end, 16 * 240);
}

TEST(NoteListTest, DynamicsSetTheVelocityOfLaterNotes)
{
    // Velocity starts at 64, then pp = 40, ff = 100 and mp = 64. A dynamic applies to every note
    // of a later chord.
    const Part part = parseNotes("C4 pp C4 [E4 G4] ff C4 mp C4").parts[0];
    std::vector<int> velocities;
    for (const auto& n : part.notes)
        velocities.push_back(n.velocity);
    EXPECT_EQ(velocities, (std::vector<int>{64, 40, 40, 40, 100, 64}));
}

TEST(NoteListTest, PedalPressChangeAndLift)
{
    // A second 'ped' is a pedal change; the end of the part lifts a pressed pedal.
    const Part part = parseNotes("ped C4 ped D4 * E4 ped F4").parts[0];
    // A second ped while the pedal is down lifts and presses at the same tick (480). The final
    // pedal event at 1920 is the end of F4, the part's last note.
    const std::vector<std::pair<int, bool>> expected = {
        {0, true}, {480, false}, {480, true}, {960, false}, {1440, true}, {1920, false}};
    ASSERT_EQ(part.pedal.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(part.pedal[i].tick, expected[i].first) << i;
        EXPECT_EQ(part.pedal[i].down, expected[i].second) << i;
    }
}

TEST(NoteListTest, HeaderAndPartSettings)
{
    // Text after // is dropped, the title loses its surrounding spaces, and blank lines are
    // skipped. Part settings are name=value words after the part name.
    const Tune tune = parse("// a comment\ntitle  Slow Tune  // and another\ntempo 90\n"
                            "time 3/4\n\npart lead program=73 volume=90 pan=20 reverb=0\n"
                            "C4:2. | C4 |\npart bass\nC2:2.\n");
    EXPECT_EQ(tune.title, "Slow Tune");
    EXPECT_EQ(tune.tempo, 90);
    EXPECT_EQ(tune.beatsPerBar, 3);
    EXPECT_EQ(tune.beatUnit, 4);
    ASSERT_EQ(tune.parts.size(), 2u);
    const Part& lead = tune.parts[0];
    EXPECT_EQ(lead.name, "lead");
    EXPECT_EQ(lead.program, 73);
    EXPECT_EQ(lead.volume, 90);
    EXPECT_EQ(lead.pan, 20);
    EXPECT_EQ(lead.reverb, 0);
    const Part& bass = tune.parts[1];
    // A part with no settings gets program 0, volume 100, pan 64 and reverb 40.
    EXPECT_EQ(bass.program, 0);
    EXPECT_EQ(bass.volume, 100);
    EXPECT_EQ(bass.pan, 64);
    EXPECT_EQ(bass.reverb, 40);
    // The tune lasts as long as its longest part: six quarters at 90 a minute.
    EXPECT_EQ(tune.endTick(), 2880);
    // 2880 ticks are six quarters, and at 90 a minute a quarter lasts 60 / 90 s: 6 × 2/3 = 4.0 s.
    EXPECT_DOUBLE_EQ(tune.seconds(), 4.0);
}

TEST(NoteListTest, MistakesNameTheirLine)
{
    const std::string head = "tempo 60\npart p\n"; // notes begin on line 3
    struct Case {
        std::string text;
        int line;
        std::string message; // a part of the message
    };
    // Each message is matched as a substring of message(), and the line is where the fault is
    // found or begins. An unclosed [ or { reports its opening line, an empty part reports its part
    // line, and a bad tie reports the line of the following word. In 6/8 the beat is the eighth,
    // so a quarter plus an eighth is 3 beats.
    const std::vector<Case> cases = {
        // header and parts
        {"part p\nC4", 1, "'tempo' must come before the first part"},
        {head + "C4\ntempo 70", 4, "'tempo' must come before the first part"},
        {"tempo 60\ntempo 70", 2, "'tempo' given twice"},
        {"tempo 10", 1, "tempo must be 20 to 300"},
        {"tempo slow", 1, "tempo must be 20 to 300"},
        {"tempo 60\ntime 3/5", 2, "time must look like 3/4"},
        {"tempo 60\ntime 3", 2, "time must look like 3/4"},
        {"title", 1, "'title' needs a text"},
        {"tempo 60\nC4", 2, "notes before the first 'part' line"},
        {"tempo 60\n// no parts\n", 2, "no 'part' line"},
        {"tempo 60\npart program=3", 2, "'part' needs a name"},
        {"tempo 60\npart p colour=3", 2, "unknown part setting 'colour=3'"},
        {"tempo 60\npart p program", 2, "unknown part setting 'program'"},
        {"tempo 60\npart p program=128", 2, "program must be 0 to 127"},
        {"tempo 60\npart p volume=-1", 2, "volume must be 0 to 127"},
        {"tempo 60\npart p\nC4\npart p", 4, "part 'p' given twice"},
        {"tempo 60\npart a\n\npart b\nC4", 2, "part 'a' has no notes"},
        // pitches and lengths
        {head + "C4 H4", 3, "unknown word 'H4'"},
        {head + "c4", 3, "unknown word 'c4'"},
        {head + ":4", 3, "unknown word ':4'"},
        {head + "C", 3, "'C' needs an octave"},
        {head + "C10", 3, "'C10' needs an octave"},
        {head + "G#9", 3, "'G#9' is outside the MIDI range"},
        {head + "Cb-1", 3, "'Cb-1' is outside the MIDI range"},
        {head + "C4:3", 3, "unknown length '3'"},
        {head + "C4:64", 3, "unknown length '64'"},
        {head + "C4:", 3, "unknown length ''"},
        {head + "C4:4+", 3, "unknown length ''"},
        {head + "C4:4...", 3, "unknown length '4...'"},
        {head + "C4:t", 3, "unknown length 't'"},
        {head + "r4", 3, "unknown word 'r4'"},
        // bars
        {head + "C4:2 |", 3, "bar line 2 beats into a bar of 4"},
        {"tempo 60\ntime 6/8\npart p\nC4:4 D4:8 |", 4, "bar line 3 beats into a bar of 6"},
        {head + "C4:1 |\nC4:8 |", 4, "bar line 0.5 beats into a bar of 4"},
        // chords
        {head + "[C4 E4:2]", 3, "write a chord's length after ']'"},
        {head + "[C4 C4]", 3, "'C4' twice in one chord"},
        {head + "[]", 3, "empty chord"},
        {head + "C4 ]:2", 3, "']' without '['"},
        {head + "[C4 E4\nG4", 3, "'[' is never closed"},
        {head + "[C4 [E4]]", 3, "unknown word '['"},
        // ties
        {head + "C4~\nD4", 4, "'~' ties a note to a different pitch"},
        {head + "[C4 E4]~ C4", 3, "'~' ties a note to a different pitch"},
        {head + "C4~ r", 3, "'~' ties a note to a rest"},
        {head + "C4 r~", 3, "a rest cannot be tied"},
        {head + "C4\nC4~", 4, "'~' at the end of the part ties to nothing"},
        // repeats
        {head + "C4 }x2", 3, "'}' without '{'"},
        {head + "{ C4 }", 3, "a repeat ends in }x2 to }x99, not '}'"},
        {head + "{ C4 }x1", 3, "not '}x1'"},
        {head + "{ C4 }x100", 3, "not '}x100'"},
        {head + "{ C4\n{ D4 }x2\nE4", 3, "'{' is never closed"},
        // pedal
        {head + "C4 *", 3, "'*' lifts the pedal, but 'ped' did not press it"},
    };
    // ADD_FAILURE rather than FAIL, so one accepted text does not stop the remaining cases from
    // being checked.
    for (const auto& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const NoteListError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << "\n-> " << e.what();
            // message() is compared instead of what(), because what() carries the file:line:
            // prefix.
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << c.text << "\n-> " << e.what();
        }
    }
}

TEST(NoteListTest, AtMostFifteenParts)
{
    std::string text = "tempo 60\n";
    for (int i = 1; i <= 16; ++i)
        text += "part p" + std::to_string(i) + "\nC4\n";
    try {
        parse(text);
        FAIL() << "sixteen parts accepted";
    } catch (const NoteListError& e) {
        EXPECT_EQ(e.line(), 32);
        EXPECT_EQ(e.message(), "more than 15 parts");
    }
}

TEST(NoteListTest, ErrorTextNamesFileAndLine)
{
    try {
        parse("tempo 60\npart p\r\nC4 X\r\n");
        FAIL() << "no error";
    } catch (const NoteListError& e) {
        EXPECT_STREQ(e.what(), "t.notes:3: unknown word 'X'");
    }
}

} // namespace
