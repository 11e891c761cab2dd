/*
 * Asks for a stretch of a video in seconds and turns the answer into a start and a length. The
 * dialog's two spin boxes are tied together: the handler of the box the user moves rewrites the
 * other, so that the gap stays within maxLength, then refreshes the length label. chooseVideoRange
 * sits above it and decides whether a question is needed at all. It reaches the dialog only
 * through the runner it is given, whose signature askVideoRange matches.
 */
#include "widgets/VideoImportRangeDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDoubleSpinBox* secondsBox(double low, double high, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" s"));
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

VideoImportRangeDialog::VideoImportRangeDialog(double duration, double maxLength, QWidget* parent)
    : QDialog(parent)
    , duration(duration)
    , maxLength(std::max(maxLength, 0.1)) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Import Video \u2014 Choose Range"));
    const bool known = duration > 0.0;
    // The parameter maxLength hides the field of the same name, so this-> is needed to get the
    // value raised to at least 0.1.
    auto* info =
        new QLabel(known ? tr("This clip is %1 seconds long. Import at most %2 seconds.")
                               .arg(duration, 0, 'f', 1)
                               .arg(this->maxLength, 0, 'f', 0)
                         : tr("Could not determine clip length. Choose a start and end (at most %1 "
                              "seconds).")
                               .arg(this->maxLength, 0, 'f', 0),
                   this);
    info->setWordWrap(true);
    // With an unknown duration the boxes still need a ceiling: a maxLength of 30 gives 3600, one
    // of 400 gives 4000.
    const double upper = known ? duration : std::max(3600.0, 10.0 * this->maxLength);
    // Start stops 0.1 short of the ceiling to leave room for an end after it. A 95 s clip with a
    // maximum of 30 gets a start of 0 to 94.9 and an end of 0.1 to 95, and opens at 0 to 30.
    startBox = secondsBox(0.0, std::max(upper - 0.1, 0.0), 0.0, this);
    endBox = secondsBox(0.1, upper, std::min(this->maxLength, upper), this);
    lengthLabel = new QLabel(this);
    auto* form = new QFormLayout();
    form->addRow(tr("Start:"), startBox);
    form->addRow(tr("End:"), endBox);
    form->addRow(tr("Length:"), lengthLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connected after the boxes have their first values, so construction triggers neither handler
    // and the label has to be filled by hand below.
    connect(startBox, &QDoubleSpinBox::valueChanged, this, &VideoImportRangeDialog::startChanged);
    connect(endBox, &QDoubleSpinBox::valueChanged, this, &VideoImportRangeDialog::endChanged);
    updateLengthLabel();
    resize(420, sizeHint().height());
}

double VideoImportRangeDialog::startSeconds() const {
    return startBox->value();
}

double VideoImportRangeDialog::endSeconds() const {
    return endBox->value();
}

// Keeps the new start and moves the end. With a maximum of 30, moving the start of 0–30 to 50
// gives an end of 50.1; moving the start of 50–60 back to 10 gives an end of 40.
void VideoImportRangeDialog::startChanged() {
    if (m_adjusting)
        return;
    m_adjusting = true;
    const double s = startBox->value();
    double e = endBox->value();
    if (s >= e)
        e = s + 0.1;
    if (e - s > maxLength)
        e = s + maxLength;
    if (duration > 0.0)
        e = std::min(e, duration);
    if (e - s > maxLength)
        e = s + maxLength;
    // setValue emits valueChanged at once, which enters endChanged. The flag makes that call
    // return early, so it cannot move the start the user is editing.
    endBox->setValue(e);
    m_adjusting = false;
    updateLengthLabel();
}

// Mirror of startChanged: the new end stands and the start follows. From 20–40, an end of 10 gives
// a start of 9.9, and an end of 60 with a maximum of 30 gives a start of 30.
void VideoImportRangeDialog::endChanged() {
    if (m_adjusting)
        return;
    m_adjusting = true;
    const double e = endBox->value();
    double s = startBox->value();
    if (e <= s)
        s = std::max(e - 0.1, 0.0);
    // No floor at 0 is needed here: e - maxLength is larger than the old start, which is itself at
    // least 0.
    if (e - s > maxLength)
        s = e - maxLength;
    startBox->setValue(s);
    m_adjusting = false;
    updateLengthLabel();
}

void VideoImportRangeDialog::updateLengthLabel() {
    lengthLabel->setText(tr("%1 s (max %2 s)")
                             .arg(endBox->value() - startBox->value(), 0, 'f', 2)
                             .arg(maxLength, 0, 'f', 0));
}

// Blocks until the dialog closes. start and end are written only when it is accepted.
bool askVideoRange(double duration, double maxLength, double& start, double& end) {
    VideoImportRangeDialog dialog(duration, maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    start = dialog.startSeconds();
    end = dialog.endSeconds();
    return true;
}

// start and length are written before the question is asked, so they mean nothing to the caller
// after a false return.
bool chooseVideoRange(double duration, const VideoRangeRunner& ask,
                      const std::function<void(const QString&)>& tell, double& start,
                      double& length) {
    constexpr double maxSeconds = 30.0;
    // Lengths up to this are taken whole: a probe rounds the last frame.
    constexpr double wholeSeconds = 30.05;
    constexpr double shortestRange = 0.05;
    start = 0.0;
    length = duration;
    // A duration of 30.02 is taken whole and keeps that length; 30.2 leads to the question, and so
    // does an unknown duration.
    if (duration > 0.0 && duration <= wholeSeconds)
        return true;
    double end = 0.0;
    if (!ask(duration, maxSeconds, start, end))
        return false;
    length = end - start;
    // This also catches an end that lies before the start, where the length is negative.
    if (length <= shortestRange) {
        tell(VideoImportRangeDialog::tr("Choose a range longer than a fraction of a second."));
        return false;
    }
    // The start is kept and the tail cut: a runner's 5 to 40 becomes 30 seconds from 5.
    if (length > wholeSeconds)
        length = maxSeconds;
    return true;
}
