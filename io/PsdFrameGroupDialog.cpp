/*
 * Asks which folders of a Photoshop import should play as the frames of one clip, lets the user
 * drag those frames into order, and hands back the choice. The document is walked once to split it
 * into folders to decide on and layers that stand alone. Each such folder gets a row, and the row
 * number links its m_strips entry, its FrameStrip and the drag payload. A drag goes from
 * FrameThumb through mime data to FrameStrip, which turns the drop position into indices for the
 * dialog's moveFrame. Widgets and per-row lists must keep the same order, since they are matched
 * by position.
 */
#include "io/PsdFrameGroupDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The static sits inside the function, so it is built on first use. Returning a reference lets
// setPsdFrameGroupRunner replace the one shared runner.
PsdFrameGroupRunner& frameGroupRunner() {
    static PsdFrameGroupRunner runner;
    return runner;
}

// A free function has no tr of its own, so the fallback is looked up in the dialog's translation
// context.
QString displayName(const QString& name) {
    return name.isEmpty() ? PsdFrameGroupDialog::tr("Untitled") : name;
}

// Copies the placeholder colour over the text colour. The placeholder role itself is left alone,
// so dimming a label again, as refreshStrip does, gives the same colour.
void dimLabel(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

QLabel* dimmedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    dimLabel(label);
    return label;
}

// A square thumbnail on a checkerboard, the image fitted inside.
QPixmap makeThumbPixmap(const QImage& image, qreal ratio, int size) {
    if (ratio <= 0)
        ratio = 1;
    // The canvas is sized in device pixels: size 72 at ratio 1.5 gives 108 px with squares of 6
    // px. The floor of 1 on cell keeps tiny ratios from causing a division by zero below.
    const int n = std::max(1, qRound(size * ratio));
    const int cell = std::max(1, qRound(4 * ratio));
    QImage canvas(n, n, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so the loop writes all of them. Both colours are
    // opaque, which makes them valid premultiplied values as they stand.
    for (int y = 0; y < n; ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < n; ++x)
            line[x] = (x / cell + y / cell) % 2 ? qRgb(214, 214, 214) : qRgb(255, 255, 255);
    }
    if (!image.isNull()) {
        // Small images are enlarged just as large ones are reduced. A 200 x 100 image on a 72 px
        // canvas becomes 72 x 36 and is drawn at y = 18.
        const QImage scaled = image.scaled(n, n, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((n - scaled.width()) / 2, (n - scaled.height()) / 2, scaled);
    }
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // Makes 108 device pixels at ratio 1.5 count as 72 logical ones; otherwise the picture would
    // be too large for its label.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPushButton* makeChoiceButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    // Push buttons in a QDialog are auto-default, so Enter on a focused choice would press it.
    // Turning that off leaves Enter to the Import button.
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton {  border: 1px solid palette(mid);  border-radius: 11px;  padding: 4px "
        "12px;  background: transparent;}QPushButton:hover {  border-color: "
        "#7B2CBF;}QPushButton:checked {  background: #7B2CBF;  color: #ffffff;  border-color: "
        "#7B2CBF;}"));
    return button;
}

QFrame* sunkenLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Walks up the parents and stops at the first hidden folder. An index outside the list, such as
// the -1 of the top level, ends the walk as visible. The step limit ends it when parent links form
// a loop.
bool folderChainVisible(const PsdImportResult& result, int folder) {
    for (std::size_t steps = 0;
         folder >= 0 && folder < int(result.folders.size()) && steps <= result.folders.size();
         ++steps) {
        if (!result.folders[std::size_t(folder)].visible)
            return false;
        folder = result.folders[std::size_t(folder)].parent;
    }
    return true;
}

// Fills both lists in one depth-first walk. A folder that offers frames is listed even when
// hidden, while a separate layer must be visible itself and have its whole folder chain visible.
void collectEntries(const PsdImportResult& result, const std::vector<int>& folders,
                    const std::vector<int>& layers, std::vector<int>& offeredFolders,
                    std::vector<int>& separateLayers, int depth) {
    // A malformed tree cannot recurse without end.
    if (depth > int(result.folders.size()))
        return;
    struct Item {
        int recordIndex;
        bool isFolder;
        int index;
    };
    std::vector<Item> items;
    for (int f : folders)
        if (f >= 0 && f < int(result.folders.size()))
            items.push_back({result.folders[std::size_t(f)].recordIndex, true, f});
    for (int l : layers)
        if (l >= 0 && l < int(result.layers.size()))
            items.push_back({result.layers[std::size_t(l)].recordIndex, false, l});
    // Records are numbered from the bottom, so descending order puts the topmost first: 2, 7 and 4
    // come out as 7, 4, 2. Sorting folders and layers together keeps them interleaved as in the
    // stack. On a tie, folders stay ahead of layers, as they were pushed first.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.recordIndex > b.recordIndex; });
    for (const Item& item : items) {
        if (!item.isFolder) {
            const PsdLayerImage& layer = result.layers[std::size_t(item.index)];
            // A layer directly in an offered folder appears in that folder's strip, so listing it
            // here would count it twice. Only the direct folder matters: a layer in a plain
            // subfolder of an offered one can still be separate.
            const bool inOffered = layer.folder >= 0 && layer.folder < int(result.folders.size()) &&
                                   result.folders[std::size_t(layer.folder)].offersFrames;
            if (layer.visible && !inOffered && folderChainVisible(result, layer.folder))
                separateLayers.push_back(item.index);
            continue;
        }
        const PsdFolder& folder = result.folders[std::size_t(item.index)];
        if (folder.offersFrames)
            offeredFolders.push_back(item.index);
        // Offered folders are entered too: the test above drops their own layers, but their
        // subfolders may hold more offers or separate layers.
        collectEntries(result, folder.subfolders, folder.layers, offeredFolders, separateLayers,
                       depth + 1);
    }
}

} // namespace

// Results are appended and the lists are not cleared, so pass empty ones for a fresh result.
void collectDialogEntries(const PsdImportResult& result, const std::vector<int>& folders,
                          const std::vector<int>& layers, std::vector<int>& offeredFolders,
                          std::vector<int>& separateLayers) {
    collectEntries(result, folders, layers, offeredFolders, separateLayers, 0);
}

FrameStrip::FrameStrip(int stripIndex, PsdFrameGroupDialog* dialog, QWidget* parent)
    : QWidget(parent)
    , m_stripIndex(stripIndex)
    , m_dialog(dialog)
    , m_layout(new QHBoxLayout(this)) {
    setAcceptDrops(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Reads the two numbers that FrameThumb::mouseMoveEvent wrote. The strip number must be this
// strip's own, so a thumbnail dragged over another folder's row is refused. layerIndex is written
// only on success.
bool FrameStrip::acceptedLayer(const QMimeData* data, int& layerIndex) const {
    if (!data || !data->hasFormat(QString::fromLatin1(kPsdFrameMimeType)))
        return false;
    QDataStream stream(data->data(QString::fromLatin1(kPsdFrameMimeType)));
    qint32 strip = -1;
    qint32 layer = -1;
    stream >> strip >> layer;
    // A payload too short for two qint32 values, under 8 bytes, leaves the status other than Ok.
    if (stream.status() != QDataStream::Ok || strip != m_stripIndex)
        return false;
    layerIndex = layer;
    return true;
}

void FrameStrip::dragEnterEvent(QDragEnterEvent* event) {
    int layer = -1;
    if (acceptedLayer(event->mimeData(), layer))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FrameStrip::dragMoveEvent(QDragMoveEvent* event) {
    int layer = -1;
    if (acceptedLayer(event->mimeData(), layer))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FrameStrip::dropEvent(QDropEvent* event) {
    if (dropPayload(event->mimeData(), event->position().toPoint().x()))
        event->acceptProposedAction();
}

// dropX is in the strip's own coordinates, like the widget geometry it is compared with. A valid
// drop returns true even if the thumbnail ends where it began, since moveFrame then does nothing.
bool FrameStrip::dropPayload(const QMimeData* data, int dropX) {
    int layer = -1;
    if (!acceptedLayer(data, layer))
        return false;
    int from = -1;
    int to = -1;
    int widgets = 0;
    // The drop goes before the first other thumbnail whose centre is at or right of dropX. With
    // widths of 72 and gaps of 10 the centres lie at about 35, 117 and 199. Dragging the first one
    // to x = 150 passes 117 and stops at 199, so to is 2 - 1 = 1, between the other two.
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget* widget = m_layout->itemAt(i)->widget();
        if (!widget)
            continue;
        // The dragged thumbnail is not counted: dropped right of its own
        // place it would land one further than the drop.
        if (from < 0 && widget->property("psdPixelId").toInt() == layer)
            from = widgets;
        else if (to < 0 && widget->geometry().center().x() >= dropX)
            to = widgets - (from >= 0 ? 1 : 0);
        ++widgets;
    }
    // No centre lies at or right of the drop, so the frame goes last. An empty strip gives -1 here
    // and is turned away below.
    if (to < 0)
        to = widgets - 1;
    // from is still -1 when the payload names a layer that this strip does not hold.
    if (from < 0 || to < 0)
        return false;
    m_dialog->moveFrame(m_stripIndex, from, to);
    return true;
}

FrameThumb::FrameThumb(int stripIndex, int layerIndex, QWidget* parent)
    : QWidget(parent)
    , m_stripIndex(stripIndex)
    , m_layerIndex(layerIndex) {}

void FrameThumb::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void FrameThumb::mouseMoveEvent(QMouseEvent* event) {
    // Until the pointer has gone the platform's drag distance, the movement still counts as part
    // of a click. The distance is |dx| + |dy|, so 6 across and 5 down measures 11.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressPos).manhattanLength() <
            QApplication::startDragDistance())
        return;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // acceptedLayer reads exactly these types in this order, so a change here needs the same
    // change there.
    stream << qint32(m_stripIndex) << qint32(m_layerIndex);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPsdFrameMimeType), payload);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(data);
    if (auto* thumb = findChild<QLabel*>(QStringLiteral("thumb"));
        thumb && !thumb->pixmap().isNull()) {
        drag->setPixmap(thumb->pixmap());
        drag->setHotSpot(QPoint(thumb->pixmap().width() / 2, thumb->pixmap().height() / 2));
    }
    // Blocks until the drop or a cancel. A drop reorders the strip while this handler is still
    // running, so moveFrame must move the thumbnail widget and not delete and rebuild it.
    drag->exec(Qt::MoveAction);
}

PsdFrameGroupDialog::PsdFrameGroupDialog(const PsdImportResult& result, const QString& fileName,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Import drawings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    auto* title = new QLabel(tr("Import drawings"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    auto* file = new QLabel(fileName, this);
    dimLabel(file);
    QLabel* intro = dimmedLabel(tr("A set of drawings can become frames of one clip, so a mouth "
                                   "or an eye can change shape without jumping."),
                                this);

    std::vector<int> offered;
    std::vector<int> separate;
    collectDialogEntries(result, result.topLevelFolders, result.topLevelLayers, offered, separate);
    // Stays the same while the dialog is open, as no row's choice affects these layers.
    // summaryText starts its count from it.
    m_separateCount = int(separate.size());
    const qreal ratio = devicePixelRatioF();

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 8, 0);
    contentLayout->setSpacing(14);
    m_summaryLabel = dimmedLabel(QString(), this);

    // r is at once the index in offered, the row in m_strips and the number given to the strip,
    // its thumbnails and the click handler. Each pass adds exactly one entry; skipping a folder
    // here would break that match.
    for (int r = 0; r < int(offered.size()); ++r) {
        const PsdFolder& folder = result.folders[std::size_t(offered[std::size_t(r)])];
        const std::vector<int> order0 = defaultFrameOrder(result, folder.index);
        if (r > 0)
            contentLayout->addWidget(sunkenLine(content));
        FrameStripEntry entry;
        entry.folder = folder.index;
        entry.displayName = displayName(folder.name);

        auto* header = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        auto* name = new QLabel(entry.displayName, content);
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        QString countText =
            order0.size() == 1 ? tr("1 drawing") : tr("%1 drawings").arg(int(order0.size()));
        if (!folder.visible)
            countText = tr("%1, folder is hidden").arg(countText);
        names->addWidget(name);
        names->addWidget(dimmedLabel(countText, content));
        header->addLayout(names, 1);
        entry.framesButton = makeChoiceButton(tr("As frames"), content);
        entry.partsButton = makeChoiceButton(tr("As parts"), content);
        // Parts is the starting choice, so no folder becomes frames unless the user asks for it.
        // The exclusive group then keeps one of the two buttons checked.
        entry.partsButton->setChecked(true);
        auto* choice = new QButtonGroup(this);
        choice->setExclusive(true);
        choice->addButton(entry.framesButton);
        choice->addButton(entry.partsButton);
        header->addWidget(entry.framesButton);
        header->addWidget(entry.partsButton);

        entry.stripFrame = new QFrame(content);
        // The QFrame#strip selectors in refreshStrip depend on this name.
        entry.stripFrame->setObjectName(QStringLiteral("strip"));
        auto* frameLayout = new QVBoxLayout(entry.stripFrame);
        frameLayout->setContentsMargins(10, 10, 10, 10);
        // Created without a parent because setWidget below hands it to the scroll area, which then
        // owns it.
        entry.strip = new FrameStrip(r, this, nullptr);
        for (int v : order0) {
            const PsdLayerImage& layer = result.layers[std::size_t(v)];
            // order, hiddenFlags, numberLabels and stateLabels each gain one element per
            // thumbnail, so index i means the same drawing in all four.
            entry.visibleCount += layer.visible ? 1 : 0;
            entry.hiddenFlags.push_back(!layer.visible);
            entry.order.push_back(v);
            auto* thumb = new FrameThumb(r, v, entry.strip);
            thumb->setCursor(Qt::OpenHandCursor);
            thumb->setFixedWidth(72);
            // dropPayload finds the dragged thumbnail by this property, since the payload carries
            // a layer index and no position.
            thumb->setProperty("psdPixelId", v);
            auto* thumbLayout = new QVBoxLayout(thumb);
            thumbLayout->setContentsMargins(0, 0, 0, 0);
            thumbLayout->setSpacing(2);
            auto* picture = new QLabel(thumb);
            // mouseMoveEvent finds the picture by this name to show it under the pointer during a
            // drag.
            picture->setObjectName(QStringLiteral("thumb"));
            // Lets presses and moves on the picture reach the FrameThumb, which starts the drag.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            picture->setPixmap(makeThumbPixmap(layer.image, ratio, 72));
            picture->setFixedSize(72, 72);
            picture->setAlignment(Qt::AlignCenter);
            if (!layer.visible) {
                auto* fade = new QGraphicsOpacityEffect(picture);
                fade->setOpacity(0.55);
                picture->setGraphicsEffect(fade);
            }
            auto* number = new QLabel(thumb);
            auto* state = new QLabel(thumb);
            for (QLabel* label : {number, state}) {
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                label->setAlignment(Qt::AlignHCenter);
                label->setFixedHeight(16);
            }
            dimLabel(state);
            thumbLayout->addWidget(picture);
            thumbLayout->addWidget(number);
            thumbLayout->addWidget(state);
            entry.numberLabels.push_back(number);
            entry.stateLabels.push_back(state);
            entry.strip->stripLayout()->addWidget(thumb);
        }
        // Takes up spare width so that the thumbnails stay packed together. moveFrame relies on it
        // being the last item and the only one without a widget.
        entry.strip->stripLayout()->addStretch();
        auto* scroll = new QScrollArea(entry.stripFrame);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A thumbnail is 72 + 2 + 16 + 2 + 16 = 108 px high, which leaves 16 px over for the
        // horizontal bar. With the vertical bar off, taller content would be cut.
        scroll->setFixedHeight(124);
        scroll->setWidget(entry.strip);
        frameLayout->addWidget(scroll);
        entry.statusLabel = dimmedLabel(QString(), content);

        contentLayout->addLayout(header);
        contentLayout->addWidget(entry.stripFrame);
        contentLayout->addWidget(entry.statusLabel);
        // Must come before the refresh below, which reads the row from m_strips. The entry has
        // been moved from and is not to be used after this.
        m_strips.push_back(std::move(entry));
        // idClicked follows a click and not setChecked, so the row's first state needs the direct
        // refreshStrip call below.
        connect(choice, &QButtonGroup::idClicked, this, [this, r] {
            refreshStrip(r);
            m_summaryLabel->setText(summaryText());
        });
        refreshStrip(r);
    }

    if (!separate.empty()) {
        if (!m_strips.empty())
            contentLayout->addWidget(sunkenLine(content));
        auto* also = new QLabel(tr("Also in this file"), content);
        also->setStyleSheet(QStringLiteral("font-weight: 600;"));
        contentLayout->addWidget(also);
        contentLayout->addWidget(dimmedLabel(
            tr("These have nothing to decide. Each one comes in as its own clip."), content));
        auto* tiles = new QWidget(content);
        auto* grid = new QGridLayout(tiles);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
        for (int i = 0; i < int(separate.size()); ++i) {
            const PsdLayerImage& layer = result.layers[std::size_t(separate[std::size_t(i)])];
            auto* tile = new QWidget(tiles);
            tile->setFixedWidth(64);
            auto* tileLayout = new QVBoxLayout(tile);
            tileLayout->setContentsMargins(0, 0, 0, 0);
            tileLayout->setSpacing(4);
            auto* picture = new QLabel(tile);
            picture->setPixmap(makeThumbPixmap(layer.image, ratio, 56));
            picture->setFixedSize(56, 56);
            picture->setAlignment(Qt::AlignCenter);
            tileLayout->addWidget(picture, 0, Qt::AlignHCenter);
            const QString shown = displayName(layer.name);
            auto* label = new QLabel(tile);
            label->setAlignment(Qt::AlignHCenter);
            // Names wider than the 64 px tile are shortened with an ellipsis; the tooltip keeps
            // the full one.
            label->setToolTip(shown);
            label->setText(label->fontMetrics().elidedText(shown, Qt::ElideRight, 64));
            dimLabel(label);
            tileLayout->addWidget(label);
            // Six tiles to a row: i = 7 lands in row 1, column 1.
            grid->addWidget(tile, i / 6, i % 6);
        }
        contentLayout->addWidget(tiles);
    }
    contentLayout->addStretch();

    auto* outer = new QScrollArea(this);
    outer->setFrameShape(QFrame::NoFrame);
    outer->setWidgetResizable(true);
    outer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->setWidget(content);

    // Waits until all rows are stored, since the text is built from m_strips.
    m_summaryLabel->setText(summaryText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("Import"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_summaryLabel, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(file);
    layout->addWidget(intro);
    layout->addWidget(outer, 1);
    layout->addLayout(bottom);
    resize(720, 640);
}

std::vector<int> PsdFrameGroupDialog::framesFolders() const {
    std::vector<int> folders;
    for (const FrameStripEntry& entry : m_strips)
        if (entry.framesButton->isChecked())
            folders.push_back(entry.folder);
    return folders;
}

// This and the row getters below accept a row out of range and answer it with -1, an empty list or
// null.
int PsdFrameGroupDialog::rowFolder(int row) const {
    return row >= 0 && row < rowCount() ? m_strips[std::size_t(row)].folder : -1;
}

// Returns a copy that includes the drags made so far, whichever of the two buttons is checked.
std::vector<int> PsdFrameGroupDialog::frameOrder(int row) const {
    return row >= 0 && row < rowCount() ? m_strips[std::size_t(row)].order : std::vector<int>();
}

QAbstractButton* PsdFrameGroupDialog::framesButton(int row) const {
    return row >= 0 && row < rowCount() ? m_strips[std::size_t(row)].framesButton : nullptr;
}

QAbstractButton* PsdFrameGroupDialog::partsButton(int row) const {
    return row >= 0 && row < rowCount() ? m_strips[std::size_t(row)].partsButton : nullptr;
}

FrameStrip* PsdFrameGroupDialog::strip(int row) const {
    return row >= 0 && row < rowCount() ? m_strips[std::size_t(row)].strip : nullptr;
}

// Redraws one row from its checked button and its lists. It changes no order or choice, so it can
// be called again after a click or a move.
void PsdFrameGroupDialog::refreshStrip(int row) {
    if (row < 0 || row >= rowCount())
        return;
    FrameStripEntry& entry = m_strips[std::size_t(row)];
    const bool framesMode = entry.framesButton->isChecked();
    // Clears the background of everything inside the frame, which could otherwise cover the
    // frame's tint.
    static const QString inner = QStringLiteral(
        "QFrame#strip QScrollArea, QFrame#strip QWidget { background: transparent; border: none; "
        "}");
    entry.stripFrame->setStyleSheet(
        (framesMode ? QStringLiteral("QFrame#strip { border: 1px solid #7B2CBF; border-radius: "
                                     "10px; background: rgba(123, 44, 191, 0.18); }")
                    : QStringLiteral("QFrame#strip { border: 1px solid palette(mid); "
                                     "border-radius: 10px; background: transparent; }")) +
        inner);
    entry.statusLabel->setText(framesMode ? tr("One clip, in this order. Drag to reorder.")
                                          : tr("Each visible drawing becomes its own clip."));
    for (std::size_t i = 0; i < entry.order.size(); ++i) {
        QLabel* number = entry.numberLabels[i];
        // The number comes from the position and not from the layer, so labels show the new order
        // after a move.
        number->setText(framesMode ? QString::number(i + 1) : QString());
        number->setStyleSheet(QString());
        dimLabel(number);
        // A hidden drawing still takes its place among the frames, but as a part it does not come
        // in, hence the two wordings.
        entry.stateLabels[i]->setText(!entry.hiddenFlags[i] ? QString()
                                      : framesMode          ? tr("Hidden")
                                                            : tr("Left out"));
    }
}

// With a frames folder "Mouth" of 4 drawings, a parts folder with 3 visible ones and 2 separate
// layers, separate reaches 2 + 3 = 5. The text is then "Mouth (4 frames). 5 other drawings stay
// separate."
QString PsdFrameGroupDialog::summaryText() const {
    int separate = m_separateCount;
    QStringList parts;
    for (const FrameStripEntry& entry : m_strips) {
        // Frames count the whole order, hidden drawings included; parts add only the visible ones.
        if (entry.framesButton->isChecked())
            parts.append(tr("%1 (%2 frames)").arg(entry.displayName).arg(int(entry.order.size())));
        else
            separate += entry.visibleCount;
    }
    if (!parts.isEmpty()) {
        const QString joined = parts.join(tr(", "));
        if (separate == 0)
            return joined + QLatin1Char('.');
        if (separate == 1)
            return tr("%1. 1 other drawing stays separate.").arg(joined);
        return tr("%1. %2 other drawings stay separate.").arg(joined).arg(separate);
    }
    // From here on no folder is set to frames, so separate is the full count.
    if (separate == 0)
        return tr("Nothing visible will be imported. Hidden drawings stay out unless their "
                  "folder is set to frames.");
    if (separate == 1)
        return tr("The drawing comes in as its own clip.");
    return tr("All %1 drawings come in as their own clips.").arg(separate);
}

// to is the position the frame has once it has been taken out. With a, b, c, d, moving from 0 to 2
// gives b, c, a, d. Positions out of range or equal leave the row untouched.
void PsdFrameGroupDialog::moveFrame(int row, int from, int to) {
    if (row < 0 || row >= rowCount())
        return;
    FrameStripEntry& entry = m_strips[std::size_t(row)];
    QBoxLayout* layout = entry.strip ? entry.strip->stripLayout() : nullptr;
    const int size = int(entry.order.size());
    if (!layout || from < 0 || to < 0 || from >= size || to >= size || from == to ||
        layout->count() == 0)
        return;
    QWidget* moving = nullptr;
    // Counts widgets only, as dropPayload does, so from means the same thumbnail in both.
    for (int i = 0, widgets = 0; i < layout->count() && !moving; ++i)
        if (QWidget* widget = layout->itemAt(i)->widget(); widget && widgets++ == from)
            moving = widget;
    if (!moving)
        return;
    // Only takes the thumbnail out of the layout; the widget lives on as a child of the strip.
    layout->removeWidget(moving);
    int at = layout->count();
    // Stops at the stretch as well as at to. With three thumbnails and to = 2, two remain after
    // the removal and the stretch is at 2, so the frame goes in before it and the stretch stays
    // last.
    for (int i = 0; i < layout->count(); ++i)
        if (!layout->itemAt(i)->widget() || i == to) {
            at = i;
            break;
        }
    layout->insertWidget(at, moving);
    const auto shift = [from, to](auto& list) {
        // Copied before erase, which moves the later elements down. The type is spelled out
        // because auto on a std::vector<bool> would give a proxy to the slot and not its value.
        const typename std::decay_t<decltype(list)>::value_type value = list[std::size_t(from)];
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, value);
    };
    // All four lists must shift alike, or flags and labels would belong to the wrong drawings.
    shift(entry.order);
    shift(entry.hiddenFlags);
    shift(entry.numberLabels);
    shift(entry.stateLabels);
    refreshStrip(row);
}

// Returns false on cancel and leaves both outputs as they were. A runner that has been set
// replaces the dialog entirely, and its result is passed on.
bool runPsdFrameGroupDialog(QWidget* parent, const PsdImportResult& result, const QString& fileName,
                            std::vector<int>& framesFolders,
                            std::map<int, std::vector<int>>& frameOrders) {
    if (frameGroupRunner())
        return frameGroupRunner()(parent, result, fileName, framesFolders, frameOrders);
    PsdFrameGroupDialog dialog(result, fileName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    framesFolders = dialog.framesFolders();
    // Removes orders from an earlier call, so the map holds only folders now set to frames, keyed
    // by folder index.
    frameOrders.clear();
    for (int row = 0; row < dialog.rowCount(); ++row)
        if (dialog.framesButton(row)->isChecked())
            frameOrders[dialog.rowFolder(row)] = dialog.frameOrder(row);
    return true;
}

// The runner stays in force for later calls until it is replaced; setting an empty one brings the
// dialog back.
void setPsdFrameGroupRunner(PsdFrameGroupRunner runner) {
    frameGroupRunner() = std::move(runner);
}
