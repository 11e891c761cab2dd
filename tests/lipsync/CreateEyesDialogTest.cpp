#include "lipsync/CreateEyesDialog.h"

#include "color/ColorPickerPopup.h"
#include "lipsync/LookColorButton.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QCheckBox* box(QWidget& dialog, const char* text) {
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>())
        if (check->text() == QLatin1String(text))
            return check;
    return nullptr;
}

// Sliders in row order: thickness, eye size, eye shape, spacing, pupil size,
// pupil shape, iris size. Colour buttons: line, sclera, iris, pupil, lid, shine.
struct Controls {
    explicit Controls(CreateEyesDialog& dialog)
        : sliders(dialog.findChildren<SliderEdit*>())
        , colors(dialog.findChildren<LookColorButton*>())
        , style(dialog.findChild<QComboBox*>())
        , twoEyes(box(dialog, "Two eyes"))
        , iris(box(dialog, "Iris"))
        , shine(box(dialog, "Shine")) {}
    QList<SliderEdit*> sliders;
    QList<LookColorButton*> colors;
    QComboBox* style;
    QCheckBox* twoEyes;
    QCheckBox* iris;
    QCheckBox* shine;
};

bool shown(QWidget* widget) {
    return widget->isVisibleTo(widget->window());
}

TEST(CreateEyesDialog, RowsFollowTheChoices) {
    CreateEyesDialog dialog;
    dialog.show();
    Controls c(dialog);
    ASSERT_EQ(c.sliders.size(), 7);
    ASSERT_EQ(c.colors.size(), 6);
    ASSERT_TRUE(c.twoEyes && c.iris && c.shine && c.style);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.style(), EyeStyleLids);
    EXPECT_TRUE(dialog.twoEyes());
    const EyeOptions defaults = EyeOptions::defaults();
    EXPECT_DOUBLE_EQ(dialog.options().spacing, defaults.spacing);
    EXPECT_EQ(dialog.options().irisColor, defaults.irisColor);
    EXPECT_TRUE(dialog.hintText().startsWith("Apply builds both eyes"));

    // One eye: no spacing row, the single-eye hint, a preview of one eye.
    c.twoEyes->setChecked(false);
    EXPECT_FALSE(shown(c.sliders[3]));
    EXPECT_TRUE(dialog.hintText().startsWith("Apply builds an eye clip"));
    EXPECT_FALSE(dialog.eyePreview()->twoEyes());

    // Iris and Shine hide their colours (and the iris its size).
    c.iris->setChecked(false);
    EXPECT_FALSE(shown(c.colors[2]));
    EXPECT_FALSE(shown(c.sliders[6]));
    EXPECT_FALSE(dialog.eyePreview()->options().iris);
    c.shine->setChecked(false);
    EXPECT_FALSE(shown(c.colors[5]));
    EXPECT_TRUE(shown(c.colors[3]));

    // A style change resets the two shapes; Flatten has no lid colour.
    c.sliders[2]->setValueAndNotify(0.1);
    c.sliders[5]->setValueAndNotify(0.9);
    EXPECT_DOUBLE_EQ(dialog.eyePreview()->options().eyeShape, 0.1);
    c.style->setCurrentIndex(1);
    EXPECT_EQ(dialog.style(), EyeStyleFlatten);
    EXPECT_EQ(dialog.eyePreview()->style(), EyeStyleFlatten);
    EXPECT_DOUBLE_EQ(dialog.options().eyeShape, 0.6);
    EXPECT_DOUBLE_EQ(dialog.options().pupilShape, 0.5);
    EXPECT_FALSE(shown(c.colors[4]));
    c.style->setCurrentIndex(2);
    EXPECT_TRUE(shown(c.colors[4]));
}

// A picked colour reaches the swatch, the options and the preview at once;
// opening the picker changes nothing.
TEST(CreateEyesDialog, ColourPickersWriteThrough) {
    CreateEyesDialog dialog;
    dialog.show();
    Controls c(dialog);
    LookColorButton* lid = c.colors[4];
    const QImage before = lid->icon().pixmap(40, 18).toImage();
    lid->click();
    ColorPickerPopup* picker = lid->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(dialog.options().lidColor, EyeOptions::defaults().lidColor);
    emit picker->primaryColorChanged(QColor(10, 200, 30));
    EXPECT_EQ(dialog.options().lidColor, QColor(10, 200, 30));
    EXPECT_EQ(dialog.eyePreview()->options().lidColor, QColor(10, 200, 30));
    EXPECT_NE(lid->icon().pixmap(40, 18).toImage(), before);
    picker->closePopup();
    lid->click();
    EXPECT_EQ(lid->picker(), picker) << "the picker is made once";
    picker->closePopup();
}

TEST(CreateEyesDialog, OnlyApplyCancelOrCloseEndIt) {
    CreateEyesDialog dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }));
    for (QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Apply"))
            button->click();
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
}

// The preview paints what the builder lays out: the shut pixel eye is only
// cells, the open one shows its pupil.
TEST(CreateEyesDialog, PreviewPaintsTheBuilderLayout) {
    EyeOptions options = EyeOptions::defaults();
    options.pupilColor = QColor(255, 0, 0);
    options.iris = false;
    options.shine = false;
    const auto paint = [&](EyeStyle style, double closure, int y = 100) {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintEyePreview(painter, QRectF(0, 0, 200, 200), style, false, options, closure, 0);
        return image.pixelColor(100, y);
    };
    EXPECT_EQ(paint(EyeStylePixel, 0), QColor(255, 0, 0));
    EXPECT_EQ(paint(EyeStylePixel, 1), options.lineColor) << "middle row when shut";
    EXPECT_EQ(paint(EyeStyleLids, 0), QColor(255, 0, 0));
    // Shut, the upper lid covers the eye down to just below its centre.
    EXPECT_EQ(paint(EyeStyleLids, 1, 88), options.lidColor);
    EXPECT_EQ(paint(EyeStyleLids, 0, 88), QColor(255, 0, 0));
}

} // namespace
