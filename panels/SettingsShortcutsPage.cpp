/*
 * Builds and runs the keyboard shortcuts page of the settings dialog: a category list, a header
 * with two searches, a table of commands and a row of file buttons. The page is made on first use,
 * and each table row holds a pointer to its live QAction. Edits go straight to those actions,
 * after which the key texts are read back from them and the rows are filtered again. A name text,
 * a key filter and a category together decide which rows show. Import, export and reset go through
 * ShortcutStore, while the PDF sheet is laid out here as HTML.
 */
#include "panels/SettingsWindow.h"

#include "core/Commands.h"
#include "panels/ShortcutKeyDelegate.h"
#include "panels/ShortcutMapFiles.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

constexpr int shortcutColumnWidth = 134;

// Used for showing, sorting and searching alike; an action without text falls back to its object
// name, so it still has something to show.
QString displayName(const QAction* action) {
    const QString text = action->text();
    return text.isEmpty() ? action->objectName() : text;
}

// The action's shortcut list, or its single shortcut when the list is empty.
QList<QKeySequence> shortcutList(const QAction* action) {
    QList<QKeySequence> list = action->shortcuts();
    if (list.isEmpty() && !action->shortcut().isEmpty())
        list.append(action->shortcut());
    return list;
}

// Joins the whole shortcut list for the cheat sheet, for example "Ctrl+Z, Alt+Backspace". The
// table shows just the first entry, through firstShortcut.
QString shortcutDisplayText(const QAction* action) {
    QStringList texts;
    for (const QKeySequence& sequence : shortcutList(action)) {
        if (!sequence.isEmpty())
            texts.append(sequence.toString(QKeySequence::NativeText));
    }
    return texts.join(QStringLiteral(", "));
}

// Gives an empty sequence when the action has no shortcut, which turns into an empty cell text and
// an empty editor.
QKeySequence firstShortcut(const QAction* action) {
    const QList<QKeySequence> list = shortcutList(action);
    return list.isEmpty() ? QKeySequence() : list.first();
}

QString userFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QList<QAction*> actionsByName() {
    QList<QAction*> actions = Commands::instance()->allActions();
    // The stable sort keeps commands with equal names in the order allActions gave them.
    // refreshShortcutTable compares this order with its rows one by one, so ties that swapped
    // places would force a rebuild.
    std::stable_sort(actions.begin(), actions.end(), [](const QAction* a, const QAction* b) {
        return QString::localeAwareCompare(displayName(a), displayName(b)) < 0;
    });
    return actions;
}

// The commands the table lists: named and not reserved.
QList<QAction*> editableActionsByName() {
    QList<QAction*> actions = actionsByName();
    // Protected commands are left out of the table but not out of the conflict search in
    // assignShortcut, which goes through the full list of actions.
    actions.removeIf([](const QAction* action) {
        const QString id = action->objectName();
        return id.isEmpty() || ShortcutStore::isProtectedAction(id);
    });
    return actions;
}

// Changes the editor without its keySequenceChanged signal, which would otherwise lead back into
// assignShortcut while a sequence is merely being put back or emptied.
void setEditorQuietly(QKeySequenceEdit* editor, const QKeySequence& sequence) {
    const QSignalBlocker blocker(editor);
    editor->setKeySequence(sequence);
}

QLabel* headerLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Drawn by the program's style sheet: palette(button) is pale under it.
    label->setObjectName(QStringLiteral("ShortcutHeaderLabel"));
    return label;
}

QWidget* headerCell(QLabel* label, QLineEdit* edit, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The cell takes over both widgets whatever parent they had. The search fields are created
    // without one, so this is where they gain an owner.
    label->setParent(cell);
    edit->setParent(cell);
    layout->addWidget(label);
    layout->addWidget(edit);
    return cell;
}

// The label of a category id; an unknown id shows as itself.
QString shortcutCategoryLabel(const QString& id) {
    // The macro only marks the literals for translation; the lookup happens in the tr call below.
    // Its context has to stay "SettingsWindow", the one that SettingsWindow::tr searches.
    static const std::pair<const char*, const char*> labels[] = {
        {"all", QT_TRANSLATE_NOOP("SettingsWindow", "All shortcuts")},
        {"playback", QT_TRANSLATE_NOOP("SettingsWindow", "Playback")},
        {"editing", QT_TRANSLATE_NOOP("SettingsWindow", "Editing")},
        {"drawing", QT_TRANSLATE_NOOP("SettingsWindow", "Drawing")},
        {"view", QT_TRANSLATE_NOOP("SettingsWindow", "View")},
        {"file", QT_TRANSLATE_NOOP("SettingsWindow", "File")},
        {"library", QT_TRANSLATE_NOOP("SettingsWindow", "Library")},
        {"scene", QT_TRANSLATE_NOOP("SettingsWindow", "Scene")},
        {"other", QT_TRANSLATE_NOOP("SettingsWindow", "Other")}};
    for (const auto& [key, label] : labels) {
        if (id == QLatin1String(key))
            return SettingsWindow::tr(label);
    }
    return id;
}

} // namespace

// The header is a widget of its own above the table, whose built-in header is hidden, so that the
// search fields can sit under the titles. Nothing ties its cells to the columns except
// syncPinnedHeader.
QWidget* SettingsWindow::buildShortcutHeader(QWidget* parent) {
    m_pinnedHeader = new QWidget(parent);
    m_pinnedHeader->setObjectName(QStringLiteral("ShortcutsPinnedHeader"));
    m_nameSearch = new QLineEdit;
    m_nameSearch->setPlaceholderText(tr("Search by command name…"));
    m_nameSearch->setClearButtonEnabled(true);
    m_nameSearch->setToolTip(tr("Show commands whose name contains this text."));
    connect(m_nameSearch, &QLineEdit::textChanged, this, &SettingsWindow::applyShortcutFilter);

    m_keySearch = new QLineEdit;
    // Read-only keeps typed characters out of the field. Key presses are caught by the event
    // filter installed below and turned into a filter by captureFilterKey, which then writes the
    // key's name here.
    m_keySearch->setReadOnly(true);
    m_keySearch->setFocusPolicy(Qt::StrongFocus);
    m_keySearch->setPlaceholderText(tr("Search by shortcut…"));
    m_keySearch->setToolTip(tr("Filter shortcuts by key press"));
    m_keySearch->installEventFilter(this);
    // Covers a text emptied by other means than setKeyFilter, so the filter does not outlive its
    // text. The page's own updates block this signal.
    connect(m_keySearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            setKeyFilter(QKeySequence());
    });
    m_clearKeyFilter = m_keySearch->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                              QLineEdit::TrailingPosition);
    m_clearKeyFilter->setToolTip(tr("Clear shortcut filter"));
    // Hidden until there is a filter to clear; setKeyFilterText shows and hides it along with the
    // text.
    m_clearKeyFilter->setVisible(false);
    connect(m_clearKeyFilter, &QAction::triggered, this, [this] { setKeyFilter(QKeySequence()); });

    m_actionHeader =
        headerCell(headerLabel(tr("Action"), m_pinnedHeader), m_nameSearch, m_pinnedHeader);
    m_shortcutHeader =
        headerCell(headerLabel(tr("Shortcut"), m_pinnedHeader), m_keySearch, m_pinnedHeader);
    // Takes up the width that the table's columns do not cover, such as that of a visible scroll
    // bar, so the two header cells stay above their columns.
    m_headerGap = new QWidget(m_pinnedHeader);
    m_headerGap->setObjectName(QStringLiteral("ShortcutsPinnedViewportGap"));
    m_headerGap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(m_pinnedHeader);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_actionHeader);
    layout->addWidget(m_shortcutHeader);
    layout->addWidget(m_headerGap);
    return m_pinnedHeader;
}

// The table pointer doubles as the mark that the page exists, so repeated calls cost nothing.
// buildShortcutsPage leaves the table without rows, and resetShortcutPage then fills it.
void SettingsWindow::ensureShortcutsPage() {
    if (m_shortcutTable)
        return;
    m_shortcutsHolder->layout()->addWidget(buildShortcutsPage());
    resetShortcutPage();
}

// This accessor and the three after it build the page before they return a member, so a caller
// gets a real widget even if the page was not opened yet.
QListWidget* SettingsWindow::shortcutCategoryList() {
    ensureShortcutsPage();
    return m_shortcutCategories;
}

QLineEdit* SettingsWindow::nameSearchEdit() {
    ensureShortcutsPage();
    return m_nameSearch;
}

QLineEdit* SettingsWindow::keySearchEdit() {
    ensureShortcutsPage();
    return m_keySearch;
}

QTableWidget* SettingsWindow::shortcutTable() {
    ensureShortcutsPage();
    return m_shortcutTable;
}

// Builds the widgets and connections but lists no commands. Call it through ensureShortcutsPage: a
// second run would replace the member pointers while the first page still exists.
QWidget* SettingsWindow::buildShortcutsPage() {
    QFrame* page = makeFormPage(m_shortcutsHolder);
    auto* container = new QWidget(page);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_shortcutCategories = new QListWidget(container);
    m_shortcutCategories->setObjectName(QStringLiteral("ShortcutCategoryList"));
    m_shortcutCategories->setFixedWidth(124);
    m_shortcutCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_shortcutCategories->setSpacing(2);
    for (const QString& id : ShortcutStore::categoryFilterIds()) {
        auto* item = new QListWidgetItem(shortcutCategoryLabel(id), m_shortcutCategories);
        // The id travels with the item because its label is translated; selectShortcutCategory
        // reads it back from the same role.
        item->setData(Qt::UserRole, id);
    }
    // Row 0 is chosen before the connection is made. The slot filters the table, which does not
    // exist at this point.
    m_shortcutCategories->setCurrentRow(0);
    connect(m_shortcutCategories, &QListWidget::currentRowChanged, this,
            &SettingsWindow::selectShortcutCategory);
    auto* divider = new QFrame(container);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* right = new QWidget(container);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildShortcutHeader(right));

    m_shortcutTable = new QTableWidget(0, 2, right);
    m_shortcutTable->setObjectName(QStringLiteral("ShortcutTable"));
    m_shortcutTable->verticalHeader()->hide();
    m_shortcutTable->horizontalHeader()->hide();
    m_shortcutTable->setSelectionMode(QAbstractItemView::NoSelection);
    // With no edit triggers the view opens no editor by itself. Editors come from
    // shortcutEditorAt, which lets m_editedKeys keep track of the open one.
    m_shortcutTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate asks back here for its editor, so the widget is made with access to the row's
    // action. A view does not own its delegates, hence the table as parent.
    m_shortcutTable->setItemDelegateForColumn(
        1, new ShortcutKeyDelegate(
               [this](QWidget* parent, const QModelIndex& index) {
                   return makeShortcutEditor(parent, index.row());
               },
               m_shortcutTable));
    m_shortcutTable->installEventFilter(this);
    m_shortcutTable->setShowGrid(true);
    m_shortcutTable->horizontalHeader()->setStretchLastSection(false);
    // The name column takes the space that is left beside the fixed key column, so a resize of the
    // dialog changes column 0 alone.
    m_shortcutTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_shortcutTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_shortcutTable->setColumnWidth(1, shortcutColumnWidth);
    m_shortcutTable->setAlternatingRowColors(true);
    QPalette palette = m_shortcutTable->palette();
    palette.setColor(QPalette::Base, QColor(48, 48, 48));
    palette.setColor(QPalette::AlternateBase, QColor(56, 56, 56));
    m_shortcutTable->setPalette(palette);
    m_shortcutTable->setFrameShape(QFrame::NoFrame);
    // Mouse releases arrive at the viewport, not at the table, so it needs a filter of its own.
    // The filter on the scroll bar tells when the bar appears or goes and the columns change
    // width.
    m_shortcutTable->viewport()->installEventFilter(this);
    m_shortcutTable->verticalScrollBar()->installEventFilter(this);
    connect(m_shortcutTable->horizontalHeader(), &QHeaderView::sectionResized, this,
            &SettingsWindow::syncPinnedHeader);
    column->addWidget(m_shortcutTable, 1);

    auto* buttons = new QWidget(right);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 8, 0, 0);
    buttonRow->setSpacing(12);
    // Each entry holds a button's text, its tooltip and the member function that a click runs. The
    // loop below creates the buttons in this order.
    const std::tuple<QString, QString, void (SettingsWindow::*)()> entries[] = {
        {tr("Reset All"), tr("Reset all shortcuts to defaults"),
         &SettingsWindow::resetAllShortcuts},
        {tr("Export"), tr("Export shortcuts as JSON or CSV"), &SettingsWindow::exportShortcuts},
        {tr("Import"), tr("Import shortcuts from JSON or CSV"),
         &SettingsWindow::importShortcutMapFile},
        {tr("Save PDF"), tr("Export shortcuts cheat sheet PDF"),
         &SettingsWindow::saveCheatSheetPdf}};
    for (const auto& [text, tip, slot] : entries) {
        auto* button = new QPushButton(text, buttons);
        button->setToolTip(tip);
        // Push buttons in a dialog are auto-default, so without this Enter could set off a reset
        // or an export while the focus is elsewhere on the page.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttonRow->addWidget(button, 0, Qt::AlignLeft);
    }
    buttonRow->addStretch(1);
    column->addWidget(buttons);

    row->addWidget(m_shortcutCategories);
    row->addWidget(divider);
    row->addWidget(right, 1);
    // The cast relies on makeFormPage giving its page a vertical box layout; another layout type
    // there would break this line.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(container, 1);
    // Column widths are not final while the page is being built, so the header is matched once
    // control is back in the event loop.
    QTimer::singleShot(0, this, &SettingsWindow::syncPinnedHeader);
    return page;
}

// Puts both searches and the category back to "show everything", then refreshes once. It uses the
// page's widgets without checking them, so the page has to exist.
void SettingsWindow::resetShortcutPage() {
    m_nameSearch->clear();
    m_keyFilter = QKeySequence();
    setKeyFilterText(QString());
    {
        // The signal is held back to avoid an extra filter pass, which is why the category member
        // has to be set by hand below.
        const QSignalBlocker blocker(m_shortcutCategories);
        m_shortcutCategories->setCurrentRow(0);
    }
    m_currentShortcutCategory = QStringLiteral("all");
    refreshShortcutTable();
}

// The rows stay while the commands are the same ones and only the texts
// that changed are set again.
void SettingsWindow::refreshShortcutTable() {
    if (!m_shortcutTable)
        return;
    // Closed first, because a rebuild removes the row the editor belongs to, and an editor left
    // open would go on showing the keys from before the refresh.
    closeShortcutEditor();
    const QList<QAction*> actions = editableActionsByName();
    // The rows can stay only if the count and the action at every position agree. A renamed
    // command that sorts elsewhere therefore counts as a change and leads to a rebuild.
    bool same = actions.size() == m_shortcutTable->rowCount();
    for (int row = 0; same && row < actions.size(); ++row)
        same = shortcutActionAt(row) == actions[row];
    if (!same) {
        rebuildShortcutTable(actions);
        return;
    }
    for (int row = 0; row < actions.size(); ++row) {
        QTableWidgetItem* name = m_shortcutTable->item(row, 0);
        if (const QString text = displayName(actions[row]); name->text() != text)
            name->setText(text);
    }
    refreshShortcutTexts();
    applyShortcutFilter();
    syncPinnedHeader();
}

// Reads each row's keys back from its action, so it serves after any change, including one that
// took a key from another command. Cells whose text is already right are left alone, which saves
// needless repaints.
void SettingsWindow::refreshShortcutTexts() {
    for (int row = 0; row < m_shortcutTable->rowCount(); ++row) {
        QTableWidgetItem* keys = m_shortcutTable->item(row, 1);
        const QAction* action = shortcutActionAt(row);
        const QString text =
            action ? firstShortcut(action).toString(QKeySequence::NativeText) : QString();
        if (keys && keys->text() != text)
            keys->setText(text);
    }
}

void SettingsWindow::rebuildShortcutTable(const QList<QAction*>& actions) {
    // Going through zero rows deletes the old items and forgets which rows were hidden, so no
    // state of an earlier list carries over to the new one.
    m_shortcutTable->setRowCount(0);
    m_shortcutTable->setRowCount(int(actions.size()));
    for (int row = 0; row < actions.size(); ++row) {
        QAction* action = actions[row];
        auto* name = new QTableWidgetItem(displayName(action));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        // Stored as QObject* because shortcutActionAt asks the variant for exactly that type and
        // casts down from there.
        name->setData(Qt::UserRole, QVariant::fromValue<QObject*>(action));
        m_shortcutTable->setItem(row, 0, name);
        auto* keys = new QTableWidgetItem(firstShortcut(action).toString(QKeySequence::NativeText));
        keys->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        m_shortcutTable->setItem(row, 1, keys);
    }
    applyShortcutFilter();
    syncPinnedHeader();
}

QKeySequenceEdit* SettingsWindow::makeShortcutEditor(QWidget* parent, int row) {
    // The editor may outlive the action, so the lambda holds a guarded pointer and assigns nothing
    // once the action is gone.
    QPointer<QAction> target(shortcutActionAt(row));
    auto* editor = new QKeySequenceEdit(target ? firstShortcut(target) : QKeySequence(), parent);
    editor->setObjectName(QStringLiteral("ShortcutKeySequenceEdit"));
    if (auto* line = editor->findChild<QLineEdit*>())
        line->setObjectName(QStringLiteral("ShortcutKeySequenceLineEdit"));
    connect(editor, &QKeySequenceEdit::keySequenceChanged, this,
            [this, editor, target](const QKeySequence& sequence) {
                // This Qt's editor has no length limit and would go on
                // recording; setting the first combination back ends the
                // recording, so the next key starts a new one.
                // It also reports an empty sequence as each recording
                // starts; clearing is the clear mark's.
                if (sequence.isEmpty())
                    return;
                // Keeps the first combination of whatever was recorded: Ctrl+K, Ctrl+C becomes
                // Ctrl+K.
                const QKeySequence first(sequence[0]);
                setEditorQuietly(editor, first);
                if (target)
                    assignShortcut(editor, target, first);
            });
    return editor;
}

// Opens the key editor of a row, or returns the one already open there. One editor is open at a
// time, so asking for another row closes the previous one. A row outside the table gives nullptr.
QKeySequenceEdit* SettingsWindow::shortcutEditorAt(int row) {
    ensureShortcutsPage();
    const QModelIndex index = m_shortcutTable->model()->index(row, 1);
    if (!index.isValid())
        return nullptr;
    if (m_editedKeys != index) {
        closeShortcutEditor();
        m_shortcutTable->openPersistentEditor(m_shortcutTable->item(row, 1));
        // A persistent index follows its row when the model changes and turns invalid when the row
        // is removed, so closeShortcutEditor does not act on a stale row number.
        m_editedKeys = index;
    }
    // The delegate made the widget during openPersistentEditor, and the view hands it back as the
    // index's widget.
    return qobject_cast<QKeySequenceEdit*>(m_shortcutTable->indexWidget(index));
}

void SettingsWindow::closeShortcutEditor() {
    if (m_editedKeys.isValid())
        m_shortcutTable->closePersistentEditor(m_shortcutTable->item(m_editedKeys.row(), 1));
    m_editedKeys = QPersistentModelIndex();
}

// Removes every shortcut of the row's action, not just the one shown. An editor open on that row
// is emptied too, without a signal. With a key filter active the row may disappear at the end,
// since it no longer matches.
void SettingsWindow::clearShortcutAt(int row) {
    if (QAction* action = shortcutActionAt(row))
        action->setShortcuts({});
    if (m_editedKeys.isValid() && m_editedKeys.row() == row) {
        if (auto* editor =
                qobject_cast<QKeySequenceEdit*>(m_shortcutTable->indexWidget(m_editedKeys)))
            setEditorQuietly(editor, QKeySequence());
    }
    refreshShortcutTexts();
    applyShortcutFilter();
}

// Counts hidden rows as well, so the result does not depend on the current filter. It is -1 for an
// id the table does not list, which includes the protected commands.
int SettingsWindow::shortcutRowOf(const QString& id) {
    ensureShortcutsPage();
    for (int row = 0; row < m_shortcutTable->rowCount(); ++row) {
        if (const QAction* action = shortcutActionAt(row); action && action->objectName() == id)
            return row;
    }
    return -1;
}

// Returns nullptr for a row out of range or a row without a name item, so callers test the result
// instead of the row number.
QAction* SettingsWindow::shortcutActionAt(int row) const {
    const QTableWidgetItem* item = m_shortcutTable->item(row, 0);
    return item ? qobject_cast<QAction*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

// Hides the rows that fail at least one of three tests: name, key and category. Rows are hidden
// and not removed, so row numbers and the open editor stay valid.
void SettingsWindow::applyShortcutFilter() {
    const QString name = m_nameSearch->text().trimmed().toLower();
    for (int row = 0; row < m_shortcutTable->rowCount(); ++row) {
        const QTableWidgetItem* item = m_shortcutTable->item(row, 0);
        const QAction* action = shortcutActionAt(row);
        // Trimmed and case-blind, and matched anywhere in the shown name: " play" finds both
        // "Play" and "Stop playback".
        const bool nameOk = name.isEmpty() || (item && item->text().toLower().contains(name));
        const bool keyOk = !action || actionMatchesKeyFilter(action, m_keyFilter);
        const bool categoryOk = m_currentShortcutCategory == QLatin1String("all") ||
                                (action && ShortcutStore::categoryIdOf(action->objectName()) ==
                                               m_currentShortcutCategory);
        m_shortcutTable->setRowHidden(row, !(nameOk && keyOk && categoryOk));
    }
}

// Looks at every combination of every shortcut the action has, not just at the first one that the
// table shows. An empty filter matches everything.
bool SettingsWindow::actionMatchesKeyFilter(const QAction* action,
                                            const QKeySequence& filter) const {
    if (filter.isEmpty())
        return true;
    const QKeyCombination wanted = filter[0];
    for (const QKeySequence& sequence : shortcutList(action)) {
        for (int i = 0; i < sequence.count(); ++i) {
            const QKeyCombination combination = sequence[i];
            if (combination.key() != wanted.key())
                continue;
            // A bare key ignores modifiers, while a filter with modifiers needs exactly the same
            // ones. S finds S, Ctrl+S and Ctrl+Shift+S, but Ctrl+S does not find Ctrl+Shift+S.
            if (wanted.keyboardModifiers() == Qt::NoModifier ||
                combination.keyboardModifiers() == wanted.keyboardModifiers())
                return true;
        }
    }
    return false;
}

void SettingsWindow::selectShortcutCategory(int row) {
    // The list reports row -1 when nothing is current, and that falls back to showing all
    // categories.
    const QListWidgetItem* item = row >= 0 ? m_shortcutCategories->item(row) : nullptr;
    m_currentShortcutCategory = item ? item->data(Qt::UserRole).toString() : QStringLiteral("all");
    applyShortcutFilter();
}

void SettingsWindow::setKeyFilterText(const QString& text) {
    {
        // An empty text would otherwise reach the textChanged handler and run setKeyFilter a
        // second time.
        const QSignalBlocker blocker(m_keySearch);
        m_keySearch->setText(text);
    }
    m_clearKeyFilter->setVisible(!text.isEmpty());
}

// The one place that changes filter, field text and rows together. resetShortcutPage sets the
// first two itself because its refresh filters the rows anyway.
void SettingsWindow::setKeyFilter(const QKeySequence& filter) {
    m_keyFilter = filter;
    setKeyFilterText(filter.toString(QKeySequence::NativeText));
    applyShortcutFilter();
}

// Turns a key press in the shortcut search into a filter. True means the press is used up; false
// lets the field handle it as usual.
bool SettingsWindow::captureFilterKey(QKeyEvent* event) {
    // A held key counts once; its repeats are swallowed.
    if (event->isAutoRepeat())
        return true;
    const int key = event->key();
    switch (key) {
    case Qt::Key_Escape:
        // Using up Escape here also keeps it from reaching the dialog, which would close on it.
        setKeyFilter(QKeySequence());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        // Tab stays free to move the focus, and a modifier by itself is no filter yet. For Ctrl+F
        // the press of Ctrl passes through here and the press of F, carrying the Ctrl modifier,
        // sets the filter.
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Backspace and Delete clear the filter, so neither can be searched for by pressing it;
        // they are used up even when there is nothing to clear.
        if (!m_keyFilter.isEmpty())
            setKeyFilter(QKeySequence());
        return true;
    default:
        setKeyFilter(QKeySequence(QKeyCombination(event->modifiers(), Qt::Key(key))));
        return true;
    }
}

// Serves the key search, the table, its viewport and its scroll bar. The member checks matter
// because the search field is watched before the table exists. Events that no branch uses up go on
// to the base class.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_keySearch && watched == m_keySearch) {
        if (event->type() == QEvent::FocusIn)
            m_keySearch->setPlaceholderText(QString());
        else if (event->type() == QEvent::FocusOut)
            m_keySearch->setPlaceholderText(tr("Search by shortcut…"));
        else if (event->type() == QEvent::KeyPress)
            return captureFilterKey(static_cast<QKeyEvent*>(event));
    } else if (m_shortcutTable && watched == m_shortcutTable && event->type() == QEvent::KeyPress) {
        // The keyboard's way into a row: move to it, then Enter, Space or F2.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = m_shortcutTable->currentIndex().row();
        // Without a current cell the row is -1 and the key goes on its normal way. Otherwise it is
        // used up, so Enter does not also press the dialog's default button.
        if (row >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                         key == Qt::Key_F2)) {
            if (QKeySequenceEdit* editor = shortcutEditorAt(row))
                editor->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (m_shortcutTable && watched == m_shortcutTable->viewport() &&
               event->type() == QEvent::MouseButtonRelease) {
        // A click on a row's keys opens its editor; on its mark, clears it.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_shortcutTable->indexAt(at);
        if (mouse->button() == Qt::LeftButton && index.column() == 1) {
            // The event position and visualRect both use viewport coordinates, so they can be
            // compared directly. The clear mark is tested first because it lies inside the same
            // cell.
            if (ShortcutKeyDelegate::clearRect(m_shortcutTable->visualRect(index)).contains(at))
                clearShortcutAt(index.row());
            else if (QKeySequenceEdit* editor = shortcutEditorAt(index.row()))
                editor->setFocus(Qt::MouseFocusReason);
            // Only a left release in the key column is used up; other releases go on to the base
            // class.
            return true;
        }
    } else if (m_shortcutTable && (watched == m_shortcutTable->viewport() ||
                                   watched == m_shortcutTable->verticalScrollBar())) {
        const QEvent::Type type = event->type();
        // Each of these can change the room the columns have, for instance when filtering makes
        // the scroll bar unnecessary.
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            syncPinnedHeader();
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    syncPinnedHeader();
}

void SettingsWindow::syncPinnedHeader() {
    // Resize events can come before the page is built, when these members are still null.
    if (!m_shortcutTable || !m_pinnedHeader || !m_actionHeader || !m_shortcutHeader || !m_headerGap)
        return;
    const int w0 = m_shortcutTable->columnWidth(0);
    const int w1 = m_shortcutTable->columnWidth(1);
    if (w1 <= 0)
        return;
    const int total = m_pinnedHeader->width();
    // With a header of 500 and columns of 350 and 134 the gap is 16, and the action cell gets its
    // full 350.
    const int gap = std::max(0, total - w0 - w1);
    const int action = std::max(w0, 40);
    // When the columns are wider than the header, the action cell gives way, down to 40 at the
    // least. With a header of 400 and columns of 350 and 134 it gets 266.
    m_actionHeader->setFixedWidth(action + gap + w1 <= total ? action
                                                             : std::max(40, total - gap - w1));
    m_shortcutHeader->setFixedWidth(w1);
    m_headerGap->setFixedWidth(gap);
    // Placed now: the table may settle its columns while a frame is drawn.
    m_pinnedHeader->layout()->activate();
}

// Gives the action a new key, or puts the old one back in the editor. The checks run from the
// strictest to the mildest: Escape is refused, a key of a protected command is refused, and a key
// of another command needs a yes. No action is changed before these are passed.
void SettingsWindow::assignShortcut(QKeySequenceEdit* editor, QAction* action,
                                    const QKeySequence& sequence) {
    if (m_applyingShortcut)
        return;
    // Calls that arrive while this one is still busy are dropped. finish lowers the flag, so each
    // exit from here on has to go through it or later assignments would be ignored.
    m_applyingShortcut = true;
    // Read before anything changes, as this is what the editor gets back on a refusal.
    const QKeySequence old = firstShortcut(action);
    const auto finish = [this] {
        refreshShortcutTexts();
        applyShortcutFilter();
        m_applyingShortcut = false;
    };
    if (sequence.isEmpty()) {
        action->setShortcuts({});
        return finish();
    }
    if (ShortcutStore::isEscapeSequence(sequence)) {
        tell(tr("Shortcut reserved"),
             tr("Escape is reserved for Cancel and cannot be assigned to other commands."), true);
        setEditorQuietly(editor, old);
        return finish();
    }
    QList<QAction*> conflicts;
    for (QAction* other : Commands::instance()->allActions()) {
        // The action's own keys are no conflict, so recording the same key again goes through.
        // Actions without an id are not considered.
        if (other == action || other->objectName().isEmpty())
            continue;
        const QList<QKeySequence> list = shortcutList(other);
        if (std::any_of(list.begin(), list.end(), [&sequence](const QKeySequence& held) {
                return ShortcutStore::sequencesMatch(held, sequence);
            }))
            conflicts.append(other);
    }
    const QString keys = sequence.toString(QKeySequence::NativeText);
    // A single protected holder is enough to refuse the key, even if ordinary commands hold it
    // too. This comes before the question, so the user is not asked about a change that cannot
    // happen.
    const auto reserved = std::find_if(conflicts.begin(), conflicts.end(), [](const QAction* a) {
        return ShortcutStore::isProtectedAction(a->objectName());
    });
    if (reserved != conflicts.end()) {
        tell(tr("Shortcut in use"),
             tr("\"%1\" is reserved for %2 and cannot be reassigned here.")
                 .arg(keys, displayName(*reserved)),
             true);
        setEditorQuietly(editor, old);
        return finish();
    }
    if (!conflicts.isEmpty()) {
        QStringList names;
        for (const QAction* other : conflicts)
            names.append(displayName(other));
        QMessageBox box(QMessageBox::Question, tr("Shortcut already in use"),
                        tr("\"%1\" is already assigned to:\n\n%2\n\nContinue removes it from the "
                           "other command(s) and assigns it here.")
                            .arg(keys, names.join(QLatin1Char('\n'))),
                        QMessageBox::NoButton, this);
        QPushButton* proceed = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(proceed);
        // Anything but Continue, including closing the box, leaves all the actions as they were.
        if (runBox(box) != proceed) {
            setEditorQuietly(editor, old);
            return finish();
        }
        for (QAction* other : conflicts)
            other->setShortcuts({});
    }
    // This replaces the action's whole list with the one sequence. The other holders were emptied
    // just before, so the key does not belong to two commands at any moment.
    action->setShortcut(sequence);
    finish();
}

void SettingsWindow::resetAllShortcuts() {
    ShortcutStore::restoreDefaults();
    // The default keys now sit in the actions, and the refresh brings them into the rows and
    // closes an open editor that would still show the old key.
    refreshShortcutTable();
}

// Saves the shortcuts as they are now, including edits made since the dialog opened. The name's
// ending picks the format if it is .csv or .json; otherwise the chosen file filter does.
void SettingsWindow::exportShortcuts() {
    QString filter;
    const QString jsonFilter = tr("JSON shortcut map (*.json)");
    QString path = chooseFile({true, tr("Export shortcut map"),
                               QDir(userFolder()).filePath(QStringLiteral("zelk-shortcuts.json")),
                               jsonFilter + QStringLiteral(";;") + tr("CSV spreadsheet (*.csv)")},
                              &filter);
    if (path.isEmpty())
        return;
    const QString lower = path.toLower();
    // The lower-case copy is for the test alone, so "Keys.JSON" keeps its spelling. "keys" with
    // the CSV filter becomes "keys.csv", and "keys.txt" with the JSON filter becomes
    // "keys.txt.json".
    if (!lower.endsWith(QLatin1String(".csv")) && !lower.endsWith(QLatin1String(".json")))
        path += filter.contains(QLatin1String("*.csv")) ? QStringLiteral(".csv")
                                                        : QStringLiteral(".json");
    if (ShortcutStore::exportShortcutMap(path, ShortcutStore::captureShortcuts()))
        tell(tr("Exported"), tr("Shortcut map saved to:\n%1").arg(path), false);
    else
        tell(tr("Settings"), tr("Could not write the shortcut map file."), true);
}

// Reads the whole file first and asks before it touches any action, so a file with errors or a No
// changes nothing.
void SettingsWindow::importShortcutMapFile() {
    const QString path =
        chooseFile({false, tr("Import shortcut map"), userFolder(),
                    tr("Shortcut maps (*.json *.csv);;JSON (*.json);;CSV (*.csv)")});
    if (path.isEmpty())
        return;
    ShortcutStore::ShortcutMap map;
    const QString error = ShortcutStore::readShortcutMapFile(path, map);
    // The reader reports failure through its text; an empty one means the map can be used.
    if (!error.isEmpty()) {
        tell(tr("Import failed"), error, true);
        return;
    }
    QMessageBox question(
        QMessageBox::Question, tr("Import shortcuts"),
        tr("Import %1 shortcut assignment(s) from this file?\n\nConflicting keys are cleared "
           "from other commands. Reserved shortcuts (such as Delete and Escape) are not "
           "changed.\n\nClick OK in Settings to save, or Cancel to discard all changes since "
           "opening Settings.")
            .arg(map.size()),
        QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::Yes);
    // Closing the box counts as No, because only the Yes button lets the import go on.
    if (runBox(question) != question.button(QMessageBox::Yes))
        return;
    const ShortcutStore::ShortcutImportResult result = ShortcutStore::importShortcuts(map);
    // An import can change many commands at once, so the whole table is refreshed before the
    // result is told.
    refreshShortcutTable();
    QStringList lines{tr("Imported %1 shortcut assignment(s).").arg(result.applied)};
    if (result.reserved > 0)
        lines.append(tr("%1 reserved shortcut(s) were left unchanged.").arg(result.reserved));
    if (result.unknown > 0) {
        lines.append(tr("%1 unknown action id(s) were skipped.").arg(result.unknown));
        if (!result.unknownIds.isEmpty()) {
            // Keeps the message short when a file names many strange commands: of 11 unknown ids
            // the first 8 are shown, followed by "…and 3 more".
            QStringList shown = result.unknownIds.mid(0, 8);
            if (result.unknownIds.size() > 8)
                shown.append(tr("…and %1 more").arg(result.unknownIds.size() - 8));
            lines.append(shown.join(QStringLiteral(", ")));
        }
    }
    tell(tr("Imported"), lines.join(QLatin1Char('\n')), false);
}

// Builds the cheat sheet with one table for each category. Names, keys and headings are escaped
// before they go in, so a command called "Cut & <Paste>" prints as written. Passing the texts in a
// single arg call keeps a "%1" inside a name from being taken for a place marker.
QString SettingsWindow::cheatSheetHtml() const {
    QString html =
        QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body "
                       "style=\"font-family:system-ui,Helvetica,sans-serif;font-size:10pt;\">");
    html += QStringLiteral("<h1 style=\"font-size:16pt;margin:0 0 4px 0;\">%1</h1><p "
                           "style=\"color:#555;font-size:9pt;margin:0 0 12px 0;\">Vexlora — "
                           "%2</p>")
                .arg(tr("Keyboard shortcuts").toHtmlEscaped(),
                     QLocale::system()
                         .toString(QDate::currentDate(), QLocale::LongFormat)
                         .toHtmlEscaped());
    // Takes the full list, so protected commands such as those holding reserved keys appear on the
    // sheet although the table leaves them out.
    const QList<QAction*> actions = actionsByName();
    for (const QString& category : ShortcutStore::categoryFilterIds()) {
        // "all" is a filter and not a group of its own; printing it would list the commands twice.
        if (category == QLatin1String("all"))
            continue;
        QString rows;
        for (const QAction* action : actions) {
            if (action->objectName().isEmpty() ||
                ShortcutStore::categoryIdOfAction(action) != category)
                continue;
            const QString keys = shortcutDisplayText(action);
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(displayName(action).toHtmlEscaped(),
                             (keys.isEmpty() ? tr("—") : keys).toHtmlEscaped());
        }
        // A category without commands gets no heading either.
        if (rows.isEmpty())
            continue;
        html += QStringLiteral(
                    "<h2 style=\"font-size:12pt;margin:16px 0 6px 0;\">%1</h2><table "
                    "width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" "
                    "style=\"border-collapse:collapse;\"><tr style=\"background-color:#eee;\"><th "
                    "align=\"left\" style=\"width:55%;\">%2</th><th align=\"left\" "
                    "style=\"width:45%;\">%3</th></tr>")
                    .arg(shortcutCategoryLabel(category).toHtmlEscaped(),
                         tr("Action").toHtmlEscaped(), tr("Shortcut").toHtmlEscaped());
        html += rows + QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

// Writes the sheet to a file the user picks. Each step depends on the one before, and success is
// told only after the commit.
void SettingsWindow::saveCheatSheetPdf() {
    QString path = chooseFile({true, tr("Save shortcut cheat sheet"),
                               QDir(userFolder()).filePath(QStringLiteral("zelk-shortcuts.pdf")),
                               tr("PDF files (*.pdf)")});
    if (path.isEmpty())
        return;
    // Compared without regard to case, so "Keys.PDF" does not become "Keys.PDF.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Written beside the old file and renamed over it, so "Saved" means the
    // whole sheet is there and a failed write keeps what was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // Writer and document live in this block, so both are finished with the file before it is
        // committed.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Vexlora"));
        writer.setTitle(tr("Keyboard shortcuts"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(16, 16, 16, 16), QPageLayout::Millimeter);
        QTextDocument document;
        document.setHtml(cheatSheetHtml());
        document.print(&writer);
    }
    // If opening failed, commit is not tried. A failed commit counts as not written, which leads
    // to the error message below.
    written = written && file.commit();
    if (written)
        tell(tr("Saved"), tr("Shortcut cheat sheet saved to:\n%1").arg(path), false);
    else
        tell(tr("Settings"), tr("Could not write the shortcut cheat sheet."), true);
}
