#pragma once
// The one way a tool window opens over the reader and closes again. A tool says how it stands
// over the reader (ToolWindowStyle) and hands over its window; the frame runs the common steps
// in order: before showing, the tip balloon closes, the word bar enters tool mode, the
// application title and the caption are set, reading pauses with every request stopped, the
// window's event sink takes the characters' request events, the characters' places are
// remembered and the tool moves them, the translucency is applied; then the window is shown
// modally. After it closes, whatever happened inside (an error included), the mirror steps
// run: the window is freed, the events go back to where they went before, requests stopped,
// tool mode left, the characters put back, reading resumed, and last the tool's own
// after-steps. An error raised by the window reaches the error box.
#include "reader/ReadingEngine.h"
#include "reader/WordBarWindow.h"
#include "reader/cast/CharacterCast.h"
#include "support/TextIds.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace talvora {

// How a tool window stands over the reader while it is open.
struct ToolWindowStyle {
    // Reading is paused while the window is open and starts again at once when it closes,
    // whether or not the user had stopped it before.
    bool pausesReading = false;
    // With pausesReading: every character request is stopped again after closing.
    bool stopRequestsAfterClosing = true;
    // The word bar waits at the top edge and the program gets a taskbar button.
    bool toolMode = false;
    // The window has put the characters where it needs them: a double click on one does not
    // call the word bar back.
    bool holdsCharacters = false;
    // Application title and window caption while the window is open.
    std::optional<Text> title;
    std::optional<Text> caption;
};

// The tool's window and its own steps.
struct ToolWindow {
    std::function<std::unique_ptr<QDialog>()> create;
    // Moves the characters for the window; their places are remembered before and restored
    // after closing.
    std::function<void(CharacterCast& cast, QDialog& window)> placeCharacters;
    // Runs last after closing, also when the window raised an error.
    std::function<void()> afterClosing;
    // Where the characters' request events go while the window is open (empty: the window
    // takes none, and they go where they went before it opened).
    std::function<CharacterEventSink*(QDialog& window)> events;
};

// The size a tool window opens at: the size it chose (none: its size hint), at least its size
// hint, and with a window manager's frame around it within `workArea` (an 800 × 600 screen
// too), so that nothing of it is cut off.
QSize openingSize(std::optional<QSize> chosen, const QSize& hint, const QSize& workArea);
// A title bar and borders as window managers draw them.
inline constexpr QSize kWindowFrame(12, 40);

// A ToolWindow::placeCharacters for windows whose speech is heard while no character is seen.
void parkBothCharacters(CharacterCast& cast, QDialog& window);

class ToolFrame {
public:
    ToolFrame(WordBarWindow& bar, ReadingEngine& engine, CharacterCast& cast, const Settings& settings,
              bool windowEffects, std::function<void(const QString&)> showError);

    // Opens the window, shows it modally and closes it. The dialog's result, or
    // QDialog::Rejected when it raised an error or `create` gave no window (the tool declined
    // and told the learner why).
    int open(const ToolWindowStyle& style, const ToolWindow& window);
    // A tool window is open now.
    bool isOpen() const { return m_open > 0; }
    // An open window holds the characters where it put them.
    bool holdsCharacters() const { return m_holding > 0; }
    // Shows a window that stays beside the reader without pausing it (the daily tip): the
    // translucency is applied and it comes up in the middle of the bar's screen, or is only
    // raised when it is showing already.
    void showModeless(QDialog& dialog);

    // The main window's translucency, when it applies to every window.
    static void applyTranslucency(QWidget& window, const Settings& settings, bool windowEffects);

private:
    void placeInMiddle(QDialog& dialog) const;
    void opening(const ToolWindowStyle& style, QDialog& dialog, const ToolWindow& window);
    void closing(const ToolWindowStyle& style, const QString& name, const CharacterCast::Places& places,
                 CharacterEventSink* previousSink, const ToolWindow& window);

    WordBarWindow& m_bar;
    ReadingEngine& m_engine;
    CharacterCast& m_cast;
    const Settings& m_settings;
    bool m_windowEffects;
    std::function<void(const QString&)> m_showError;
    int m_open = 0;
    int m_holding = 0;
};

} // namespace talvora
