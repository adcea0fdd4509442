#pragma once
// TEveryDayTip, the daily tip window "每日一帖": one tip in a raised panel, "自动显示" (whether
// it opens at start-up) and back, next and close buttons. It lives for the whole run; closing
// only hides it, and every showing picks its tip afresh (DailyTip).
#include "support/Settings.h"
#include "tools/tip/DailyTip.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace talvora {

class TipWindow : public QDialog {
    Q_OBJECT
public:
    // `settings` holds StartTip, which the check box mirrors while the window is shown.
    TipWindow(QStringList tips, Settings& settings, std::function<int(int bound)> draw, QWidget* parent = nullptr);

    DailyTip& tip() { return m_tip; }

    void BackTipBtnClick();
    void NextTipBtnClick();
    // Every way of closing ends here (the close button, Escape, the window's frame): StartTip
    // takes the check box's state.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTip();

    DailyTip m_tip;
    Settings& m_settings;
    QLabel* m_tipShow;
    QCheckBox* m_autoLoad;
};

} // namespace talvora
