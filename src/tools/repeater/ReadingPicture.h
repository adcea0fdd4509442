#pragma once
// The model reading above the learner's recording on one time scale: each as its loudness
// envelope with its pitch contour drawn over it, unvoiced parts left blank.
#include "tools/repeater/ReadingContour.h"

#include <QWidget>

#include <vector>

namespace talvora {

// The melody a teacher would mark for the model reading: from `ms` (on the model contour's
// time scale) a syllable high (+1) or low (-1), a long vowel changing halfway.
struct TargetStep {
    int ms = 0;
    int startLevel = -1;
    int endLevel = -1;
};

class ReadingPicture : public QWidget {
    Q_OBJECT
public:
    explicit ReadingPicture(QWidget* parent = nullptr);

    // The model reading with its target melody, drawn over it as a thin step line.
    void setModel(ReadingContour contour, std::vector<TargetStep> target = {});
    const std::vector<TargetStep>& target() const { return m_target; }
    void setLearner(ReadingContour contour);
    const ReadingContour& model() const { return m_model; }
    const ReadingContour& learner() const { return m_learner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReadingContour m_model;
    std::vector<TargetStep> m_target;
    ReadingContour m_learner;
};

} // namespace talvora
