// The MIDI writer's layout and the midigen tool's reporting. Whether players read the files
// is checked by rendering the real tunes (TunesTest).
#include "MidiFile.h"
#include "NoteList.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace midigen;
namespace fs = std::filesystem;

namespace {

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(MidiFileTest, FormatOneWithATempoTrackAndNoPartOnThePercussionChannel)
{
    std::string text = "title T\ntempo 75\n";
    for (int i = 1; i <= 11; ++i)
        text += "part p" + std::to_string(i) + " program=" + std::to_string(i) + "\nC4\n";
    std::istringstream in(text);
    const std::string midi = midiFileBytes(parseNoteList(in, "t.notes"));

    ASSERT_EQ(midi.substr(0, 4), "MThd");
    EXPECT_EQ(bigEndian(midi, 4, 4), 6u);
    EXPECT_EQ(bigEndian(midi, 8, 2), 1u);  // format 1
    EXPECT_EQ(bigEndian(midi, 10, 2), 12u); // tempo track + 11 parts
    EXPECT_EQ(bigEndian(midi, 12, 2), static_cast<std::uint32_t>(TicksPerQuarter));

    std::vector<std::string> tracks;
    for (std::size_t at = 14; at < midi.size();) {
        ASSERT_EQ(midi.substr(at, 4), "MTrk");
        const auto size = bigEndian(midi, at + 4, 4);
        ASSERT_LE(at + 8 + size, midi.size());
        tracks.push_back(midi.substr(at + 8, size));
        at += 8 + size;
    }
    ASSERT_EQ(tracks.size(), 12u);
    // 800000 microseconds a quarter is 75 a minute.
    EXPECT_NE(tracks[0].find(std::string("\xff\x51\x03\x0c\x35\x00", 6)), std::string::npos);
    for (std::size_t part = 1; part < tracks.size(); ++part) {
        // delta 0, track name "pN", delta 0, program change
        const std::string& track = tracks[part];
        const std::size_t nameLength = static_cast<unsigned char>(track[3]);
        const int status = static_cast<unsigned char>(track[4 + nameLength + 1]);
        const int expectedChannel = part <= 9 ? static_cast<int>(part) - 1 : static_cast<int>(part);
        EXPECT_EQ(status, 0xc0 | expectedChannel) << "part " << part;
        EXPECT_EQ(track.substr(track.size() - 3), std::string("\xff\x2f\x00", 3));
    }
}

class MidigenToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("midigen-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    fs::path dir_;
};

TEST_F(MidigenToolTest, MistakeIsReportedWithFileAndLineAndWritesNothing)
{
    const fs::path notes = write("01-bad.notes", "tempo 60\npart p\nC4 D4:5\n");
    const fs::path midi = dir_ / "01-bad.mid";
    const auto result = runCommand(quoted(MIDIGEN_PROGRAM) + " " + quoted(notes) + " " + quoted(midi));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(notes.string() + ":3: unknown length '5'"), std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(midi));
}

TEST_F(MidigenToolTest, GoodListBecomesAMidiFile)
{
    const fs::path notes = write("01-good.notes", "tempo 60\npart p\nC4\n");
    const fs::path midi = dir_ / "01-good.mid";
    const auto result = runCommand(quoted(MIDIGEN_PROGRAM) + " " + quoted(notes) + " " + quoted(midi));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    std::ifstream in(midi, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "MThd");
}

} // namespace
