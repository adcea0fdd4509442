#pragma once
// A balloon that points at a control: an information icon, a bold title, a text, a close
// button and the notification sound. It closes itself after a given time, reports a click
// on it and its closing. At most 313 pixels wide.
#include <QPointer>
#include <QWidget>

namespace talvora {

class ClockTimer;

class LxBalloonHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 313;

    explicit LxBalloonHint(QWidget* parent = nullptr);

    // Shows the balloon below (or above, near the screen's bottom) `control`.
    void ActivateHint(QWidget* control, const QString& title, const QString& text, int closeAfterMs);
    void CancelHint();
    bool isShowing() const { return isVisible(); }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

signals:
    void balloonClicked();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect closeButtonRect() const;
    QSize layoutFor(const QString& title, const QString& text) const;

    QString m_title;
    QString m_text;
    bool m_pointsUp = true;
    int m_tipX = 20;
    ClockTimer* m_closeTimer;
};

} // namespace talvora
