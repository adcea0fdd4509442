#pragma once
// The catalogue's scenes as exports: titles and Japanese sentences.
#include "export/ExportChoices.h"
#include "support/TLxJS.h"

namespace talvora {
class SceneCatalogue;
}

namespace talvora::mp3 {

// The sentence file of custom scene `small` when `custom` (built-in scene (0, 0)'s when the
// library has none for it), else of built-in scene (`big`, `small`).
TLxJS sentenceFile(SceneCatalogue& catalogue, bool custom, int big, int small);

// Built-in small scene `small` of big scene `big` (both must exist).
ExportScene builtInScene(SceneCatalogue& catalogue, int big, int small);
// Custom scene `index` under the custom group's title; a custom scene without sentences in
// the library reads built-in scene (0, 0)'s.
ExportScene customScene(SceneCatalogue& catalogue, int index, const QString& groupTitle);

} // namespace talvora::mp3
