#pragma once
// The tool windows a user can open by name (`talvora --open TOOL`, the desktop entry's
// actions) as well as from the popup menu.
#include <QString>
#include <QStringList>

#include <optional>

namespace talvora {

enum class Tool { Dictation, Ranking, Repeater, Export, FullText, Grammar, Tip, Options, Scenes, About };

// The command-line name of each tool, in the order of Tool.
QStringList toolNames();
std::optional<Tool> toolFromName(const QString& name);
QString toolName(Tool tool);

} // namespace talvora
