#include "export/ExportScenes.h"

#include "library/SceneCatalogue.h"

namespace talvora::mp3 {

namespace {

QStringList sentencesOf(const TLxJS& text)
{
    QStringList japanese, chinese;
    parseSentencePairs(text.Lines, japanese, chinese);
    return japanese;
}

} // namespace

TLxJS sentenceFile(SceneCatalogue& catalogue, bool custom, int big, int small)
{
    TLxJS text;
    if (custom)
        text.Lines = catalogue.customSentenceLines(small).value_or(QStringList());
    if (!custom)
        text.Lines = catalogue.sentenceLines(big, small);
    else if (text.Lines.isEmpty())
        text.Lines = catalogue.sentenceLines(0, 0);
    return text;
}

ExportScene builtInScene(SceneCatalogue& catalogue, int big, int small)
{
    return {catalogue.MBigScene.Lines.value(big), catalogue.smallSceneTitles(big).value(small),
            sentencesOf(sentenceFile(catalogue, false, big, small))};
}

ExportScene customScene(SceneCatalogue& catalogue, int index, const QString& groupTitle)
{
    return {groupTitle, catalogue.CSceneList.Lines.value(index), sentencesOf(sentenceFile(catalogue, true, 0, index))};
}

} // namespace talvora::mp3
