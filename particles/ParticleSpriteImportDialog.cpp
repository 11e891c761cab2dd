/*
 * Lets the user choose an image, describe it as a grid of cells and store it as a user sprite.
 * loadImage fills m_image, and until that has succeeded redrawPreview and accept do nothing.
 * Changing columns or rows runs through gridChanged, which keeps the frame count within the grid
 * and then redraws; changing the frame count redraws directly. accept builds the sheet, saves it
 * and leaves its reference in m_resultRef before the dialog closes.
 */
#include "particles/ParticleSpriteImportDialog.h"

#include "model/ImageReading.h"
#include "particles/ParticleSprites.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ParticleSpriteImportDialog::ParticleSpriteImportDialog(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Import Particle Sprite"));
    // askImagePath and warn are public members, so a caller can replace them and drive the dialog
    // without these windows.
    askImagePath = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
            parent, tr("Choose Sprite Image"), QString(),
            tr("Images (*.png *.webp *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
    };
    warn = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, tr("Import Particle Sprite"), text);
    };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* choose = new QPushButton(tr("Choose Image..."), this);
    m_fileLabel = new QLabel(tr("No image selected"), this);
    m_fileLabel->setMinimumWidth(180);
    top->addWidget(choose);
    top->addWidget(m_fileLabel, 1);
    layout->addLayout(top);
    m_preview = new QLabel(tr("PNG with transparency works best"), this);
    m_preview->setFixedSize(280, 180);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(
        QStringLiteral("QLabel { background: #2a2a2e; border: 1px solid palette(mid); }"));
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);

    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    form->addRow(tr("Name:"), m_name);
    auto* grid = new QWidget(this);
    auto* gridLayout = new QHBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_columns = new QSpinBox(grid);
    m_rows = new QSpinBox(grid);
    for (QSpinBox* box : {m_columns, m_rows})
        box->setRange(1, 16);
    gridLayout->addWidget(m_columns);
    gridLayout->addWidget(new QLabel(QStringLiteral("×"), grid));
    gridLayout->addWidget(m_rows);
    gridLayout->addStretch(1);
    grid->setToolTip(tr("Columns and rows when the image is a sheet of several sprites"));
    form->addRow(tr("Grid:"), grid);
    m_frames = new QSpinBox(this);
    // One cell to begin with, matching m_lastMaximum; gridChanged raises the limit as the grid
    // grows, up to 16 by 16, or 256 frames.
    m_frames->setRange(1, 1);
    m_frames->setToolTip(
        tr("How many cells of the grid are used (for sheets with empty cells at the end)"));
    form->addRow(tr("Frames:"), m_frames);
    m_flipbook = new QCheckBox(tr("Frames are an animation (flipbook)"), this);
    m_flipbook->setToolTip(
        tr("Off: each particle picks a random frame. On: frames play in order."));
    form->addRow(QString(), m_flipbook);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_importButton = buttons->button(QDialogButtonBox::Ok);
    m_importButton->setText(tr("Import"));
    m_importButton->setEnabled(false);
    layout->addWidget(buttons);

    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = askImagePath ? askImagePath(this) : QString();
        if (!path.isEmpty())
            loadImage(path);
    });
    connect(m_columns, &QSpinBox::valueChanged, this, &ParticleSpriteImportDialog::gridChanged);
    connect(m_rows, &QSpinBox::valueChanged, this, &ParticleSpriteImportDialog::gridChanged);
    connect(m_frames, &QSpinBox::valueChanged, this, &ParticleSpriteImportDialog::redrawPreview);
    connect(buttons, &QDialogButtonBox::accepted, this, &ParticleSpriteImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ParticleSpriteImportDialog::loadImage(const QString& path) {
    QImageReader reader(path);
    const QImage image = readBoundedImage(reader);
    // A failed read returns before any member changes, so an earlier image stays loaded and can
    // still be imported.
    if (image.isNull()) {
        if (warn)
            warn(this, tr("That image could not be opened."));
        return false;
    }
    m_image = image;
    m_fileLabel->setText(QFileInfo(path).fileName());
    // The file name fills in just when the field is blank, so a typed name, or the one from an
    // earlier image, stays.
    if (m_name->text().trimmed().isEmpty())
        m_name->setText(QFileInfo(path).completeBaseName());
    m_importButton->setEnabled(true);
    redrawPreview();
    return true;
}

// The frame count follows the grid while it sits at the maximum: from 1 by 1, choosing four
// columns takes it from 1 to 4. Lowered to 3 by hand, it stays 3 when a second row raises the
// maximum to 8, and the spin box itself lowers it if the maximum drops below.
void ParticleSpriteImportDialog::gridChanged() {
    const int maximum = m_columns->value() * m_rows->value();
    // Read before setMaximum, which may lower the value.
    const bool atMaximum = m_frames->value() == m_lastMaximum;
    m_frames->setMaximum(maximum);
    if (atMaximum)
        m_frames->setValue(maximum);
    m_lastMaximum = maximum;
    redrawPreview();
}

void ParticleSpriteImportDialog::redrawPreview() {
    if (m_image.isNull())
        return;
    QPixmap pixmap(m_preview->size());
    pixmap.fill(QColor(42, 42, 46));
    // The picture is fitted into 272 by 172, which leaves at least 4 pixels on each side of it.
    const QImage scaled = m_image.scaled(m_preview->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
    const QRect area(
        QPoint((pixmap.width() - scaled.width()) / 2, (pixmap.height() - scaled.height()) / 2),
        scaled.size());
    QPainter painter(&pixmap);
    painter.drawImage(area.topLeft(), scaled);
    const int columns = m_columns->value();
    const int rows = m_rows->value();
    // Fractional cells keep the lines evenly spread: 272 pixels over 5 columns are 54.4 each.
    const double cellW = double(area.width()) / columns;
    const double cellH = double(area.height()) / rows;
    // Cells from the frame count onwards are dimmed: with 4 by 2 and 6 frames these are cells 6
    // and 7, the last two of the second row.
    for (int cell = m_frames->value(); cell < columns * rows; ++cell)
        painter.fillRect(QRectF(area.left() + (cell % columns) * cellW,
                                area.top() + (cell / columns) * cellH, cellW, cellH),
                         QColor(0, 0, 0, 140));
    painter.setPen(QPen(QColor(255, 170, 60, 200), 1, Qt::DashLine));
    for (int c = 0; c <= columns; ++c)
        painter.drawLine(QPointF(area.left() + c * cellW, area.top()),
                         QPointF(area.left() + c * cellW, area.bottom()));
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(QPointF(area.left(), area.top() + r * cellH),
                         QPointF(area.right(), area.top() + r * cellH));
    painter.end();
    m_preview->setPixmap(pixmap);
}

void ParticleSpriteImportDialog::accept() {
    if (m_image.isNull())
        return;
    // At most 16 cells of 128 pixels make 2048 a side, so the builder's halving of large sheets
    // does not set in here.
    ParticleSprite sprite = buildParticleSpriteSheet(m_image, m_columns->value(), m_rows->value(),
                                                     m_frames->value(), 128);
    const QString name = m_name->text().trimmed();
    sprite.name = name.isEmpty() ? tr("My Sprite") : name;
    sprite.animated = m_flipbook->isChecked();
    // Set before QDialog::accept ends exec, as the combo box's runImport reads resultRef right
    // after.
    m_resultRef = saveUserParticleSprite(sprite);
    QDialog::accept();
}
