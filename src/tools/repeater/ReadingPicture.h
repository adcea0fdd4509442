#pragma once
// The model reading above the learner's recording on one time scale: each as its loudness
// envelope with its pitch contour drawn over it, unvoiced parts left blank.
#include "tools/repeater/ReadingContour.h"

#include <QWidget>

namespace talvora {

class ReadingPicture : public QWidget {
    Q_OBJECT
public:
    explicit ReadingPicture(QWidget* parent = nullptr);

    void setModel(ReadingContour contour);
    void setLearner(ReadingContour contour);
    const ReadingContour& model() const { return m_model; }
    const ReadingContour& learner() const { return m_learner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReadingContour m_model;
    ReadingContour m_learner;
};

} // namespace talvora
