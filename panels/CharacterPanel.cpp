/*
 * Shows the active character and its parts, and turns each user action into a call on the
 * character or clip service. Data flows one way: refresh() rebuilds the combo and the rows from
 * the Hub, while the slots send edits back to the services. m_updating is the shared guard between
 * the two directions, so widget changes made by code are not taken for user edits. Rows stand in
 * reverse part order, so slots read the part index stored in the item rather than using the row
 * number. Renaming also depends on m_renameCharacterId, which remembers whose name was being
 * edited.
 */
#include "panels/CharacterPanel.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "panels/CharacterPartItemDelegate.h"
#include "panels/CharacterPartListWidget.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data of the "New Character…" entry. It is negative so that characterChosen() can tell it
// from a character id, for which it accepts 0 and above.
constexpr int newCharacterItem = -2;

// One question for all panels, made at first use. While it is empty, deleteCharacter() falls back
// to the message box.
CharacterPanel::DeleteQuestion& deleteQuestion() {
    static CharacterPanel::DeleteQuestion question;
    return question;
}

CharacterPanel::FileChooser& fileChooser() {
    static CharacterPanel::FileChooser chooser;
    return chooser;
}

// The button shows only an icon, so the accessible name is the only wording a screen reader gets
// besides the tooltip.
QToolButton* toolButton(QWidget* parent, const QString& icon, const QString& tip,
                        const QString& name) {
    auto* button = new QToolButton(parent);
    button->setIcon(deferredIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    return button;
}

ClipService& clips() {
    return Hub::instance()->clips();
}

CharacterService& characters() {
    return Hub::instance()->characterCommands();
}

} // namespace

// Passing an empty function is valid: the caller tests it before use and then shows the standard
// box.
void CharacterPanel::setDeleteQuestion(DeleteQuestion question) {
    deleteQuestion() = std::move(question);
}

void CharacterPanel::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

CharacterPanel::CharacterPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CharacterPanel"));
    // Without this attribute a plain QWidget subclass does not paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* characterRow = new QHBoxLayout;
    characterRow->setSpacing(4);
    m_combo = new QComboBox(this);
    // The combo is both the switcher and the rename field. NoInsert keeps Enter from adding the
    // typed name as a new item, and without a completer typing is not completed to another
    // character's name.
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    m_combo->setToolTip(tr("Switch character. Click the name to rename."));
    m_combo->lineEdit()->setPlaceholderText(tr("Character name"));
    // Both objects need the filter: the wheel can reach either of them, while focus and Escape
    // arrive at the line edit.
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    characterRow->addWidget(m_combo, 1);
    m_options = toolButton(this, QStringLiteral(":/Resources/more.svg"), tr("Character options"),
                           tr("Character options"));
    characterRow->addWidget(m_options);
    layout->addLayout(characterRow);

    auto* addToFrame = new QPushButton(deferredIcon(QStringLiteral(":/Resources/add_to_stage.svg")),
                                       tr("Add to Frame"), this);
    addToFrame->setObjectName(QStringLiteral("AddToFrameButton"));
    addToFrame->setIconSize(QSize(16, 16));
    addToFrame->setCursor(Qt::PointingHandCursor);
    addToFrame->setToolTip(tr("Place visible clips on the Animation frame you were on"));
    addToFrame->setAccessibleName(tr("Add to Frame"));
    layout->addWidget(addToFrame);

    auto* clipRow = new QHBoxLayout;
    clipRow->setSpacing(4);
    QToolButton* blank = toolButton(this, QStringLiteral(":/Resources/plus.svg"),
                                    tr("Add a blank clip to this character"), tr("New Clip"));
    // The tooltip is left empty here because updateHumanoidButton() sets it together with the
    // enabled state.
    m_humanoid = toolButton(this, QStringLiteral(":/Resources/humanoid_rig.svg"), QString(),
                            tr("Humanoid Rig"));
    QToolButton* fromFigure =
        toolButton(this, QStringLiteral(":/Resources/from_figure.svg"),
                   tr("Add clips from the selected figure"), tr("From Figure"));
    QToolButton* psd = toolButton(this, QStringLiteral(":/Resources/psd.svg"),
                                  tr("Import a Photoshop file as clips"), tr("Import Photoshop"));
    psd->setIconSize(QSize(24, 16));
    psd->setFixedSize(36, 24);
    QToolButton* remove =
        toolButton(this, QStringLiteral(":/Resources/trash.svg"),
                   tr("Remove the selected clip from this character"), tr("Remove"));
    for (QToolButton* button : {blank, m_humanoid, fromFigure, psd})
        clipRow->addWidget(button);
    clipRow->addStretch();
    clipRow->addWidget(remove);
    layout->addLayout(clipRow);

    m_list = new CharacterPartListWidget(this);
    // A view does not take ownership of its delegate, so the list is passed as the parent to free
    // it.
    m_list->setItemDelegate(new CharacterPartItemDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(m_list, 1);
    m_hint = new QLabel(
        tr("Add clips here, then Add to Frame to place them on the Animation timeline."), this);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hint);

    // activated fires only for a pick by the user, not when refresh() sets the index.
    connect(m_combo, &QComboBox::activated, this, &CharacterPanel::characterChosen);
    // editingFinished comes on Enter and again on loss of focus, so nameEdited() has to cope with
    // repeated calls.
    connect(m_combo->lineEdit(), &QLineEdit::editingFinished, this, &CharacterPanel::nameEdited);
    connect(m_options, &QToolButton::clicked, this, &CharacterPanel::showOptions);
    // One path with the action's shortcut.
    connect(addToFrame, &QPushButton::clicked, this, [] {
        if (QAction* action = Commands::instance()->find(QStringLiteral("character_add_to_stage")))
            action->trigger();
    });
    connect(blank, &QToolButton::clicked, this, [] { characters().addBlankCharacterClip(); });
    connect(m_humanoid, &QToolButton::clicked, this, [] { characters().addHumanoidClipSet(); });
    connect(fromFigure, &QToolButton::clicked, this,
            [] { characters().addCharacterClipsFromSelectedFigure(); });
    connect(psd, &QToolButton::clicked, this, &CharacterPanel::importPhotoshop);
    // Uses the part index kept in the item, as the row number counts from the other end. With no
    // current row the click does nothing.
    connect(remove, &QToolButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_list->currentItem())
            characters().removeCharacterPart(
                item->data(CharacterPartListWidget::PartIndexRole).toInt());
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &CharacterPanel::currentRowChanged);
    connect(m_list, &QListWidget::itemChanged, this, &CharacterPanel::itemChanged);
    connect(m_list, &CharacterPartListWidget::dragReorderFinished, this,
            &CharacterPanel::reorderFinished);
    connect(m_list, &CharacterPartListWidget::lockToggled, this,
            [](int part, bool locked) { characters().setCharacterPartLocked(part, locked); });
    if (!isBusy())
        refresh();
}

// True in the states where a rebuild would delete items still in use: a running refresh or item
// edit, a row drag, or an open name editor.
bool CharacterPanel::isBusy() const {
    return m_updating || m_list->isDragging() || m_list->isEditing();
}

// Clears and refills both widgets, so item pointers taken before the call are dangling afterwards.
// It does not test isBusy() itself; that is up to the caller.
void CharacterPanel::refresh() {
    m_updating = true;
    Hub* hub = Hub::instance();
    const Character* active = characters().activeCharacter();
    QLineEdit* name = m_combo->lineEdit();
    // A name the user is in the middle of typing is left alone, since refilling the combo would
    // overwrite it. The rows below are rebuilt in either case.
    if (!(name->hasFocus() && name->isModified())) {
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        for (const Character& character : hub->characters)
            m_combo->addItem(character.name, character.id);
        if (!hub->characters.empty())
            m_combo->insertSeparator(m_combo->count());
        m_combo->addItem(tr("New Character…"), newCharacterItem);
        if (!hub->characters.empty()) {
            // findData gives -1 for an id that is not in the list, and the max() below turns that
            // into the first character.
            const int at = active ? m_combo->findData(active->id) : 0;
            m_combo->setCurrentIndex(std::max(at, 0));
        }
    }
    {
        // Blocks currentRowChanged and itemChanged while the rows are made. The view still
        // updates, because its model is a separate object that is not blocked.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        const bool parts = active && !active->parts.empty();
        m_hint->setVisible(!parts);
        m_list->setVisible(parts);
        // Walks from the last part to the first, so three parts give rows 0, 1, 2 with part
        // indices 2, 1, 0. Starting at -1 skips the loop when there is no active character or it
        // has no parts, so active is not dereferenced.
        for (int i = parts ? int(active->parts.size()) - 1 : -1; i >= 0; --i) {
            const CharacterPart& part = active->parts[std::size_t(i)];
            const bool isActive = i == hub->activeCharacterPart;
            auto* item = new QListWidgetItem(clips().clipDisplayName(part.clipId), m_list);
            item->setData(CharacterPartListWidget::PartIndexRole, i);
            item->setData(CharacterPartListWidget::ClipIdRole, part.clipId);
            item->setData(CharacterPartListWidget::ActivePartRole, isActive);
            item->setData(CharacterPartListWidget::LockedRole, part.locked);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                           Qt::ItemIsEnabled);
            // The active part is shown as checked even when its own visible flag is off;
            // itemChanged() and the list keep it that way.
            item->setCheckState(part.visible || isActive ? Qt::Checked : Qt::Unchecked);
            // The lock tip wins over the active tip when a part is both locked and active. The
            // list applies the same order when a lock is clicked.
            item->setToolTip(part.locked
                                 ? CharacterPartListWidget::lockedTip()
                                 : (isActive ? CharacterPartListWidget::activeTip() : QString()));
            if (isActive)
                m_list->setCurrentItem(item);
        }
    }
    m_updating = false;
    updateHumanoidButton();
}

// Enabled state and tooltip come from the same answer, so the tip explains a disabled button.
void CharacterPanel::updateHumanoidButton() {
    const bool can = characters().canAddHumanoidClipSet();
    m_humanoid->setEnabled(can);
    m_humanoid->setToolTip(can ? tr("Add a humanoid clip set (head, torso, arms, and legs)")
                               : tr("This character already has a humanoid clip set"));
}

void CharacterPanel::focusName() {
    // Deferred to the next pass of the event loop, so that the popup or menu that led here is done
    // with the focus first. With this as the context object, the call is dropped if the panel is
    // destroyed before then.
    QTimer::singleShot(0, this, [this] {
        m_combo->lineEdit()->setFocus();
        m_combo->lineEdit()->selectAll();
    });
}

// Handles a pick in the combo, whose item data is either a character id or newCharacterItem.
void CharacterPanel::characterChosen(int index) {
    if (m_updating)
        return;
    const int data = m_combo->itemData(index).toInt();
    if (data == newCharacterItem) {
        // The pick has already moved the combo to "New Character…". It goes back to the active
        // character before the new one is requested, so the entry does not stay as the shown name.
        if (const Character* active = characters().activeCharacter()) {
            const QSignalBlocker blocker(m_combo);
            m_combo->setCurrentIndex(m_combo->findData(active->id));
        }
        characters().newCharacter();
        focusName();
    } else if (data >= 0) {
        // Drops any half-typed name. Otherwise refresh() would keep the old text in the focused
        // field, and nameEdited() could give it to the character just picked.
        m_combo->lineEdit()->setModified(false);
        characters().setActiveCharacter(data);
        // The field can keep its focus through the switch, in which case no FocusIn comes to
        // update this id.
        m_renameCharacterId = data;
    }
}

// Writes the stored name back. setText also clears the modified flag, so the following
// editingFinished is not taken for a rename.
void CharacterPanel::restoreName() {
    const Character* active = characters().activeCharacter();
    const QSignalBlocker blocker(m_combo);
    m_combo->lineEdit()->setText(active ? active->name : QString());
}

// Renames only after real typing, and only the character whose name was in the field when the edit
// began.
void CharacterPanel::nameEdited() {
    if (m_updating)
        return;
    QLineEdit* name = m_combo->lineEdit();
    if (!name->isModified()) {
        m_renameCharacterId = -1;
        return;
    }
    // Cleared before the rename, so a second editingFinished for the same edit stops at the check
    // above and a refresh may fill the combo again.
    name->setModified(false);
    // Falls back to the active character when no id was remembered. For example, if the edit began
    // on id 3 and 5 is active by now, the ids differ and the text is dropped.
    const int id =
        m_renameCharacterId >= 0 ? m_renameCharacterId : Hub::instance()->activeCharacterId;
    m_renameCharacterId = -1;
    // A rename whose character stopped being active is dropped.
    if (id != Hub::instance()->activeCharacterId)
        return;
    const QString text = name->text().trimmed();
    // A name of blanks only counts as empty, and the old name returns.
    if (text.isEmpty())
        restoreName();
    else
        characters().renameCharacter(id, text);
}

bool CharacterPanel::eventFilter(QObject* watched, QEvent* event) {
    // Scrolling the panel never switches characters.
    if (event->type() == QEvent::Wheel)
        return true;
    if (watched == m_combo->lineEdit()) {
        // Remembers whose name is being edited, because the active character can change before the
        // edit ends.
        if (event->type() == QEvent::FocusIn)
            m_renameCharacterId = Hub::instance()->activeCharacterId;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The order matters: the name is restored first, since clearing the focus ends the
            // edit and calls nameEdited(), which must then find unmodified text.
            restoreName();
            m_renameCharacterId = -1;
            m_combo->lineEdit()->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CharacterPanel::showOptions() {
    QMenu menu;
    QAction* duplicate =
        menu.addAction(deferredIcon(QStringLiteral(":/Resources/duplicate_character.svg")),
                       tr("Duplicate Character"));
    QAction* remove = menu.addAction(deferredIcon(QStringLiteral(":/Resources/trash.svg")),
                                     tr("Delete Character"));
    // The menu opens under the button that sent the signal. Without such a sender it opens at the
    // mouse pointer.
    const auto* button = qobject_cast<QToolButton*>(sender());
    const QPoint at = button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos();
    // exec() blocks until the menu closes and returns null when it is dismissed, which matches
    // neither action.
    QAction* chosen = menu.exec(at);
    if (chosen == duplicate) {
        characters().duplicateActiveCharacter();
        // The copy's name is selected at once, so typing replaces it.
        focusName();
    } else if (chosen == remove) {
        deleteCharacter();
    }
}

void CharacterPanel::deleteCharacter() {
    const Character* active = characters().activeCharacter();
    if (!active)
        return;
    // Taken as a copy, with a generic wording for a blank name so that the question does not show
    // empty quotes.
    const QString name =
        active->name.trimmed().isEmpty() ? tr("this character") : active->name.trimmed();
    const QString text =
        tr("Delete “%1”? Figures already on the Animation timeline are kept.").arg(name);
    // An installed question replaces the box altogether. In the box, No is the default button, so
    // a hasty Enter deletes nothing.
    const bool yes = deleteQuestion() ? deleteQuestion()(text)
                                      : QMessageBox::question(this, tr("Delete Character"), text,
                                                              QMessageBox::Yes | QMessageBox::No,
                                                              QMessageBox::No) == QMessageBox::Yes;
    if (yes)
        characters().deleteActiveCharacter();
}

// Starts in the remembered browse folder. An empty path means the dialog was cancelled; then
// neither the folder nor the clips change.
void CharacterPanel::importPhotoshop() {
    Hub* hub = Hub::instance();
    const QString folder = hub->toolSettings().browseStartFolder();
    const QString path =
        fileChooser() ? fileChooser()(this, folder)
                      : QFileDialog::getOpenFileName(this, tr("Import Photoshop File"), folder,
                                                     tr("Photoshop Files (*.psd *.psb)"));
    if (path.isEmpty())
        return;
    hub->toolSettings().updateBrowseFolder(QFileInfo(path).absolutePath());
    characters().importPhotoshopAsClips(path);
}

void CharacterPanel::currentRowChanged(int row) {
    // Row -1 is reported when the list loses its current row. During a drag the row is taken out
    // and put back, which must not switch the active part.
    if (m_updating || m_list->isDragging() || row < 0)
        return;
    characters().setActiveCharacterPart(
        m_list->item(row)->data(CharacterPartListWidget::PartIndexRole).toInt());
}

// Check box and name changes arrive through the same signal, so both are compared with the stored
// values and only a real difference is sent on.
void CharacterPanel::itemChanged(QListWidgetItem* item) {
    const Character* active = characters().activeCharacter();
    const int index = item->data(CharacterPartListWidget::PartIndexRole).toInt();
    // The index is checked against the present parts, since the row may be older than the
    // character's data.
    if (m_updating || m_list->isDragging() || !active || index < 0 ||
        index >= int(active->parts.size()))
        return;
    const CharacterPart& part = active->parts[std::size_t(index)];
    // Stops the setCheckState and setText calls below from re-entering this slot. It also makes
    // isBusy() true during the service calls, so callers that respect it do not rebuild the list
    // while item is still in use.
    m_updating = true;
    // The active part cannot be hidden, so its check mark is put back instead of being passed to
    // the service.
    if (item->data(CharacterPartListWidget::ActivePartRole).toBool()) {
        if (item->checkState() != Qt::Checked)
            item->setCheckState(Qt::Checked);
    } else if ((item->flags() & Qt::ItemIsUserCheckable) &&
               (item->checkState() == Qt::Checked) != part.visible) {
        characters().setCharacterPartVisible(index, item->checkState() == Qt::Checked);
    }
    const int clipId = item->data(CharacterPartListWidget::ClipIdRole).toInt();
    const QString display = clips().clipDisplayName(clipId);
    const QString text = item->text().trimmed();
    // An empty name brings back the display name, and an unchanged one records no rename. The text
    // is compared after trimming, so added blanks alone change nothing.
    if (text.isEmpty())
        item->setText(display);
    else if (text != display)
        characters().renameClip(clipId, text);
    m_updating = false;
}

// Sends the part indices as they now stand from top to bottom. With rows 2, 1, 0 and the top row
// dragged to the bottom, the service gets 1, 0, 2.
void CharacterPanel::reorderFinished() {
    if (m_updating)
        return;
    std::vector<int> rows;
    for (int row = 0; row < m_list->count(); ++row)
        rows.push_back(m_list->item(row)->data(CharacterPartListWidget::PartIndexRole).toInt());
    characters().reorderActiveCharacterParts(rows);
    // The stored indices still describe the old order and have to be renumbered. The list still
    // counts as dragging here, so isBusy() is true and the rebuild is called directly.
    refresh();
}
