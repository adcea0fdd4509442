#pragma once
// The tool windows of the program. Each tool declares itself once, beside its window: its id
// (also its command-line name, `talvora --open ID`), the popup menu items that open it, how it
// stands over the reader, and a factory that builds it from the running program. The menu,
// `--open`, the command-line help and other tools all open and list tools through here, so a
// new tool is a folder under tools/ and one registration line.
#include "reader/ToolFrame.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace talvora {

class BackgroundMusic;
class PackageEntries;
class ReaderSession;
class SettingsStore;
class UserFiles;
struct Shell;

// The running program as every tool's factory gets it.
struct ToolContext {
    ReaderSession& session;
    PackageEntries& content;
    SceneCatalogue& catalogue;
    CharacterCast& cast;
    ReadingEngine& engine;
    ToolFrame& frame;
    WordBarWindow& bar;
    BackgroundMusic& music;
    const UserFiles& files;
    SettingsStore& settingsFile;
    const Shell& shell;
    Settings& settings;
    bool windowEffects;
};

struct ToolDeclaration {
    QString id;
    // The popup menu items that open the tool; an item's tag is the page it opens on.
    QStringList menuItems;
    // The caption of an item the menu does not have yet (a new tool's), added among the tools.
    QString menuCaption;
    ToolWindowStyle style;
    // Stays beside the reader without pausing it: built once, shown again on every opening.
    bool modeless = false;
    std::function<ToolWindow(const ToolContext& context, int page)> factory;
};

class ToolRegistry {
public:
    void add(ToolDeclaration tool);
    // The tool with `id`, or nullptr.
    const ToolDeclaration* find(const QString& id) const;
    // Every id, in the order of registration.
    QStringList ids() const;
    const std::vector<ToolDeclaration>& tools() const { return m_tools; }

private:
    std::vector<ToolDeclaration> m_tools;
};

} // namespace talvora
