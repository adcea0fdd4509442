#include "export/ExportScenes.h"

#include "library/SceneCatalogue.h"

namespace talvora::mp3 {

void parsePairs(const QStringList& lines, TLxJS& japanese, TLxJS& chinese)
{
    japanese.Lines.clear();
    chinese.Lines.clear();
    for (const QString& line : lines) {
        if (const auto pair = parseSentenceLine(line)) {
            japanese.Lines << pair->japanese;
            chinese.Lines << pair->chinese;
        }
    }
}

namespace {

QStringList sentencesOf(const TLxJS& text)
{
    TLxJS japanese, chinese;
    parsePairs(text.Lines, japanese, chinese);
    return japanese.Lines;
}

} // namespace

TLxJS sentenceFile(SceneCatalogue& catalogue, bool custom, int big, int small)
{
    TLxJS text;
    if (custom)
        text.Lines = catalogue.customSentenceLines(small).value_or(QStringList());
    if (!custom)
        catalogue.LoadPackageList(text, SceneCatalogue::sentenceEntry(big, small));
    else if (text.Lines.isEmpty())
        catalogue.LoadPackageList(text, SceneCatalogue::sentenceEntry(0, 0));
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
