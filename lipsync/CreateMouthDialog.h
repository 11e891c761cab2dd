#pragma once

#include "model/MouthLook.h"

#include <QColor>
#include <QDialog>
#include <QWidget>

#include <vector>

class MouthLookColors;
class QGridLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class SliderEdit;

// The ten mouths of a generated mouth clip side by side, labelled.
class PhonemePreview : public QWidget {
    Q_OBJECT

public:
    explicit PhonemePreview(QWidget* parent = nullptr);
    void setMouths(int style, const MouthLook& look);
    // The mouth values of each cell.
    const std::vector<CartoonMouth>& mouths() const { return m_mouths; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CartoonMouth> m_mouths;
    MouthLook m_look;
    int m_style = 0;
};

// Chooses the style and look of a generated mouth clip; modeless, on top,
// and only goes away through Apply, Cancel or its close button.
class CreateMouthDialog : public QDialog {
    Q_OBJECT

public:
    explicit CreateMouthDialog(QWidget* parent = nullptr);

    int style() const;
    MouthLook look() const;
    void loadStyle(int style);
    void updatePreview();
    PhonemePreview* phonemePreview() const { return preview; }

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SliderEdit* addEditRow(QGridLayout* grid, int row, QLabel** label, const QString& text,
                           double min, double max, int decimals, double step,
                           const QString& tooltip);

    QComboBox* styleCombo = nullptr;
    SliderEdit* thicknessEdit = nullptr;
    SliderEdit* exaggerateEdit = nullptr;
    SliderEdit* maxOpenEdit = nullptr;
    SliderEdit* upperLiftEdit = nullptr;
    SliderEdit* taperEdit = nullptr;
    SliderEdit* moodEdit = nullptr;
    double smirk = 1.0;
    QLabel* upperLiftLabel = nullptr;
    QLabel* taperLabel = nullptr;
    MouthLookColors* colors = nullptr;
    QCheckBox* accentsBox = nullptr;
    PhonemePreview* preview = nullptr;
    bool updating = false;
    bool closed = false;
};
