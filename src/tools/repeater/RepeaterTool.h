#pragma once
// Opens the language repeater over the reader.
#include <QString>

class QLabel;

namespace talvora {

class CharacterCast;
class ReadingEngine;
class SceneCatalogue;
class ToolFrame;

struct RepeaterSetup {
    ToolFrame& frame;
    SceneCatalogue& catalogue;
    CharacterCast& cast;
    ReadingEngine& engine;
    const QLabel& englishWord;
    const QLabel& chineseWord;
    QString recordingFile;
};

void openRepeaterTool(const RepeaterSetup& setup);

} // namespace talvora
