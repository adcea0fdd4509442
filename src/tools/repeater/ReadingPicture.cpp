#include "tools/repeater/ReadingPicture.h"

#include "support/TextTable.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace talvora {

namespace {

struct PitchRange {
    float low = 80;
    float high = 400;
};

// One range for both readings, so a higher voice shows higher; a log scale, as pitch is heard.
PitchRange rangeOf(const ReadingContour& a, const ReadingContour& b)
{
    float low = 1e9f;
    float high = 0;
    for (const ReadingContour* c : {&a, &b})
        for (float f : c->pitchHz)
            if (f > 0) {
                low = std::min(low, f);
                high = std::max(high, f);
            }
    if (high <= 0)
        return {};
    return {low / 1.15f, high * 1.15f};
}

void drawRow(QPainter& p, const QRectF& row, const ReadingContour& c, int durationMs, const PitchRange& range,
             const QColor& colour, const QString& caption)
{
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawRect(row);
    p.setPen(Qt::darkGray);
    p.drawText(row.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, caption);
    if (c.empty() || durationMs <= 0)
        return;
    const double xPerHop = row.width() * ReadingContour::kHopMs / durationMs;
    const double mid = row.center().y();
    const double half = row.height() * 0.4;

    // The envelope, mirrored about the middle.
    QPainterPath envelope;
    envelope.moveTo(row.left(), mid);
    for (size_t h = 0; h < c.envelope.size(); ++h)
        envelope.lineTo(row.left() + double(h) * xPerHop, mid - c.envelope[h] * half);
    for (size_t h = c.envelope.size(); h-- > 0;)
        envelope.lineTo(row.left() + double(h) * xPerHop, mid + c.envelope[h] * half);
    envelope.closeSubpath();
    QColor fill = colour;
    fill.setAlpha(60);
    p.fillPath(envelope, fill);

    // The pitch, broken where unvoiced.
    const double span = std::log(range.high / range.low);
    auto yOf = [&](float f) { return row.bottom() - 4 - (std::log(f / range.low) / span) * (row.height() - 8); };
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath pitch;
    bool drawing = false;
    for (size_t h = 0; h < c.pitchHz.size(); ++h) {
        const float f = c.pitchHz[h];
        if (f <= 0) {
            drawing = false;
            continue;
        }
        const QPointF point(row.left() + double(h) * xPerHop, yOf(f));
        if (drawing)
            pitch.lineTo(point);
        else
            pitch.moveTo(point);
        drawing = true;
    }
    p.drawPath(pitch);
}

} // namespace

ReadingPicture::ReadingPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReadingPicture"));
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReadingPicture::setModel(ReadingContour contour)
{
    m_model = std::move(contour);
    update();
}

void ReadingPicture::setLearner(ReadingContour contour)
{
    m_learner = std::move(contour);
    update();
}

QSize ReadingPicture::sizeHint() const
{
    return {440, 150};
}

void ReadingPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_model.empty() && m_learner.empty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, tx(Text::RepeaterPictureEmpty));
        return;
    }
    const int duration = std::max(m_model.durationMs(), m_learner.durationMs());
    const PitchRange range = rangeOf(m_model, m_learner);
    const double rowHeight = (area.height() - 4) / 2;
    drawRow(p, QRectF(area.left(), area.top(), area.width(), rowHeight), m_model, duration, range,
            QColor(30, 90, 200), tx(Text::RepeaterModelCaption));
    drawRow(p, QRectF(area.left(), area.top() + rowHeight + 4, area.width(), rowHeight), m_learner, duration, range,
            QColor(220, 80, 30), tx(Text::RepeaterLearnerCaption));
}

} // namespace talvora
