#include "reader/HintTimings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace talvora {

int HintPauseStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returned) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay: return kHintPauseMs;
    case SH_ToolTip_FallAsleepDelay: return kHintShortPauseMs;
    default: return QProxyStyle::styleHint(hint, option, widget, returned);
    }
}

bool HintDuration::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A widget with its own duration, or that draws its own hints, keeps them.
    if (widget->toolTip().isEmpty() || widget->toolTipDuration() >= 0)
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, {}, kHintHidePauseMs);
    return true;
}

void useHintTimings()
{
    // Once per process: the tests build many sessions in one.
    static const bool installed = [] {
        QApplication::setStyle(new HintPauseStyle(QStyleFactory::create(QApplication::style()->name())));
        qApp->installEventFilter(new HintDuration(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace talvora
