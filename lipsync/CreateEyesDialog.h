#pragma once

#include "lipsync/EyeBuilder.h"

#include <QDialog>
#include <QWidget>

class LookColorButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class SliderEdit;

// Paints the eyes as the builder lays them out, shut by `closure` 0..1 and
// looking by `look` -1..1, fitted into the area.
void paintEyePreview(QPainter& painter, const QRectF& area, EyeStyle style, bool twoEyes,
                     EyeOptions options, double closure, double look);

// The eyes open, half shut, shut, looking left and right.
class EyePreview : public QWidget {
public:
    explicit EyePreview(QWidget* parent = nullptr);
    void setEyes(EyeStyle style, bool twoEyes, const EyeOptions& options);
    EyeStyle style() const { return m_style; }
    bool twoEyes() const { return m_twoEyes; }
    const EyeOptions& options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EyeStyle m_style = EyeStyleLids;
    bool m_twoEyes = true;
    EyeOptions m_options;
};

// Chooses the style and look of a generated eye clip; modeless, on top, and
// only goes away through Apply, Cancel or its close button.
class CreateEyesDialog : public QDialog {
    Q_OBJECT

public:
    explicit CreateEyesDialog(QWidget* parent = nullptr);

    EyeOptions options() const;
    EyeStyle style() const;
    bool twoEyes() const;
    QString hintText() const;
    EyePreview* eyePreview() const { return preview; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LookColorButton* addColorRow(int row, QWidget* label, const QString& tooltip);
    SliderEdit* addSliderRow(int row, QLabel** label, const QString& text, double value,
                             int decimals, double min, double max, double step,
                             const QString& tooltip);
    void updateVisibility();
    void updateHint();
    void updatePreview();

    class QGridLayout* grid = nullptr;
    QCheckBox* twoEyesBox = nullptr;
    QComboBox* styleCombo = nullptr;
    QCheckBox* irisBox = nullptr;
    QCheckBox* shineBox = nullptr;
    LookColorButton* lineButton = nullptr;
    LookColorButton* scleraButton = nullptr;
    LookColorButton* irisButton = nullptr;
    LookColorButton* pupilButton = nullptr;
    LookColorButton* lidButton = nullptr;
    LookColorButton* shineButton = nullptr;
    QLabel* lidLabel = nullptr;
    QLabel* spacingLabel = nullptr;
    QLabel* irisSizeLabel = nullptr;
    SliderEdit* thicknessEdit = nullptr;
    SliderEdit* eyeSizeEdit = nullptr;
    SliderEdit* eyeShapeEdit = nullptr;
    SliderEdit* spacingEdit = nullptr;
    SliderEdit* pupilSizeEdit = nullptr;
    SliderEdit* pupilShapeEdit = nullptr;
    SliderEdit* irisSizeEdit = nullptr;
    EyePreview* preview = nullptr;
    QLabel* hint = nullptr;
    bool updating = false;
    bool closing = false;
};
