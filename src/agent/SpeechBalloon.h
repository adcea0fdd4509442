#pragma once
// The speech balloon beside a speaking character. It is laid out once for the whole sentence,
// so it keeps its size while the words appear one by one as they are spoken.
#include <QTextLayout>
#include <QWidget>

namespace talvora::agent {

class SpeechBalloon : public QWidget {
    Q_OBJECT
public:
    SpeechBalloon();

    // Lays out `text` with nothing shown yet and shows the balloon above `figure`, the
    // character's drawn figure on the screen.
    void begin(const QString& text, const QRect& figure);
    // Shows the first `count` characters of the text.
    void reveal(int count);
    // Keeps the balloon beside the character after it moved.
    void follow(const QRect& figure);

    QString shownText() const { return m_text.left(m_shown); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QTextLayout m_layout;
    int m_shown = 0;
    int m_tailX = 0;
};

} // namespace talvora::agent
