// A tune read from a note list (the format is described in content/music/README.md):
// timed notes per part, ready for the MIDI writer.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace midigen {

inline constexpr int TicksPerQuarter = 480;

struct Note {
    int start = 0;  // ticks from the beginning of the tune
    int length = 0; // ticks
    int key = 60;   // MIDI key number; C4 (middle C) is 60
    int velocity = 64;
};

struct PedalChange {
    int tick = 0;
    bool down = false;
};

struct Part {
    std::string name;
    int program = 0; // General MIDI program, 0..127
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    std::vector<Note> notes;         // in start order
    std::vector<PedalChange> pedal;  // in time order
    int end = 0;                     // ticks: where the part's last note or rest ends
};

struct Tune {
    std::string title;
    int tempo = 0; // quarter notes a minute
    int beatsPerBar = 4;
    int beatUnit = 4;
    std::vector<Part> parts;

    int endTick() const;
    double seconds() const;
};

// A mistake in a note list; what() reads "file:line: message".
class NoteListError : public std::runtime_error {
public:
    NoteListError(const std::string& file, int line, const std::string& message);
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    int line_;
    std::string message_;
};

// Reads a whole note list; throws NoteListError at the first mistake.
Tune parseNoteList(std::istream& in, const std::string& fileName);

} // namespace midigen
