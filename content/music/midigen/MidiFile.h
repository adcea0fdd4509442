// Writes a tune as a standard MIDI file: format 1, a tempo track, then one track per part
// on its own channel (the percussion channel 10 is skipped).
#pragma once

#include "NoteList.h"

#include <string>

namespace midigen {

std::string midiFileBytes(const Tune& tune);

} // namespace midigen
