#pragma once
// Binds the popup menu's reader commands (scenes, sentences, characters, voices, the bar,
// skins, music, defaults, help, exit) to the session. The tool windows' items are bound from
// the tool registry.
namespace talvora {

class ReaderSession;

void bindReaderCommands(ReaderSession& session);

} // namespace talvora
