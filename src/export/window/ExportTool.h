#pragma once
// "语音转录MP3": the record-to-MP3 window through the tool frame. Reading pauses, the word
// bar waits in tool mode, both characters are parked (heard, not seen) and their request
// events go to the window's export while it is open.
namespace talvora {

class CharacterCast;
class ReadingEngine;
class SceneCatalogue;
class ToolFrame;
struct Settings;

void openExportTool(ToolFrame& frame, SceneCatalogue& catalogue, CharacterCast& cast, ReadingEngine& engine,
                    const Settings& settings);

} // namespace talvora
