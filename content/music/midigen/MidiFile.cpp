#include "MidiFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace midigen {

namespace {

constexpr int PercussionChannel = 9;

// At one tick, notes end before controllers change and controllers change before notes start:
// a repeated key is released before it sounds again, a pedal change catches the new notes.
enum class Order { NoteOff, Control, NoteOn };

struct Event {
    int tick;
    Order order;
    std::string bytes;
};

void putBigEndian(std::string& out, std::uint32_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void putVarLen(std::string& out, std::uint32_t value)
{
    std::string bytes(1, static_cast<char>(value & 0x7f));
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>((value & 0x7f) | 0x80));
    out += bytes;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

std::string meta(int type, const std::string& data)
{
    std::string out = bytes({0xff, type});
    putVarLen(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

// Orders the events and writes them, with an end-of-track at endTick, as an MTrk chunk.
std::string trackChunk(std::vector<Event> events, int endTick)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    events.push_back({endTick, Order::Control, meta(0x2f, {})});
    std::string data;
    int last = 0;
    for (const auto& e : events) {
        putVarLen(data, static_cast<std::uint32_t>(e.tick - last));
        data += e.bytes;
        last = e.tick;
    }
    std::string chunk = "MTrk";
    putBigEndian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    return chunk + data;
}

std::string tempoTrack(const Tune& tune)
{
    std::string tempo;
    putBigEndian(tempo, static_cast<std::uint32_t>(60'000'000 / tune.tempo), 3);
    const int unitPower = tune.beatUnit == 2 ? 1 : tune.beatUnit == 4 ? 2 : 3;
    return trackChunk({{0, Order::Control, meta(0x03, tune.title)},
                          {0, Order::Control, meta(0x58, bytes({tune.beatsPerBar, unitPower, 24, 8}))},
                          {0, Order::Control, meta(0x51, tempo)}},
        tune.endTick());
}

std::string partTrack(const Part& part, int channel, int endTick)
{
    const auto control = [channel](int tick, int number, int value) {
        return Event{tick, Order::Control, bytes({0xb0 | channel, number, value})};
    };
    std::vector<Event> events = {{0, Order::Control, meta(0x03, part.name)},
        {0, Order::Control, bytes({0xc0 | channel, part.program})},
        control(0, 7, part.volume), control(0, 10, part.pan), control(0, 91, part.reverb)};
    for (const auto& change : part.pedal)
        events.push_back(control(change.tick, 64, change.down ? 127 : 0));
    for (const auto& note : part.notes) {
        events.push_back({note.start, Order::NoteOn, bytes({0x90 | channel, note.key, note.velocity})});
        events.push_back({note.start + note.length, Order::NoteOff, bytes({0x80 | channel, note.key, 64})});
    }
    return trackChunk(std::move(events), endTick);
}

} // namespace

std::string midiFileBytes(const Tune& tune)
{
    std::string out = "MThd";
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2);
    putBigEndian(out, static_cast<std::uint32_t>(tune.parts.size() + 1), 2);
    putBigEndian(out, TicksPerQuarter, 2);
    out += tempoTrack(tune);
    for (std::size_t i = 0; i < tune.parts.size(); ++i) {
        const int channel = static_cast<int>(i) < PercussionChannel ? static_cast<int>(i) : static_cast<int>(i) + 1;
        out += partTrack(tune.parts[i], channel, tune.endTick());
    }
    return out;
}

} // namespace midigen
