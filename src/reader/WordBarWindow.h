#pragma once
// The word bar: a small borderless window floating above all others that shows the sentence
// being read and its translation, or the scene title between scenes. It fits its width to
// the text, wraps lines wider than the screen, is dragged with the left button, snaps to the
// work area's edges, slides up out of sight when auto-hide is on, and centres itself while
// reading. The layout arithmetic lives in WordBarLayout.h.
#include "reader/LxBalloonHint.h"
#include "reader/RubyLabel.h"
#include "reader/WordBarLayout.h"
#include "support/Settings.h"
#include "support/SettingsChange.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace talvora {

class ClockTimer;

class WordBarWindow : public QWidget {
    Q_OBJECT
public:
    WordBarWindow(Settings& settings, QWidget* parent = nullptr);

    QLabel* englishWord() const { return m_englishWord; }
    QLabel* chineseWord() const { return m_chineseWord; }
    QLabel* sceneContent() const { return m_sceneContent; }
    // The Japanese line with its readings, shown in place of englishWord() while ShowReading
    // asks for them.
    RubyLabel* rubyWord() const { return m_rubyWord; }
    QFrame* wordShowBar() const { return m_wordShowBar; }
    LxBalloonHint* balloonHint() const { return m_balloon; }

    // The screen the bar lives on (whole screen and work area); tests set their own.
    void setScreenGeometry(const QRect& screen, const QRect& workArea);
    QRect screenGeometry() const;
    QRect workArea() const;

    void FitWordBar();
    void LayoutWordBar();
    void InitialWordBarLayout();
    void RefreshWordHints();
    // A new sentence: the labels take the texts; the bar is fitted unless the user is dragging
    // it or has its menu open, when only the hints change.
    void showSentence(const QString& japanese, const QString& chinese);
    // The popup menu closed, with a command or without one (Escape, a click elsewhere): the
    // bar is no longer held, and a sentence that came while the menu was open is fitted.
    void menuClosed();
    // Between scenes: the labels empty, the scene title shown.
    void showSceneCaption(const QString& caption);
    void hideSceneLabel();
    // Fonts, colours and visibility of the two lines, and the snap distance.
    void applyLabelSettings();
    // The two lines follow their fonts, colours and switches; with auto-hide turned off the bar
    // comes back into sight.
    void settingsChanged(const SettingsChange& change);

    void SnapToWorkArea();
    void SlideWordBar(bool show);
    // "自动隐藏主窗口" turned on or off.
    void AutoHideMenuItemClick(bool on);
    void AutoHideCheck();
    void EnterToolMode();
    void LeaveToolMode();
    void ShowTipBalloon();
    void CloseTipBalloon();

    int snapDistance() const { return m_snapDistance; }
    // The hint of the word label under `pos` (window coordinates): the whole sentence when the
    // label shows only part of it; empty elsewhere.
    QString hintAt(const QPoint& pos) const;
    bool dragging = false;
    bool rightButton = false;
    bool centreOnce = false;

    // The start/stop item's caption returns to "停止朗读" whenever the bar is laid out.
    std::function<void()> onLayout;
    // Where the pointer is (tests replace it).
    std::function<QPoint()> pointerPosition;

signals:
    void slideFinished();
    // The learner asked for the popup menu at `globalPos`.
    void menuRequested(const QPoint& globalPos);
    // The window manager closed the bar (Alt+F4, a task bar): the program's normal exit.
    void closeRequested();
    // The bar was shown for the first time.
    void firstShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The labels let the mouse through to the bar (dragging), so the bar shows their hints.
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const QScreen* currentScreen() const;
    wordbar::Label labelOf(const QLabel* label) const;
    bool showsReadings() const;
    // The readings follow the Japanese line's text and the setting.
    void updateRuby();
    void setClientWidth(int width);
    void setTaskbarButton(bool shown);
    void slideStep();

    Settings& m_settings;
    QFrame* m_wordShowBar;
    QLabel* m_englishWord;
    QLabel* m_chineseWord;
    QLabel* m_sceneContent;
    RubyLabel* m_rubyWord;
    LxBalloonHint* m_balloon;
    ClockTimer* m_autoHideTimer;
    ClockTimer* m_slideTimer;
    QRect m_slideFrom;
    QRect m_slideTo;
    qint64 m_slideStart = 0;
    int m_snapDistance = 18;
    QPoint m_dragOffset;
    bool m_moved = false;
    QRect m_screen;
    QRect m_workArea;
    int m_savedTop = 0;
    bool m_savedAutoHide = false;
    bool m_shownBefore = false;
};

} // namespace talvora
