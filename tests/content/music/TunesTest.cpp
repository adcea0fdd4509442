// The default playlist's tunes: every note list reads and lasts one to two minutes, the build
// installed it as MIDI in the music folder, and FluidSynth renders that file to sound that is
// never silent, never clipped and about as loud as the other tunes. Levels are measured by SoX
// on renders at FluidSynth's default gain.
#include "NoteList.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double ShortestTune = 60;
constexpr double LongestTune = 120;
// FluidSynth goes on rendering while the last notes and the reverb die away (measured 2.8 to 5.1 s).
constexpr double LongestTail = 8;
constexpr double LoudestPeakDb = -1;
// At the default gain the tunes measure -40.5 to -42.8 dB RMS; a playlist should not jump in loudness.
constexpr double TargetRmsDb = -42;
constexpr double RmsToleranceDb = 4;
constexpr double QuietestWindowDb = -60;
constexpr double WindowSeconds = 2;

std::vector<fs::path> noteLists()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(MUSIC_SOURCE_DIR))
        if (entry.path().extension() == ".notes")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> tuneNames()
{
    std::vector<std::string> names;
    for (const auto& file : noteLists())
        names.push_back(file.stem().string());
    return names;
}

midigen::Tune readTune(const std::string& name)
{
    const fs::path path = fs::path(MUSIC_SOURCE_DIR) / (name + ".notes");
    std::ifstream in(path);
    return midigen::parseNoteList(in, path.string());
}

// The first ("Overall") figure of a line of `sox ... stats`, such as "RMS lev dB".
double statsFigure(const std::string& stats, const std::string& label)
{
    std::istringstream lines(stats);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) == 0) {
            std::istringstream figures(line.substr(label.size()));
            double value = 0;
            if (figures >> value)
                return value;
        }
    }
    ADD_FAILURE() << "no '" << label << "' in:\n" << stats;
    return 0;
}

TEST(TuneListTest, AtLeastSixTunesNamedByNumberAndSlug)
{
    const std::regex pattern("[0-9]{2}-[a-z0-9]+(-[a-z0-9]+)*");
    const auto names = tuneNames();
    EXPECT_GE(names.size(), 6u);
    std::set<std::string> numbers;
    for (const auto& name : names) {
        EXPECT_TRUE(std::regex_match(name, pattern)) << name;
        EXPECT_TRUE(numbers.insert(name.substr(0, 2)).second) << "number used twice: " << name;
    }
}

class TuneTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("talvora-music-" + GetParam() + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(TuneTest, LastsOneToTwoMinutes)
{
    const double seconds = readTune(GetParam()).seconds();
    EXPECT_GE(seconds, ShortestTune);
    EXPECT_LE(seconds, LongestTune);
}

TEST_P(TuneTest, InstalledFileRendersSteadyAndUnclipped)
{
    const double seconds = readTune(GetParam()).seconds();
    const fs::path midi = fs::path(MUSIC_DIST_DIR) / (GetParam() + ".mid");
    ASSERT_TRUE(fs::exists(midi)) << midi;
    const fs::path wav = dir_ / "out.wav";
    const auto render = runCommand(quoted(FLUIDSYNTH_PROGRAM) + " -F " + quoted(wav)
        + " -r 44100 -ni " + quoted(GM_SOUNDFONT) + " " + quoted(midi));
    ASSERT_EQ(render.status, 0) << render.output;
    ASSERT_TRUE(fs::exists(wav)) << render.output;

    const auto whole = runCommand(quoted(SOX_PROGRAM) + " " + quoted(wav) + " -n stats");
    ASSERT_EQ(whole.status, 0) << whole.output;
    const double length = statsFigure(whole.output, "Length s");
    EXPECT_GE(length, seconds);
    EXPECT_LE(length, seconds + LongestTail);
    EXPECT_LT(statsFigure(whole.output, "Pk lev dB"), LoudestPeakDb);
    EXPECT_NEAR(statsFigure(whole.output, "RMS lev dB"), TargetRmsDb, RmsToleranceDb);

    // The quietest stretch while the tune plays (the last bar may ring out softly).
    std::ostringstream playing;
    playing << quoted(SOX_PROGRAM) << " " << quoted(wav) << " -n trim 0 " << seconds - WindowSeconds
            << " stats -w " << WindowSeconds;
    const auto windows = runCommand(playing.str());
    ASSERT_EQ(windows.status, 0) << windows.output;
    EXPECT_GT(statsFigure(windows.output, "RMS Tr dB"), QuietestWindowDb);
}

INSTANTIATE_TEST_SUITE_P(Playlist, TuneTest, ::testing::ValuesIn(tuneNames()),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return "tune_" + name;
    });

} // namespace
