// midigen NN-slug.notes OUT.mid: writes the tune of a note list as a standard MIDI file.
// Mistakes in the note list are reported as "file:line: message" and end with status 1.
#include "MidiFile.h"
#include "NoteList.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: midigen NOTES_FILE MIDI_FILE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::string midi;
    try {
        midi = midigen::midiFileBytes(midigen::parseNoteList(in, argv[1]));
    } catch (const midigen::NoteListError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (!out.write(midi.data(), static_cast<std::streamsize>(midi.size())) || !out.flush()) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
