#include "reader/ToolFrame.h"

#include "support/ModalLoop.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QApplication>
#include <QMenu>

namespace talvora {

namespace {

// Runs the closing steps however the scope is left.
class OnExit {
public:
    explicit OnExit(std::function<void()> steps)
        : m_steps(std::move(steps))
    {
    }
    ~OnExit() { m_steps(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> m_steps;
};

} // namespace

void parkBothCharacters(CharacterCast& cast, QDialog&)
{
    cast.park(Speaker::A);
    cast.park(Speaker::B);
}

ToolFrame::ToolFrame(WordBarWindow& bar, ReadingEngine& engine, CharacterCast& cast, const Settings& settings,
                     bool windowEffects, std::function<void(const QString&)> showError)
    : m_bar(bar)
    , m_engine(engine)
    , m_cast(cast)
    , m_settings(settings)
    , m_windowEffects(windowEffects)
    , m_showError(std::move(showError))
{
}

void ToolFrame::applyTranslucency(QWidget& window, const Settings& s, bool windowEffects)
{
    if (!windowEffects || !s.AGZFace)
        return;
    window.setWindowOpacity(s.MainWindowTM ? s.MainWindowTMV / 255.0 : 1.0);
    const QList<QMenu*> menus = window.findChildren<QMenu*>();
    for (QMenu* menu : menus)
        menu->setWindowOpacity(s.MenuTM ? s.MenuTMV / 255.0 : 1.0);
}

int ToolFrame::open(const ToolWindowStyle& style, const ToolWindow& window)
{
    m_bar.CloseTipBalloon();
    int result = QDialog::Rejected;
    bool created = false;
    try {
        std::unique_ptr<QDialog> dialog = window.create();
        created = true;
        if (!dialog)
            return QDialog::Rejected;
        const QString name = dialog->objectName();
        const CharacterCast::Places places = m_cast.places();
        CharacterEventSink* const previousSink = m_engine.eventSink();
        ++m_open;
        if (style.holdsCharacters)
            ++m_holding;
        OnExit close([&] {
            dialog.reset();
            closing(style, name, places, previousSink, window);
        });
        opening(style, *dialog, window);
        result = runModal(*dialog);
    } catch (const std::exception& e) {
        m_showError(QString::fromLocal8Bit(e.what()));
        result = QDialog::Rejected;
        if (!created && window.afterClosing)
            window.afterClosing();
    }
    return result;
}

void ToolFrame::placeInMiddle(QDialog& dialog) const
{
    // In the middle of the word bar's screen, not wherever the window system puts a dialog
    // of a window at the top edge.
    dialog.adjustSize();
    dialog.move(m_bar.screenGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

void ToolFrame::showModeless(QDialog& dialog)
{
    if (dialog.isVisible()) {
        dialog.raise();
        dialog.activateWindow();
        return;
    }
    m_bar.CloseTipBalloon();
    applyTranslucency(dialog, m_settings, m_windowEffects);
    placeInMiddle(dialog);
    trace::write(QStringLiteral("window"), QStringLiteral("open"), dialog.objectName());
    QObject::connect(
        &dialog, &QDialog::finished, &dialog,
        [&dialog] { trace::write(QStringLiteral("window"), QStringLiteral("close"), dialog.objectName()); },
        Qt::SingleShotConnection);
    dialog.show();
}

void ToolFrame::opening(const ToolWindowStyle& style, QDialog& dialog, const ToolWindow& window)
{
    if (style.toolMode)
        m_bar.EnterToolMode();
    if (style.title)
        QApplication::setApplicationDisplayName(tx(*style.title));
    if (style.caption)
        dialog.setWindowTitle(tx(*style.caption));
    if (style.pausesReading)
        m_engine.pauseForTool();
    if (window.events)
        m_engine.setEventSink(window.events(dialog));
    placeInMiddle(dialog);
    if (window.placeCharacters)
        window.placeCharacters(m_cast, dialog);
    applyTranslucency(dialog, m_settings, m_windowEffects);
    trace::write(QStringLiteral("window"), QStringLiteral("open"), dialog.objectName());
}

void ToolFrame::closing(const ToolWindowStyle& style, const QString& name, const CharacterCast::Places& places,
                        CharacterEventSink* previousSink, const ToolWindow& window)
{
    --m_open;
    trace::write(QStringLiteral("window"), QStringLiteral("close"), name);
    m_bar.CloseTipBalloon();
    m_engine.setEventSink(previousSink);
    if (style.holdsCharacters)
        --m_holding;
    if (style.pausesReading && style.stopRequestsAfterClosing)
        m_engine.stopAllRequests();
    if (style.toolMode)
        m_bar.LeaveToolMode();
    else if (style.title)
        QApplication::setApplicationDisplayName(QString());
    if (window.placeCharacters)
        m_cast.restorePlaces(places);
    if (style.pausesReading)
        m_engine.StartReading();
    if (window.afterClosing)
        window.afterClosing();
}

} // namespace talvora
