/*
 * Lets the user choose format, size, frame range and destination for an animation export, and
 * keeps the choice in m_settings once onExportPressed has checked it. While the dialog is open the
 * widgets hold the live values: settingsFromWidgets reads them into an ExportSettings, and
 * syncWidgetsFromSettings goes the other way. Changes to format, scale or range lead to
 * updateSummary, which works out output size, frame count and free space again. Scene size, frame
 * count, fps, project name and folder come in through the setters, and QSettings is written only
 * when an export is accepted.
 */
#include "io/ExportDialog.h"

#include "io/StartFolders.h"

#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>

namespace {

NumericLineEdit* integerField(QWidget* parent, int bottom, int top, int value, int width) {
    auto* field = new NumericLineEdit(parent);
    field->useIntegerValidator();
    field->setDecimals(0);
    field->setRange(bottom, top);
    field->setValue(value);
    field->setFixedWidth(width);
    return field;
}

int intOf(const NumericLineEdit* field) {
    // Rounds to the nearest integer instead of truncating, so a stored 99.9999 reads as 100.
    return int(std::lround(field->value()));
}

void selectByData(QComboBox* box, int data) {
    // findData gives -1 for a value the box does not offer; the current entry then stays, so an
    // outdated stored number cannot blank the selection.
    const int index = box->findData(data);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Free bytes of the volume holding the path's folder (or its nearest
// existing parent); 0 when unknown.
qint64 availableBytesFor(const QString& folder) {
    QDir dir(folder);
    while (!dir.exists() && !dir.isRoot() && dir.cdUp()) {
    }
    const QStorageInfo storage(dir.absolutePath());
    // Callers compare only when the result is above 0, so an unknown volume raises no space
    // warning.
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

const char* const group = "export";

} // namespace

ExportDialog::ExportDialog(QWidget* parent)
    : QDialog(parent) {
    buildWidgets();
    setModal(true);
    setResult(QDialog::Rejected);
    // The stored values go into the widgets before any signal is connected, so the handlers below
    // do not run for them; the update calls that follow do that work once, by hand.
    loadSettings();
    syncWidgetsFromSettings();
    updateForFormat();
    updateDestination();
    updateSummary();

    // pressed fires as the button goes down, not on release. Enter works as well, because the
    // dialog clicks its default button and click() emits pressed too.
    connect(exportButton, &QPushButton::pressed, this, &ExportDialog::onExportPressed);
    connect(cancelButton, &QPushButton::pressed, this, &QDialog::reject);
    connect(browseButton, &QPushButton::pressed, this, &ExportDialog::browse);
    // A new format replaces the destination with a default name for that format. A file name
    // picked by hand is lost, but its folder survives in m_browseFolder.
    connect(formatBox, &QComboBox::currentIndexChanged, this, [this] {
        updateForFormat();
        updateDestination();
    });
    connect(presetBox, &QComboBox::currentIndexChanged, this, &ExportDialog::updateForPreset);
    // With any other preset the field is written by updateForPreset, which refreshes the summary
    // itself, so only typed Custom values matter here.
    connect(scaleField, &NumericLineEdit::valueChanged, this, [this] {
        if (presetBox->currentData().toInt() == ExportSettings::Custom)
            updateSummary();
    });
    connect(transparentBox, &QCheckBox::toggled, this, &ExportDialog::updateSummary);
    connect(allFramesBox, &QCheckBox::toggled, this, [this] {
        updateRangeEnabled();
        updateFileNumbering();
        updateSummary();
    });
    connect(fromField, &NumericLineEdit::valueChanged, this, [this] {
        updateFileNumbering();
        updateSummary();
    });
    connect(toField, &NumericLineEdit::valueChanged, this, &ExportDialog::updateSummary);
    connect(numberingField, &NumericLineEdit::valueChanged, this, &ExportDialog::updateSummary);
    // toggled was not connected while the stored state was loaded, so the range fields get their
    // enabled state here.
    updateRangeEnabled();
}

void ExportDialog::buildWidgets() {
    setWindowTitle(tr("Export Animation"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    formatBox = new QComboBox(this);
    // Every entry carries its enum value as item data, and lookups go by that data. Entries can be
    // reordered or translated without changing what stored settings mean.
    formatBox->addItem(tr("Video (MP4)"), int(ExportSettings::Video));
    formatBox->addItem(tr("GIF"), int(ExportSettings::Gif));
    formatBox->addItem(tr("PNG Image Sequence"), int(ExportSettings::ImageSequence));
    presetBox = new QComboBox(this);
    presetBox->addItem(tr("Draft (50%)"), int(ExportSettings::Draft));
    presetBox->addItem(tr("Scene (100%)"), int(ExportSettings::Scene));
    presetBox->addItem(tr("Fit within 1080p (1920×1080)"), int(ExportSettings::Fit1080p));
    presetBox->addItem(tr("Fit within 4K (3840×2160)"), int(ExportSettings::Fit4K));
    presetBox->addItem(tr("Custom"), int(ExportSettings::Custom));
    // The limits 10 and 400 recur in the clamps of loadSettings and settingsFromWidgets; change
    // them together.
    scaleField = integerField(this, 10, 400, 100, 100);
    scaleUnit = new QLabel(tr("% of scene size"), this);
    summary = new QLabel(this);
    summary->setWordWrap(true);
    destinationField = new QLineEdit(this);
    destinationField->setReadOnly(true);
    destinationField->setMinimumWidth(280);
    destinationField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    browseButton = new QPushButton(tr("Browse…"), this);
    transparentBox = new QCheckBox(tr("Transparent background"), this);
    allFramesBox = new QCheckBox(tr("All frames"), this);
    allFramesBox->setChecked(true);
    fromLabel = new QLabel(tr("From frame:"), this);
    // The range is a placeholder of one frame until setTotalFrames supplies the real count.
    fromField = integerField(this, 1, 1, 1, 80);
    toLabel = new QLabel(tr("To frame:"), this);
    toField = integerField(this, 1, 1, 1, 80);
    numberingLabel = new QLabel(tr("File numbering starts at:"), this);
    numberingField = integerField(this, 0, 999999, 1, 80);
    cancelButton = new QPushButton(tr("Cancel"), this);
    exportButton = new QPushButton(tr("Export"), this);
    exportButton->setObjectName(QStringLiteral("ExportConfirmButton"));
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    exportButton->setDefault(true);

    // Built with the dialog as parent, the grid becomes its layout; the row layouts added further
    // down pass into its ownership, so none needs deleting.
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(tr("Format:"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(formatBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Size preset:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(presetBox, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Scale:"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(scaleField, 2, 1);
    grid->addWidget(scaleUnit, 2, 2);
    grid->addWidget(summary, 3, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Destination:"), this), 4, 0, Qt::AlignRight);
    grid->addWidget(destinationField, 4, 1);
    grid->addWidget(browseButton, 4, 2);
    grid->addWidget(transparentBox, 5, 0, 1, 3);
    grid->addWidget(allFramesBox, 6, 0, 1, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(fromLabel);
    range->addWidget(fromField);
    range->addSpacing(12);
    range->addWidget(toLabel);
    range->addWidget(toField);
    range->addStretch();
    grid->addLayout(range, 7, 0, 1, 3);
    auto* numbering = new QHBoxLayout;
    numbering->addWidget(numberingLabel);
    numbering->addWidget(numberingField);
    numbering->addStretch();
    grid->addLayout(numbering, 8, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(exportButton);
    grid->addLayout(buttons, 9, 0, 1, 3);
}

void ExportDialog::loadSettings() {
    QSettings store;
    store.beginGroup(QLatin1String(group));
    m_settings.format = store.value(QStringLiteral("format"), 0).toInt();
    m_settings.preset = store.value(QStringLiteral("preset"), 1).toInt();
    // Only the scale is clamped on loading. An unknown format or preset is dealt with later by
    // selectByData, which ignores it.
    m_settings.customScale =
        std::clamp(store.value(QStringLiteral("customScale"), 100).toInt(), 10, 400);
    m_settings.transparent = store.value(QStringLiteral("transparent"), false).toBool();
    m_settings.allFrames = store.value(QStringLiteral("allFrames"), true).toBool();
    m_settings.fromFrame = store.value(QStringLiteral("fromFrame"), 1).toInt();
    m_settings.toFrame = store.value(QStringLiteral("toFrame"), 1).toInt();
    m_settings.fileNumberStart = store.value(QStringLiteral("fileNumberStart"), 1).toInt();
}

void ExportDialog::storeSettings() const {
    QSettings store;
    store.beginGroup(QLatin1String(group));
    static const char* const lastKeys[] = {"lastMp4", "lastGif", "lastSequenceDir"};
    const int format = m_settings.format;
    // The format number is the index: 0 writes lastMp4 and 2 writes lastSequenceDir, so the array
    // must keep the order of the format values. A number outside 0..2 goes to the general key
    // instead of reading past the array.
    store.setValue(QLatin1String(format >= 0 && format <= 2 ? lastKeys[format] : "lastDestination"),
                   m_settings.destination);
    store.setValue(QStringLiteral("format"), m_settings.format);
    store.setValue(QStringLiteral("preset"), m_settings.preset);
    store.setValue(QStringLiteral("customScale"), m_settings.customScale);
    store.setValue(QStringLiteral("transparent"), m_settings.transparent);
    store.setValue(QStringLiteral("allFrames"), m_settings.allFrames);
    store.setValue(QStringLiteral("fromFrame"), m_settings.fromFrame);
    store.setValue(QStringLiteral("toFrame"), m_settings.toFrame);
    store.setValue(QStringLiteral("fileNumberStart"), m_settings.fileNumberStart);
}

void ExportDialog::setSceneSize(int width, int height) {
    // Sizes below 1 become 1, so the scale calculation never gets an empty scene. updateForPreset
    // must follow because a preset's percentage is computed from the scene size.
    m_sceneWidth = std::max(width, 1);
    m_sceneHeight = std::max(height, 1);
    updateForPreset();
}

void ExportDialog::setTotalFrames(int count) {
    // At least one frame, so that the ranges below are never inverted and some frame range can
    // pass the check in onExportPressed.
    m_totalFrames = std::max(count, 1);
    fromField->setRange(1, m_totalFrames);
    toField->setRange(1, m_totalFrames);
    // Any range loaded or typed earlier gives way to the whole animation; call this before
    // restoring a narrower one.
    m_settings.fromFrame = 1;
    m_settings.toFrame = m_totalFrames;
    fromField->setValue(1);
    toField->setValue(m_totalFrames);
    updateFileNumbering();
    updateSummary();
}

void ExportDialog::setProjectName(const QString& name) {
    m_projectName = name.isEmpty() ? QStringLiteral("Untitled") : name;
    updateDestination();
}

void ExportDialog::setExportFolder(const QString& folder) {
    // A remembered folder may since have gone.
    m_exportFolder = QFileInfo(folder).isDir() ? QDir::fromNativeSeparators(folder) : QString();
    // defaultDestination prefers m_browseFolder, so it has to be reset too, or a folder browsed to
    // earlier would hide the new one.
    m_browseFolder = m_exportFolder;
    updateDestination();
}

void ExportDialog::setFps(int fps) {
    m_fps = std::max(fps, 1);
    updateSummary();
}

void ExportDialog::setInitialFormat(int format) {
    m_settings.format = format;
    // Rewrites every widget from m_settings, so values typed but not yet exported are lost. The
    // two updates after it are explicit because the box emits nothing when the format was already
    // selected.
    syncWidgetsFromSettings();
    updateForFormat();
    updateDestination();
}

QString ExportDialog::defaultDestination(int format) const {
    // The folder last browsed to wins, then the export folder, and only when both are empty does
    // startFolder choose one.
    const QString folder = !m_browseFolder.isEmpty()   ? m_browseFolder
                           : !m_exportFolder.isEmpty() ? m_exportFolder
                                                       : startFolder({}, StartFolderUse::Videos);
    const QDir dir(folder);
    switch (format) {
    case ExportSettings::Video:
        return uniqueDestinationPath(dir.filePath(m_projectName + QStringLiteral(".mp4")));
    case ExportSettings::Gif:
        return uniqueDestinationPath(dir.filePath(m_projectName + QStringLiteral(".gif")));
    case ExportSettings::ImageSequence:
        // A sequence is given a folder name without an extension: project Walk asks for
        // Walk_sequence, where video asks for Walk.mp4.
        return uniqueDestinationPath(dir.filePath(m_projectName + QStringLiteral("_sequence")));
    default:
        return folder;
    }
}

void ExportDialog::syncWidgetsFromSettings() {
    selectByData(formatBox, m_settings.format);
    selectByData(presetBox, m_settings.preset);
    scaleField->setValue(m_settings.customScale);
    transparentBox->setChecked(m_settings.transparent);
    allFramesBox->setChecked(m_settings.allFrames);
    fromField->setValue(m_settings.fromFrame);
    toField->setValue(m_settings.toFrame);
    // Written after the all-frames box and the first frame, whose handlers, once connected,
    // overwrite this field.
    numberingField->setValue(m_settings.fileNumberStart);
    // Comes last because it replaces the scale just written with the preset's own percentage
    // unless Custom is selected.
    updateForPreset();
}

ExportSettings ExportDialog::settingsFromWidgets() const {
    ExportSettings s;
    s.format = formatBox->currentData().toInt();
    s.preset = presetBox->currentData().toInt();
    // Takes whatever the field shows, including a percentage that updateForPreset put there.
    s.customScale = std::clamp(intOf(scaleField), 10, 400);
    s.transparent = transparentBox->isChecked();
    s.allFrames = allFramesBox->isChecked();
    s.fromFrame = intOf(fromField);
    s.toFrame = intOf(toField);
    s.fileNumberStart = std::max(intOf(numberingField), 0);
    // The field shows native separators, while the settings keep forward slashes: on Windows
    // C:\out\a.gif is read as C:/out/a.gif.
    s.destination = QDir::fromNativeSeparators(destinationField->text().trimmed());
    return s;
}

void ExportDialog::updateForFormat() {
    const bool video = formatBox->currentData().toInt() == ExportSettings::Video;
    transparentBox->setEnabled(!video);
    // Disabling alone would not do, since settingsFromWidgets reads the tick of a disabled box as
    // well. Switching back to GIF does not restore the tick.
    if (video)
        transparentBox->setChecked(false);
    const bool sequence = formatBox->currentData().toInt() == ExportSettings::ImageSequence;
    numberingLabel->setVisible(sequence);
    numberingField->setVisible(sequence);
    updateSummary();
}

void ExportDialog::updateForPreset() {
    const bool custom = presetBox->currentData().toInt() == ExportSettings::Custom;
    scaleField->setEnabled(custom);
    scaleUnit->setEnabled(custom);
    scaleUnit->setText(custom ? tr("% of scene size (uniform)") : tr("% of scene size"));
    // An ExportSettings with only the preset filled in is enough to ask for the percentage. It
    // overwrites a typed scale, so a return to Custom starts from the last preset's value.
    if (!custom) {
        ExportSettings s;
        s.preset = presetBox->currentData().toInt();
        scaleField->setValue(s.outputScalePercent(m_sceneWidth, m_sceneHeight));
    }
    // Needed even after setValue, because the scale field's handler ignores changes outside
    // Custom.
    updateSummary();
}

void ExportDialog::updateDestination() {
    const QString path = defaultDestination(formatBox->currentData().toInt());
    destinationField->setText(QDir::toNativeSeparators(path));
    destinationField->setToolTip(QDir::fromNativeSeparators(path));
}

void ExportDialog::updateFileNumbering() {
    // Makes file numbers follow frame numbers: a range from frame 25 starts at file 25, all frames
    // at 1. A start number typed by hand lasts until the box or the first frame changes.
    numberingField->setValue(allFramesBox->isChecked() ? 1 : intOf(fromField));
}

void ExportDialog::updateRangeEnabled() {
    const bool range = !allFramesBox->isChecked();
    // The casts give the list a single pointer type; labels and number fields mixed would not let
    // the compiler deduce one.
    for (QWidget* widget : {static_cast<QWidget*>(fromLabel), static_cast<QWidget*>(fromField),
                            static_cast<QWidget*>(toLabel), static_cast<QWidget*>(toField)})
        widget->setEnabled(range);
}

void ExportDialog::updateSummary() {
    if (!summary || !destinationField)
        return;
    const ExportSettings s = settingsFromWidgets();
    const int percent = s.outputScalePercent(m_sceneWidth, m_sceneHeight);
    // Video frames are evened for the encoder; GIF and PNG keep the rendered size.
    const QSize out = s.format == ExportSettings::Video
                          ? evenOutputSize(m_sceneWidth, m_sceneHeight, percent)
                          : renderedSize(m_sceneWidth, m_sceneHeight, percent / 100.0);
    QString text = tr("Scene: %1 × %2 px\nOutput: %3 × %4 px\nFrames: %5")
                       .arg(m_sceneWidth)
                       .arg(m_sceneHeight)
                       .arg(out.width())
                       .arg(out.height())
                       .arg(s.frameCount(m_totalFrames));
    // Presets without a bounding box yield an invalid QSize, which suppresses the note. An output
    // of 1080 × 1080 under the 1080p preset differs from the box and gets it.
    const QSize box = s.preset == ExportSettings::Fit1080p ? QSize(1920, 1080)
                      : s.preset == ExportSettings::Fit4K  ? QSize(3840, 2160)
                                                           : QSize();
    if (box.isValid() && out != box)
        text += tr("\n(fits within %1 × %2)").arg(box.width()).arg(box.height());
    if (!s.destination.isEmpty()) {
        // absolutePath() is the folder that contains the destination, so the file or sequence
        // folder itself need not exist yet.
        const qint64 available = availableBytesFor(QFileInfo(s.destination).absolutePath());
        if (available > 0 &&
            available < s.estimatedBytes(m_sceneWidth, m_sceneHeight, m_totalFrames, m_fps))
            text += tr("\nWarning: destination drive may not have enough free space.");
    }
    summary->setText(text);
}

void ExportDialog::browse() {
    const int format = formatBox->currentData().toInt();
    QString start = QDir::fromNativeSeparators(destinationField->text());
    if (start.isEmpty())
        start = defaultDestination(format);
    QString picked;
    if (format == ExportSettings::Video)
        picked =
            QFileDialog::getSaveFileName(this, tr("Save Video"), start, tr("Video Files (*.mp4)"));
    else if (format == ExportSettings::Gif)
        picked = QFileDialog::getSaveFileName(this, tr("Save GIF"), start, tr("Gif Files (*.gif)"));
    else
        picked = QFileDialog::getExistingDirectory(this, tr("Choose Sequence Folder"), start,
                                                   QFileDialog::ShowDirsOnly |
                                                       QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns an empty string and leaves both path and folder as they were.
    if (!picked.isEmpty()) {
        // For a sequence the picked folder itself is remembered, for a file the folder around it.
        // After picking /out/frames, a switch to GIF suggests a file inside /out/frames.
        m_browseFolder =
            format == ExportSettings::ImageSequence ? picked : QFileInfo(picked).absolutePath();
        destinationField->setText(QDir::toNativeSeparators(picked));
        destinationField->setToolTip(picked);
    }
    updateSummary();
}

void ExportDialog::warn(const QString& text) {
    QMessageBox::warning(this, tr("Export Animation"), text);
}

void ExportDialog::onExportPressed() {
    // One snapshot serves the checks, the size estimate and the stored result, so they cannot
    // disagree.
    const ExportSettings s = settingsFromWidgets();
    if (s.destination.isEmpty())
        return warn(tr("Please choose a destination."));
    // Applies even with all frames ticked, when the two fields are disabled but still read.
    if (s.fromFrame < 1 || s.toFrame < 1 || s.fromFrame > m_totalFrames ||
        s.toFrame > m_totalFrames)
        return warn(tr("Please choose a valid frame range (1–%1).").arg(m_totalFrames));
    // Equal numbers pass, so 5 to 5 is a valid range of one frame.
    if (s.toFrame < s.fromFrame)
        return warn(tr("The start frame must be before the end frame."));
    const qint64 estimate = s.estimatedBytes(m_sceneWidth, m_sceneHeight, m_totalFrames, m_fps);
    const qint64 available = availableBytesFor(QFileInfo(s.destination).absolutePath());
    // Low space only asks, since the needed size is an estimate. No is the default button, and any
    // answer but Yes returns to the open dialog with nothing stored.
    if (available > 0 && available < estimate) {
        const auto answer = QMessageBox::warning(
            this, tr("Export Animation"),
            tr("The destination drive appears to have only %1 free, but this export may need "
               "about %2.\n\nContinue anyway?")
                .arg(formatByteSize(available), formatByteSize(estimate)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Set before accept(), so that code reacting to the dialog's acceptance finds the final values
    // in place.
    m_settings = s;
    storeSettings();
    accept();
}
