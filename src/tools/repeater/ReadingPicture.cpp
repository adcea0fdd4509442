/*
 * A widget that paints the model reading in the upper row and the learner's reading in the lower
 * row. Both setters move their data in and schedule a repaint. When both contours are empty, only
 * a placeholder text is drawn. Otherwise both rows share the longer of the two durations as their
 * time scale, so the shorter reading stops before the right edge. Each row has a caption, a frame,
 * a filled envelope mirrored about its middle and a pitch line scaled to that reading's own range.
 * Only the model row also gets the target step line.
 */
#include "tools/repeater/ReadingPicture.h"

#include "support/TextTable.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace talvora {

namespace {

constexpr int kCaptionWidth = 64;

// Used as is when a contour has no voiced hop.
struct PitchRange {
    float low = 80;
    float high = 400;
};

// Each reading in its own voice's range, so that a man shadowing a woman compares the shape
// of the melody, not the height of the voice; at least an octave, on a log scale as pitch is
// heard.
PitchRange rangeOf(const ReadingContour& c)
{
    std::vector<float> voiced;
    std::copy_if(c.pitchHz.begin(), c.pitchHz.end(), std::back_inserter(voiced), [](float f) { return f > 0; });
    if (voiced.empty())
        return {};
    std::sort(voiced.begin(), voiced.end());
    // Taking the 5th and 95th percentiles drops outliers: with 100 voiced hops, low is voiced[5]
    // and high is voiced[94].
    const float low = voiced[voiced.size() / 20];
    const float high = voiced[voiced.size() - 1 - voiced.size() / 20];
    const float centre = std::sqrt(low * high);
    // The half-width is a factor around the geometric centre. It is at least sqrt 2, so the range
    // spans at least an octave. For example, low 100 and high 200 give a centre of about 141 and a
    // factor of about 1.63, so the range is about 87 to 230 Hz.
    const float half = std::max(std::sqrt(2.0f), std::sqrt(high / low) * 1.15f);
    return {centre / half, centre * half};
}

// The target melody as a thin step line, high in the upper quarter of the row, low in the lower.
void drawTarget(QPainter& p, const QRectF& row, const std::vector<TargetStep>& target, int endMs, int durationMs)
{
    if (target.empty() || durationMs <= 0)
        return;
    // Times are clamped, so steps beyond the shared duration end at the right edge.
    const auto xOf = [&](double ms) { return row.left() + row.width() * std::clamp(ms, 0.0, double(durationMs)) / durationMs; };
    // Any level that is not positive, including 0, is drawn as low.
    const auto yOf = [&](int level) { return level > 0 ? row.top() + row.height() * 0.25 : row.top() + row.height() * 0.75; };
    QPainterPath line;
    for (size_t k = 0; k < target.size(); ++k) {
        const double from = target[k].ms;
        // The last step runs to endMs, which is the model contour's duration.
        const double to = k + 1 < target.size() ? target[k + 1].ms : endMs;
        const double half = (from + to) / 2;
        const QPointF start(xOf(from), yOf(target[k].startLevel));
        if (k == 0)
            line.moveTo(start);
        else
            line.lineTo(start);
        // A flat step holds its level to its end. A changing step holds only until halfway, then
        // jumps to its end level and holds that to its end.
        line.lineTo(xOf(target[k].endLevel == target[k].startLevel ? to : half), yOf(target[k].startLevel));
        if (target[k].endLevel != target[k].startLevel) {
            line.lineTo(xOf(half), yOf(target[k].endLevel));
            line.lineTo(xOf(to), yOf(target[k].endLevel));
        }
    }
    p.setPen(QPen(QColor(40, 40, 40, 170), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(line);
}

void drawRow(QPainter& p, const QRectF& area, const ReadingContour& c, int durationMs, const QColor& colour,
             const QString& caption, const std::vector<TargetStep>& target = {})
{
    p.setPen(colour);
    p.drawText(QRectF(area.left(), area.top(), kCaptionWidth - 6, area.height()), Qt::AlignRight | Qt::AlignVCenter,
               caption);
    const QRectF row = area.adjusted(kCaptionWidth, 0, 0, 0);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawRect(row);
    // The caption and frame are drawn even for an empty contour, so the row stays visible.
    if (c.empty() || durationMs <= 0)
        return;
    const PitchRange range = rangeOf(c);
    // Pixels per 10 ms hop: for example, a 400 px row and 2000 ms give 400 * 10 / 2000 = 2 px.
    const double xPerHop = row.width() * ReadingContour::kHopMs / durationMs;
    const double mid = row.center().y();
    // An envelope value of 1.0 reaches 40 % of the row height above and below the middle.
    const double half = row.height() * 0.4;

    // The envelope, mirrored about the middle.
    QPainterPath envelope;
    envelope.moveTo(row.left(), mid);
    for (size_t h = 0; h < c.envelope.size(); ++h)
        envelope.lineTo(row.left() + double(h) * xPerHop, mid - c.envelope[h] * half);
    // Walking back along the lower edge closes the outline into one fillable shape.
    for (size_t h = c.envelope.size(); h-- > 0;)
        envelope.lineTo(row.left() + double(h) * xPerHop, mid + c.envelope[h] * half);
    envelope.closeSubpath();
    QColor fill = colour;
    fill.setAlpha(60);
    p.fillPath(envelope, fill);

    // The pitch, broken where unvoiced.
    const double span = std::log(range.high / range.low);
    auto yOf = [&](float f) {
        const double at = std::clamp(std::log(f / range.low) / span, 0.0, 1.0);
        // The log position is clamped, so pitches outside the range sit on a 4 px inset edge
        // instead of leaving the row.
        return row.bottom() - 4 - at * (row.height() - 8);
    };
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath pitch;
    bool drawing = false;
    for (size_t h = 0; h < c.pitchHz.size(); ++h) {
        const float f = c.pitchHz[h];
        // An unvoiced hop ends the current stroke, and the next voiced hop starts a new subpath
        // with moveTo.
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
    // The target line is drawn last, on top of the model's envelope and pitch.
    drawTarget(p, row, target, c.durationMs(), durationMs);
}

} // namespace

ReadingPicture::ReadingPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReadingPicture"));
    setMinimumHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReadingPicture::setModel(ReadingContour contour, std::vector<TargetStep> target)
{
    m_model = std::move(contour);
    m_target = std::move(target);
    update();
}

void ReadingPicture::setLearner(ReadingContour contour)
{
    m_learner = std::move(contour);
    update();
}

QSize ReadingPicture::sizeHint() const
{
    return {440, 200};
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
    // The longer reading fills the full width.
    const int duration = std::max(m_model.durationMs(), m_learner.durationMs());
    // The two rows split the height, with a 4 px gap between them.
    const double rowHeight = (area.height() - 4) / 2;
    drawRow(p, QRectF(area.left(), area.top(), area.width(), rowHeight), m_model, duration, QColor(30, 90, 200),
            tx(Text::RepeaterModelCaption), m_target);
    // The target caption appears only when there is a target, at the top left of the model row's
    // plot area, to the right of the captions.
    if (!m_target.empty()) {
        p.setPen(QColor(40, 40, 40));
        p.drawText(QRectF(area.left() + kCaptionWidth + 4, area.top() + 2, area.width(), rowHeight), Qt::AlignLeft | Qt::AlignTop,
                   tx(Text::RepeaterTargetCaption));
    }
    drawRow(p, QRectF(area.left(), area.top() + rowHeight + 4, area.width(), rowHeight), m_learner, duration,
            QColor(210, 70, 20), tx(Text::RepeaterLearnerCaption));
}

} // namespace talvora
