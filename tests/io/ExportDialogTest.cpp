/*
 * Checks the export settings arithmetic and then the two dialogs that show its results. The plain
 * tests cover fit scales, output sizes, frame counts, size estimates and free file names without
 * building a widget. The dialog tests drive the child widgets directly and read the outcome back
 * from labels, from the settings the dialog returns and from QSettings. That store outlives a
 * dialog, so the fixture clears its export group before building one; otherwise choices accepted
 * in one test would become the starting values of the next. Refused input is checked by answering
 * the message box and confirming that the dialog was not accepted.
 */
#include "io/ExportDialog.h"
#include "ModalAnswer.h"
#include "io/ExportScalePopup.h"
#include "io/ExportSettings.h"
#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ExportSettings, ScaleToFitMatchesTheWidthOrFitsTheBox) {
    struct Case {
        int w, h, boxW, boxH, percent;
    };
    // The tighter side normally decides: 1000x1000 in 1920x1080 is limited by height, 1080 / 1000
    // = 108 %. Results stay between 10 and 400, so 100x100 in a 4K box gives 400 and not 2160. For
    // 1900x1080 the height alone would give 100, but the width ratio 1920 / 1900 wins with 101,
    // although the result is then slightly taller than the box.
    const Case cases[] = {
        {1920, 1080, 1920, 1080, 100}, {1920, 1080, 3840, 2160, 200},
        {1000, 1000, 1920, 1080, 108}, {100, 100, 3840, 2160, 400},
        {20000, 100, 1920, 1080, 10},  {1900, 1080, 1920, 1080, 101}, // within 2 %: the width
        {1080, 1920, 1920, 1080, 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleToFit(c.w, c.h, c.boxW, c.boxH), c.percent) << c.w << "x" << c.h;
}

TEST(ExportSettings, PresetsSizesAndFrameCounts) {
    ExportSettings s;
    s.preset = ExportSettings::Draft;
    EXPECT_EQ(s.outputScalePercent(1920, 1080), 50);
    // Odd results go up to the next even number: 1921 at 50 % is 960.5, rounded to 961 and then
    // raised to 962. The rendered size below stops at 961.
    EXPECT_EQ(evenOutputSize(1920, 1080, 50), QSize(960, 540));
    EXPECT_EQ(evenOutputSize(1921, 1081, 50), QSize(962, 542));
    EXPECT_EQ(renderedSize(1921, 1081, 0.5), QSize(961, 541));
    s.preset = ExportSettings::Custom;
    // A custom scale below the minimum is raised to 10, and an unknown preset number falls back to
    // 100 %.
    s.customScale = 5;
    EXPECT_EQ(s.outputScalePercent(1920, 1080), 10);
    s.preset = 77;
    EXPECT_EQ(s.outputScalePercent(1920, 1080), 100);

    // The range includes both ends, so 3 to 5 is three frames. An end beyond the scene is cut to
    // its length, making 3 to 50 of 10 frames 3 to 10, or eight. A start beyond the scene leaves
    // nothing.
    s.allFrames = false;
    s.fromFrame = 3;
    s.toFrame = 5;
    EXPECT_EQ(s.frameCount(10), 3);
    s.toFrame = 50;
    EXPECT_EQ(s.frameCount(10), 8);
    s.fromFrame = 12;
    EXPECT_EQ(s.frameCount(10), 0);
    // With all frames chosen, the leftover range of 12 to 50 is ignored, and an empty scene still
    // counts as one frame.
    s.allFrames = true;
    EXPECT_EQ(s.frameCount(0), 1);
}

TEST(ExportSettings, EstimatesHoldBeyondThirtyTwoBits) {
    ExportSettings s;
    s.format = ExportSettings::ImageSequence;
    s.preset = ExportSettings::Fit4K;
    // 2.5 bytes per pixel over 1000 frames of 3840x2160 come to 20736000000, which no 32-bit
    // integer holds. The cast on the first factor makes the whole product 64-bit. Transparency
    // raises the rate to 3.5 bytes.
    EXPECT_EQ(s.estimatedBytes(1920, 1080, 1000, 24), qint64(3840) * 2160 * 5 / 2 * 1000);
    s.transparent = true;
    EXPECT_EQ(s.estimatedBytes(1920, 1080, 1000, 24), qint64(3840) * 2160 * 7 / 2 * 1000);
    s.format = ExportSettings::Gif;
    s.preset = ExportSettings::Scene;
    // 100 x 100 pixels x 10 frames at 0.35 bytes each.
    EXPECT_EQ(s.estimatedBytes(100, 100, 10, 24), 35000);
    // One second of 1080p at 30 fps: 35 Mbit/s of video and 192000 bytes of sound.
    s.format = ExportSettings::Video;
    EXPECT_EQ(s.estimatedBytes(1920, 1080, 30, 30), 35000000 / 8 + 192000);
    // An unknown format yields an estimate of zero.
    s.format = 9;
    EXPECT_EQ(s.estimatedBytes(1920, 1080, 30, 30), 0);
}

TEST(ExportSettings, ByteSizesReadWithAPoint) {
    // The unit is picked before rounding: 1048575 bytes are still under one MB, so 1023.999 KB
    // prints as 1024.0 KB. Gigabytes get two decimals, the smaller units one.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {qint64(20736000000), "19.31 GB"},
    };
    // German writes a decimal comma, so a formatter following the default locale would fail here.
    // EXPECT does not leave the test on a mismatch, so the reset below still runs.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatByteSize(bytes), QString::fromLatin1(text)) << bytes;
    QLocale::setDefault(QLocale::c());
}

TEST(ExportSettings, TakenDestinationsGetTheNextFreeNumber) {
    const QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("Untitled.mp4"));
    EXPECT_EQ(uniqueDestinationPath(video), video);
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement. With the plain name and number 2 both taken, 3 is the first free one.
    QFile(video).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Untitled 2.mp4"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(uniqueDestinationPath(video), dir.filePath(QStringLiteral("Untitled 3.mp4")));

    const QString sequence = dir.filePath(QStringLiteral("Untitled_sequence"));
    QDir().mkpath(sequence);
    EXPECT_FALSE(destinationOccupied(sequence)) << "an empty folder is free";
    QFile(sequence + QStringLiteral("/a.png")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(destinationOccupied(sequence));
    EXPECT_EQ(uniqueDestinationPath(sequence), dir.filePath(QStringLiteral("Untitled_sequence 2")));
    EXPECT_EQ(uniqueDestinationPath(QString()), QString());
}

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(QStringLiteral("export"));
        dialog = std::make_unique<ExportDialog>();
        dialog->setSceneSize(1920, 1080);
        dialog->setTotalFrames(24);
        dialog->setProjectName(QString());
        dialog->setExportFolder(folder.path());
        dialog->setFps(12);
        dialog->setInitialFormat(0);
    }

    // A value typed and committed, as the field reports it when left.
    static void type(NumericLineEdit* field, int value) {
        field->setValue(value);
        emit field->valueChanged(value, false);
    }

    QTemporaryDir folder;
    std::unique_ptr<ExportDialog> dialog;
};

TEST_F(ExportDialogTest, FirstRunShowsTheSceneAsAnMp4OfEveryFrame) {
    EXPECT_EQ(dialog->formatBox->currentData().toInt(), 0);
    EXPECT_EQ(dialog->presetBox->currentData().toInt(), 1);
    EXPECT_EQ(dialog->scaleField->text(), QStringLiteral("100"));
    EXPECT_FALSE(dialog->scaleField->isEnabled());
    EXPECT_TRUE(dialog->allFramesBox->isChecked());
    EXPECT_FALSE(dialog->fromField->isEnabled());
    EXPECT_EQ(int(dialog->toField->value()), 24);
    // The dialog has not been shown, so isVisible() would be false for any child; isHidden() tells
    // whether this field itself was hidden.
    EXPECT_TRUE(dialog->numberingField->isHidden());
    EXPECT_FALSE(dialog->transparentBox->isEnabled());
    EXPECT_EQ(QDir::fromNativeSeparators(dialog->destinationField->text()),
              folder.filePath(QStringLiteral("Untitled.mp4")));
    EXPECT_EQ(dialog->summary->text(),
              QString::fromUtf8("Scene: 1920 × 1080 px\nOutput: 1920 × 1080 px\nFrames: 24"));
    EXPECT_EQ(dialog->exportButton->objectName(), QStringLiteral("ExportConfirmButton"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Animation"));

    // Without an export folder, or with one that has gone, the first of the
    // desktop, videos and pictures folders that exists, else home.
    const auto suggested = [] {
        ExportDialog fresh;
        fresh.setExportFolder(QDir::home().filePath(QStringLiteral("gone")));
        fresh.setProjectName(QStringLiteral("Walk"));
        return QFileInfo(QDir::fromNativeSeparators(fresh.destinationField->text())).absolutePath();
    };
    const auto location = [](QStandardPaths::StandardLocation where) {
        return QStandardPaths::writableLocation(where);
    };
    // Holds only while none of the three candidate folders exists.
    EXPECT_EQ(suggested(), QDir::homePath());
    // Created from lowest to highest priority, so each new folder must take over from the one made
    // before it.
    for (const auto made : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
                            QStandardPaths::DesktopLocation}) {
        ASSERT_TRUE(QDir().mkpath(location(made)));
        EXPECT_EQ(suggested(), location(made));
    }
    for (const auto made : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
                            QStandardPaths::DesktopLocation})
        QDir(location(made)).removeRecursively();
}

TEST_F(ExportDialogTest, FormatPresetAndRangeFollowTheUser) {
    // Entries are found by their stored data, which keeps the test independent of their order in
    // the list.
    dialog->formatBox->setCurrentIndex(dialog->formatBox->findData(2));
    EXPECT_TRUE(dialog->transparentBox->isEnabled());
    EXPECT_FALSE(dialog->transparentBox->isChecked());
    EXPECT_FALSE(dialog->numberingField->isHidden());
    EXPECT_EQ(QDir::fromNativeSeparators(dialog->destinationField->text()),
              folder.filePath(QStringLiteral("Untitled_sequence")));

    dialog->setSceneSize(1000, 1000);
    dialog->presetBox->setCurrentIndex(dialog->presetBox->findData(2));
    EXPECT_EQ(dialog->scaleField->text(), QStringLiteral("108"));
    EXPECT_TRUE(dialog->summary->text().contains(QString::fromUtf8("Output: 1080 × 1080 px")));
    EXPECT_TRUE(dialog->summary->text().endsWith(QString::fromUtf8("(fits within 1920 × 1080)")));
    dialog->presetBox->setCurrentIndex(dialog->presetBox->findData(4));
    EXPECT_TRUE(dialog->scaleField->isEnabled());
    EXPECT_TRUE(dialog->scaleUnit->text().endsWith(QStringLiteral("(uniform)")));

    dialog->allFramesBox->setChecked(false);
    EXPECT_TRUE(dialog->fromField->isEnabled());
    // Frames 10 to 24 make 15, and the numbering starts at the chosen first frame.
    type(dialog->fromField, 10);
    EXPECT_EQ(dialog->numberingField->text(), QStringLiteral("10"));
    EXPECT_TRUE(dialog->summary->text().endsWith(QStringLiteral("Frames: 15")));
}

TEST_F(ExportDialogTest, BadChoicesKeepItOpenAndExportRemembersThem) {
    dialog->allFramesBox->setChecked(false);
    type(dialog->fromField, 5);
    type(dialog->toField, 3);
    dialog->show();
    {
        // The helper is in place before the click, and the wait allows for a message that arrives
        // after the click has returned.
        ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
        QTest::mouseClick(dialog->exportButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.messages.size() == 1; }));
        EXPECT_EQ(
            answer.messages.front(),
            QStringLiteral("Export Animation: The start frame must be before the end frame."));
    }
    EXPECT_TRUE(dialog->isVisible());
    // Rejected is also the initial result of a QDialog, so the visibility check is what shows that
    // it stayed open.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    type(dialog->toField, 8);
    dialog->formatBox->setCurrentIndex(dialog->formatBox->findData(1));
    dialog->transparentBox->setChecked(true);
    QTest::mouseClick(dialog->exportButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const ExportSettings s = dialog->settings();
    EXPECT_EQ(s.format, 1);
    EXPECT_TRUE(s.transparent);
    EXPECT_FALSE(s.allFrames);
    EXPECT_EQ(s.fromFrame, 5);
    EXPECT_EQ(s.toFrame, 8);
    EXPECT_EQ(s.destination, folder.filePath(QStringLiteral("Untitled.gif")));

    QSettings store;
    EXPECT_EQ(store.value(QStringLiteral("export/format")).toInt(), 1);
    EXPECT_EQ(store.value(QStringLiteral("export/lastGif")).toString(), s.destination);
    // No initial format is set on this dialog, so what it shows comes from the stored choices.
    ExportDialog next;
    EXPECT_EQ(next.formatBox->currentData().toInt(), 1);
    EXPECT_TRUE(next.transparentBox->isChecked());
    EXPECT_FALSE(next.allFramesBox->isChecked());
}

TEST(ExportScalePopup, ShowsTheSavedSizeAndRefusesScalesOutOfRange) {
    ExportScalePopup popup;
    popup.setSceneSize(1921, 1081);
    popup.scaleField->setText(QStringLiteral("50"));
    // Half of 1921x1081 appears as 961x541, rounded but not raised to even numbers.
    EXPECT_EQ(popup.outputLabel->text(),
              QString::fromUtf8("Scene: 1921 × 1081 px\nOutput: 961 × 541 px"));
    popup.show();
    popup.scaleField->setText(QStringLiteral("5"));
    {
        ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
        QTest::mouseClick(popup.okButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.messages.size() == 1; }));
        EXPECT_EQ(answer.messages.front(),
                  QStringLiteral("Export Scale: Please choose a scale between 10% and 400%."));
    }
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    // The same popup accepts a valid scale after the refusal.
    popup.scaleField->setText(QStringLiteral("250"));
    QTest::mouseClick(popup.okButton, Qt::LeftButton);
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.scalePercent(), 250);
}

} // namespace
