// The palette panel: swatch sizes, clicks and rings, menus, reordering by
// drops (refusing foreign ones) and the floating swatch editor.
#include "FakeProjectPalette.h"
#include "LargePalette.h"
#include "MemoryCap.h"
#include "MenuAnswer.h"
#include "ModalAnswer.h"
#include "SwatchGridInput.h"
#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"
#include "color/SwatchEditorPopup.h"
#include "color/SwatchGrid.h"
#include "io/JsonFiles.h"
#include "model/GlobalConstants.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Built-in ids are "builtin:" followed by the base name of the resource file. The store falls back
// to this one when the remembered active id is empty, so a test that sets nothing starts with it
// as the panel's current palette.
const QString essentials = QStringLiteral("builtin:essentials");

// The store is one instance shared by the whole process, so the fixture gives each test a fresh
// one by emptying the settings folder and initializing it again. The panel reads that store and
// reports clicks through signals. The tests play the rest of the program: they answer for the
// picker's paint and change the project's linked colours.
class PalettePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to go before initialize(), which reads the user's palettes from it;
        // otherwise palettes left there by an earlier run would load and change the counts and
        // unique names.
        QDir(settingsFolderPath()).removeRecursively();
        // The store reads and writes the active id through these two functions, so "active"
        // follows every change of palette the store makes, and tests can use it as the current id.
        store().initialize({[this] { return active; }, [this](const QString& id) { active = id; }},
                           builtInPaletteResources);
    }
    void TearDown() override { QDir(settingsFolderPath()).removeRecursively(); }
    static ColorPaletteStore& store() { return ColorPaletteStore::instance(); }
    // A user palette of swatches named A, B, C … made active.
    QString userPalette(int count) {
        const QString id = store().createPalette(QStringLiteral("Mine"));
        // The hue wraps at 360, so swatch 52 gets 364 % 360 = 4. The number after the letter keeps
        // names distinct past 26 swatches: index 0 is "A0", index 27 is "B1".
        for (int i = 0; i < count; ++i)
            store().addSwatch(id, GradientData::fromColor(QColor::fromHsv(i * 7 % 360, 200, 200)),
                              QString(QChar('A' + i % 26)) + QString::number(i / 26), nullptr);
        store().setActivePaletteId(id);
        return id;
    }
    // Keeps only the letter of each name, so "B0" reads as "B" and an order can be compared at a
    // glance. The id must exist, because the result of findPalette() is used unchecked, and
    // letters repeat from the 27th swatch on.
    static QStringList names(const QString& id) {
        QStringList list;
        for (const ColorSwatch& swatch : store().findPalette(id)->swatches)
            list.append(swatch.name.left(1));
        return list;
    }
    QString active;
    // The linked colours shown under the id "project". Tests append to its swatches directly and
    // then emit the notifier's changed(), which makes the panel take the new list.
    FakePalette project;
};

TEST_F(PalettePanel, SwatchSizeAndMarginsFollowTheWidth) {
    struct Case {
        int width, size, margin;
    };
    // A row holds eight swatches, and the margin is half of what they leave. At 300 the size stops
    // at 24, so (300 - 8 * 24) / 2 = 54; at 130 it is 130 / 8 = 16 with a margin of 1. At 100 a
    // twelfth of the sum would not do: the size stays at its least, 14, the row of 112 is wider
    // than the view, and the margin is 0.
    for (const Case& c : {Case{300, 24, 54}, Case{130, 16, 1}, Case{100, 14, 0}, Case{0, 14, 0}}) {
        const int size = SwatchGrid::swatchSizeForWidth(c.width);
        EXPECT_EQ(size, c.size) << c.width;
        EXPECT_EQ(SwatchGrid::sideMarginFor(c.width, size), c.margin) << c.width;
    }
    // With its scroll bar hidden, a grid whose rows overflow the view at its
    // whole width leaves the bar's room.
    PalettePanelWidget panel;
    panel.resize(300, 260);
    panel.show();
    QScrollArea* area = panel.projectScrollArea();
    // With the bar already showing, the viewport would have lost its room and the two widths below
    // could not be told apart.
    ASSERT_FALSE(area->verticalScrollBar()->isVisible());
    const int w = area->viewport()->width();
    ASSERT_GT(w, 150);
    // 24 swatches are three full rows and fit the view; the 25th begins a fourth row that does
    // not, so the bar's width is taken off before the bar appears.
    EXPECT_EQ(panel.availableGridWidth(area, 24), w);
    EXPECT_EQ(panel.availableGridWidth(area, 25),
              w - area->verticalScrollBar()->sizeHint().width());
    area->viewport()->resize(60, 60);
    // The view is 60 wide, yet eight swatches of the least size, 14, need 112, and the width does
    // not go below that.
    EXPECT_EQ(panel.availableGridWidth(area, 3), 112);

    // Narrowed, a palette's swatches take the view's whole width, a row of
    // eight inside it with a click finding each; four rows fit the view at
    // that width and need no bar, five make it scroll beside a bar.
    panel.resize(180, 260);
    const QScrollArea* paletteArea = panel.paletteScrollArea();
    const QWidget* view = paletteArea->viewport();
    const QScrollBar* bar = paletteArea->verticalScrollBar();
    for (const int count : {30, 40}) {
        userPalette(count);
        // The helper made a new palette active and the store wrote its id to "active", so the grid
        // must be fetched again for each count.
        SwatchGrid* grid = panel.swatchGrid(active);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->count(), count);
        // 32 swatches are four rows of eight. 30 leave the fourth row two short, while 40 fill a
        // fifth.
        const bool scrolls = count > 32;
        // Showing or hiding the bar changes the view's width, which changes the swatch size and so
        // the grid's height. That settles over several turns of the event loop, so the three
        // results are waited for together.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return bar->isVisible() == scrolls && grid->width() == view->width() &&
                   panel.paletteSwatchSize() == SwatchGrid::swatchSizeForWidth(view->width());
        })) << count
            << " swatches: " << grid->width() << " wide in a view of " << view->width()
            << ", swatches of " << panel.paletteSwatchSize()
            << (bar->isVisible() ? " beside a bar" : "");
        EXPECT_FALSE(paletteArea->horizontalScrollBar()->isVisible());
        const int size = panel.paletteSwatchSize();
        // Eight swatches of 24 would take 192, more than a panel 180 wide offers, so this is the
        // case where they have to shrink.
        EXPECT_LT(size, 24);
        EXPECT_GE(grid->swatchRect(0).left(), 0);
        EXPECT_LE(grid->swatchRect(7).right(), view->width() - 1);
        EXPECT_EQ(grid->swatchRect(8).top(), size);
        // The ends of the first row, the start of the second and the last swatch are where a wrong
        // column count or margin would show first.
        for (const int i : {0, 7, 8, count - 1})
            EXPECT_EQ(grid->indexAt(grid->swatchRect(i).center()), i) << count;
        // QRect::right() is the last column inside the rectangle, so adding 2 lands beyond it.
        // With 30 swatches that point is where a 31st would be, and with 40 it is beside the full
        // row; both must find nothing.
        const QRect last = grid->swatchRect(count - 1);
        EXPECT_EQ(grid->indexAt(QPoint(last.right() + 2, last.top())), -1)
            << "past the last swatch of a short row";
        EXPECT_EQ(grid->height() > view->height(), scrolls) << count;
        if (scrolls) {
            EXPECT_EQ(bar->maximum(), grid->height() - view->height());
        }
    }
}

TEST_F(PalettePanel, APaletteAtTheSwatchCapShowsWithinMemory) {
    constexpr int cap = ColorPaletteStore::maxPaletteSwatches;
    QTemporaryDir dir;
    const QString file = dir.filePath("full.vxpalette");
    ASSERT_TRUE(writePaletteFile(file, {largePalette("Full", cap)}));
    ASSERT_EQ(store().importPalettes(file).added, 1);
    // An import appends its palettes and leaves the active one alone, so the new palette is the
    // last of the list and has to be made active by hand.
    const QString id = store().userPalettes().last().id;
    store().setActivePaletteId(id);
    // One styled button per swatch once took about 33 KiB each; the grid
    // holds no more widgets for a full palette than for an empty one.
    const qsizetype emptyWidgets = [] {
        store().setActivePaletteId(store().createPalette(QStringLiteral("Empty")));
        PalettePanelWidget panel;
        return panel.findChildren<QWidget*>().size();
    }();
    // Creating the empty palette made it active, so the full one is chosen again before panels are
    // built on it.
    store().setActivePaletteId(id);
    // The panel is built inside the function so that its construction, layout and painting count
    // towards the cap. processEvents() runs the pending layout, and grab() renders the whole
    // panel, so the grid's drawing is covered as well.
    EXPECT_TRUE(runsWithinMemory(48LL * 1024 * 1024, [&id, emptyWidgets] {
        PalettePanelWidget panel;
        panel.resize(300, 260);
        panel.show();
        QCoreApplication::processEvents();
        const SwatchGrid* grid = panel.swatchGrid(id);
        return grid && grid->count() == cap &&
               panel.findChildren<QWidget*>().size() == emptyWidgets && !panel.grab().isNull();
    }));

    // Its thousandth swatch, scrolled to, is named and chosen by a click.
    PalettePanelWidget panel;
    // Gives the Add color button a paint to take, so that its refusal further down comes from the
    // full palette and not from a missing colour.
    panel.setCurrentPaintProvider([] { return GradientData::fromColor(Qt::red); });
    panel.resize(300, 260);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy applied(&panel, &PalettePanelWidget::swatchApplyRequested);
    SwatchGrid* grid = panel.swatchGrid(id);
    // The helper puts the index in both the name and the paint: index 1000 is "s1000" with the
    // colour 0xFF0003E8. A click that landed on a neighbour would therefore show in the applied
    // colour.
    EXPECT_EQ(swatchToolTip(grid, 1000), QStringLiteral("s1000"));
    clickSwatch(grid, 1000);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.front().at(0).value<GradientData>().firstColor(),
              QColor::fromRgb(0xff000000u | 1000u));
    // Index 1000 lies in row 125, far below the view, so the click can only have reached it after
    // the area scrolled.
    EXPECT_GT(panel.paletteScrollArea()->verticalScrollBar()->value(), 0);

    // A full palette takes no more and says why.
    ModalAnswer ok([](QWidget* modal) { ModalAnswer::press(modal); });
    panel.addColorButton()->click();
    EXPECT_EQ(ok.messages,
              QStringList(QStringLiteral(
                  "Add color: This palette already holds 1024 swatches, the most a palette may "
                  "hold.")));
    EXPECT_EQ(store().findPalette(id)->swatches.size(), cap);
}

TEST_F(PalettePanel, ClicksApplySelectAndAskForInlineEdits) {
    GradientData shown = GradientData::fromColor(Qt::black);
    PalettePanelWidget panel;
    // The provider returns whatever "shown" holds at the time of the call, so the test decides
    // when the picker takes on an applied paint.
    panel.setCurrentPaintProvider([&shown] { return shown; });
    QSignalSpy applied(&panel, &PalettePanelWidget::swatchApplyRequested);
    QSignalSpy edits(&panel, &PalettePanelWidget::inlineSwatchEditRequested);
    QSignalSpy linked(&panel, &PalettePanelWidget::linkedSwatchApplyRequested);
    ASSERT_EQ(panel.currentPaletteId(), essentials);
    SwatchGrid* grid = panel.swatchGrid(essentials);
    ASSERT_NE(grid, nullptr);
    panel.resize(300, 260);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(swatchToolTip(grid, 2), QStringLiteral("Red"));

    clickSwatch(grid, 2);
    ASSERT_EQ(applied.size(), 1);
    const GradientData redPaint = applied.takeFirst().at(0).value<GradientData>();
    EXPECT_EQ(redPaint.firstColor(), QColor(0xCC, 0x45, 0x34));
    // The pencil and the ring show only while the picker shows the swatch's paint.
    EXPECT_FALSE(panel.editSwatchButton()->isEnabled());
    EXPECT_EQ(grid->markedIndex(), -1);
    // Applying a swatch does not change the picker by itself. The variable is set first, so the
    // provider already gives the same paint when the panel is told of the change.
    shown = redPaint;
    panel.currentPaintChanged(shown);
    EXPECT_TRUE(panel.editSwatchButton()->isEnabled());
    EXPECT_EQ(grid->markedIndex(), 2);
    panel.editSwatchButton()->click();
    ASSERT_EQ(edits.size(), 1);
    // The request carries ids, not an index: the palette's and then the swatch's, where index 2 of
    // the built-in palette has the id "e03".
    EXPECT_EQ(edits.takeFirst(), (QVariantList{essentials, QStringLiteral("e03")}));
    // While an edit runs the pencil stays off even though the picker still shows the swatch's
    // paint.
    panel.setInlineEditActive(true);
    EXPECT_FALSE(panel.editSwatchButton()->isEnabled());
    panel.setInlineEditActive(false);

    // A double-click's first click applies, the second asks for an inline
    // edit; its closing release does nothing.
    doubleClickSwatch(grid, 5);
    EXPECT_EQ(applied.size(), 2);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.last(), (QVariantList{essentials, QStringLiteral("e06")}));
    clickSwatch(grid, 5);
    EXPECT_EQ(applied.size(), 3);
    // A press on one swatch released on another chooses neither; the
    // keyboard chooses what the arrows reach.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->swatchRect(1).center());
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->swatchRect(3).center());
    EXPECT_EQ(applied.size(), 3);
    grid->setFocus(Qt::TabFocusReason);
    // Home goes to 0, Down to 8 in the next row of eight, Right to 9, Left back to 8 and Right to
    // 9 again, where Space chooses it. That is why the paint of swatch 9 is expected.
    for (const Qt::Key key :
         {Qt::Key_Home, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space})
        QTest::keyClick(grid, key);
    ASSERT_EQ(applied.size(), 4);
    EXPECT_EQ(applied.last().at(0).value<GradientData>(),
              store().findPalette(essentials)->swatches.at(9).paint);
    applied.clear();

    // A linked colour links instead; unnamed swatches show their colour.
    project.palette.swatches.append({QStringLiteral("l1"), QString(),
                                     GradientData::fromColor(QColor(10, 20, 30, 128)),
                                     ColorSwatch::Linked});
    emit projectPaletteNotifier().changed();
    SwatchGrid* linkedGrid = panel.swatchGrid(QStringLiteral("project"));
    ASSERT_EQ(linkedGrid->count(), 1);
    // The colour is written with alpha first, as #AARRGGBB: alpha 128 is 80, then 10, 20 and 30
    // are 0A, 14 and 1E.
    EXPECT_EQ(swatchToolTip(linkedGrid, 0), QStringLiteral("#800A141E"));
    clickSwatch(linkedGrid, 0);
    // The signal carries the swatch's id and not just its paint, so the receiver can keep the link
    // to the project's colour.
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked.front().at(0).toString(), QStringLiteral("l1"));
    EXPECT_FALSE(panel.editSwatchButton()->isEnabled()) << "one selection at a time";
}

TEST_F(PalettePanel, DropsReorderOnlyTheirOwnPalette) {
    const QString id = userPalette(5);
    PalettePanelWidget panel;
    panel.resize(300, 260);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    SwatchGrid* grid = panel.swatchGrid(id);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(names(id), (QStringList{"A", "B", "C", "D", "E"}));
    // The payload names the swatch dragged and the drop names the place it ends at: B leaves index
    // 1, the others close up, and B lands at index 4 behind E.
    EXPECT_TRUE(dropSwatchPayload(grid, 4, panel.swatchDragPayload(1)));
    EXPECT_EQ(names(id), (QStringList{"A", "C", "D", "E", "B"}));
    EXPECT_TRUE(dropSwatchPayload(grid, 2, panel.swatchDragPayload(2)))
        << "a swatch dropped on itself is taken and nothing moves";
    EXPECT_EQ(names(id), (QStringList{"A", "C", "D", "E", "B"}));

    // A payload is three parts parted by blanks: a mark of the running process, the palette's id
    // and the swatch's index. The refused ones below break one part at a time.
    const QByteArray own = panel.swatchDragPayload(0);
    const QList<QByteArray> parts = own.split(' ');
    // In turn: too few parts, no structure, nothing at all, another process, another palette, an
    // index that is no number, one past the five swatches and one below zero.
    for (const QByteArray& foreign :
         {QByteArray("3"), QByteArray("garbage"), QByteArray(),
          QByteArray("other-process ") + parts[1] + " 0",
          parts[0] + " " + essentials.toUtf8() + " 0", parts[0] + " " + parts[1] + " x",
          parts[0] + " " + parts[1] + " 99", parts[0] + " " + parts[1] + " -1"}) {
        EXPECT_FALSE(dropSwatchPayload(grid, 3, foreign)) << foreign.toStdString();
        // A refused drag must also leave no drop mark behind in the grid.
        EXPECT_EQ(grid->dropTargetIndex(), -1);
    }
    EXPECT_EQ(names(id), (QStringList{"A", "C", "D", "E", "B"}));
    // Linked colours ignore drags.
    project.palette.swatches.append(
        {QStringLiteral("l1"), QStringLiteral("L"), GradientData::fromColor(Qt::red), 1});
    emit projectPaletteNotifier().changed();
    EXPECT_FALSE(dropSwatchPayload(panel.swatchGrid(QStringLiteral("project")), 0, own));
}

TEST_F(PalettePanel, MenusOfferWhatThePaletteAllows) {
    PalettePanelWidget panel;
    panel.resize(300, 260);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    {
        // The helper must be in place before the menu opens, since the call returns only once the
        // menu has closed. It records the entries' texts and adds "(off)" to disabled ones; a
        // built-in palette can be neither renamed nor deleted.
        MenuAnswer answer;
        panel.openPaletteOptionsMenu();
        EXPECT_EQ(answer.entries,
                  (QStringList{"New palette...", "Duplicate palette...", "Rename palette... (off)",
                               "Delete palette... (off)", "Import...", "Export..."}));
    }
    {
        MenuAnswer answer;
        rightClickSwatch(panel.swatchGrid(essentials), 2);
        EXPECT_EQ(answer.entries, (QStringList{"Edit color...", "Rename...", "Delete"}));
    }
    // A new palette through its dialog; then the swatch menu is complete.
    {
        // Two helpers work together here: the menu's answer picks the entry, and the dialog that
        // entry opens is filled in and accepted by this one. Both must live until
        // openPaletteOptionsMenu() returns.
        ModalAnswer name([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                dialog->setTextValue(QStringLiteral("Runner"));
                dialog->accept();
            }
        });
        MenuAnswer answer(QStringLiteral("New palette..."));
        panel.openPaletteOptionsMenu();
    }
    // A new palette becomes the active one, which is how its id is found.
    const QString id = store().activePaletteId();
    ASSERT_EQ(store().findPalette(id)->name, QStringLiteral("Runner"));
    EXPECT_EQ(panel.paletteCombo()->currentText(), QStringLiteral("Runner"));
    store().addSwatch(id, GradientData::fromColor(Qt::green), QStringLiteral("Leaf"), nullptr);
    {
        // Without a paint provider there is no current colour to take.
        MenuAnswer answer(QStringLiteral("Update with Current Color"));
        // The grid is asked for again because the palette has gained a swatch since the panel was
        // built.
        rightClickSwatch(panel.swatchGrid(id), 0);
        EXPECT_EQ(answer.entries, (QStringList{"Edit color...", "Update with Current Color",
                                               "Rename...", "Delete"}));
    }
    // The entry could be chosen, but with no paint to take the swatch stays green.
    EXPECT_EQ(store().findPalette(id)->swatches.front().paint.firstColor(), QColor(Qt::green));
    {
        ModalAnswer yes([](QWidget* modal) { ModalAnswer::press(modal); });
        MenuAnswer answer(QStringLiteral("Delete"));
        rightClickSwatch(panel.swatchGrid(id), 0);
        EXPECT_EQ(yes.messages, QStringList{"Delete swatch: Delete swatch \"Leaf\"?"});
    }
    EXPECT_TRUE(store().findPalette(id)->swatches.isEmpty());
    EXPECT_EQ(panel.swatchGrid(id)->count(), 0);
}

TEST_F(PalettePanel, TheSwatchEditorSavesOnlyOnSave) {
    const QString id = userPalette(2);
    SwatchEditorPopup editor;
    QSignalSpy saved(&editor, &SwatchEditorPopup::swatchEditCommitted);
    // A copy, so the old name is still at hand for comparison after the editor has saved.
    const ColorSwatch swatch = store().findPalette(id)->swatches.front();
    editor.openForSwatch(id, swatch, QPoint(10, 10));
    EXPECT_EQ(editor.titleLabel()->text(), QStringLiteral("Edit swatch: Mine"));
    editor.colorEditor()->setGradient(GradientData::fromColor(Qt::yellow));
    editor.nameEdit()->setText(QStringLiteral("   "));
    editor.commitEdit();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.front().at(2).value<GradientData>().firstColor(), QColor(Qt::yellow));
    EXPECT_EQ(saved.front().at(3).toString(), swatch.name) << "a blank name keeps the old one";
    EXPECT_FALSE(editor.isVisible());

    editor.openForSwatch(QStringLiteral("project"), swatch, QPoint(10, 10));
    EXPECT_EQ(editor.titleLabel()->text(), QStringLiteral("Edit swatch: Palette"));
    editor.nameEdit()->setText(QStringLiteral("  Dusk "));
    // Cancelling ends the edit, so the commit that follows emits nothing and the count stays at 1.
    // The editor must be opened again before it can save.
    editor.cancelEdit();
    editor.commitEdit();
    EXPECT_EQ(saved.size(), 1) << "Cancel discards, and a later Save has nothing to save";
    editor.openForSwatch(QStringLiteral("project"), swatch, QPoint(10, 10));
    editor.nameEdit()->setText(QStringLiteral("  Dusk "));
    editor.commitEdit();
    EXPECT_EQ(saved.last().at(3).toString(), QStringLiteral("Dusk"));

    // The header moves the popup; the rest of it does not.
    editor.openForSwatch(id, swatch, QPoint(300, 300));
    // Events go straight to the popup, whatever child lies under the point. The global position is
    // worked out anew for each event from where the popup is then, and on release no button is
    // listed as still held.
    const auto mouse = [&editor](QEvent::Type type, const QPoint& local) {
        QMouseEvent event(type, QPointF(local), QPointF(editor.mapToGlobal(local)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&editor, &event);
    };
    const QPoint start = editor.pos();
    const QPoint header = editor.headerBar()->geometry().center();
    mouse(QEvent::MouseButtonPress, header);
    mouse(QEvent::MouseMove, header - QPoint(30, 20));
    mouse(QEvent::MouseButtonRelease, header - QPoint(30, 20));
    // On a small screen the move may be cut short, so the expected place goes through the same
    // clamp. The check below makes sure the clamp did not undo the move altogether.
    const QPoint moved = SwatchEditorPopup::clampToAvailableScreen(&editor, start - QPoint(30, 20));
    EXPECT_NE(moved, start);
    EXPECT_EQ(editor.pos(), moved);
    // Three pixels under the name field, well away from the header.
    const QPoint below = editor.nameEdit()->geometry().bottomLeft() + QPoint(2, 3);
    mouse(QEvent::MouseButtonPress, below);
    mouse(QEvent::MouseMove, below - QPoint(30, 20));
    mouse(QEvent::MouseButtonRelease, below - QPoint(30, 20));
    EXPECT_EQ(editor.pos(), moved);
    editor.cancelEdit();

    // Near the screen's corner the popup moves inside the available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A popup taller than the area could not have both its top and its bottom inside, and the
    // expected corner would not hold.
    ASSERT_LT(editor.height(), area.height());
    // right() and bottom() are the last pixels inside, hence the + 1. With a right edge of 1919
    // and a popup 300 wide, x is 1620 and the popup covers 1620 to 1919.
    EXPECT_EQ(SwatchEditorPopup::clampToAvailableScreen(&editor, area.bottomRight()),
              QPoint(area.right() + 1 - editor.width(), area.bottom() + 1 - editor.height()));
    EXPECT_EQ(SwatchEditorPopup::clampToAvailableScreen(&editor, area.topLeft() + QPoint(5, 6)),
              area.topLeft() + QPoint(5, 6));
}

} // namespace

// Under the program's dark sheet the palette's commands keep their own look:
// no background at rest, a round (add) or rounded (edit) grey under the
// pointer and a lighter one pressed, nothing while disabled.
TEST_F(PalettePanel, CommandsKeepTheirLookUnderTheDarkSheet) {
    QFile dark(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(dark.open(QIODevice::ReadOnly));
    QWidget holder;
    // The sheet is set on the parent so that it reaches the panel by inheritance, as a sheet set
    // higher up would, and competes with the panel's own styling.
    holder.setStyleSheet(QString::fromUtf8(dark.readAll()));
    auto* panel = new PalettePanelWidget(&holder);
    holder.resize(260, 220);
    panel->resize(260, 220);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    const QColor ground(0x30, 0x30, 0x30), hover(0x40, 0x40, 0x40), down(0x50, 0x50, 0x50);
    enum State { Rest, Hovered, Pressed };
    // The button as it shows on the panel's ground.
    const auto shown = [&holder](QToolButton* button, State state) {
        // Hovering and pressing are set as widget states, so the result does not depend on where
        // the real pointer is.
        button->setAttribute(Qt::WA_UnderMouse, state == Hovered);
        button->setDown(state == Pressed);
        // The picture is taken from the holder and not from the button, so a button without a
        // background shows the ground behind it.
        return holder.grab(QRect(button->mapTo(&holder, QPoint()), button->size())).toImage();
    };
    const auto count = [](const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };
    const struct {
        QToolButton* button;
        bool round;
    } buttons[] = {{panel->addColorButton(), true},
                   {panel->addLinkedColorButton(), true},
                   {panel->editSwatchButton(), false}};
    for (const auto& b : buttons) {
        // A disabled button shows no hover or press, and with no swatch chosen the edit button
        // would be disabled.
        b.button->setEnabled(true);
        const QString name = b.button->toolTip();
        const QImage rest = shown(b.button, Rest);
        const int area = rest.width() * rest.height();
        // The icon's own edges may pass through a grey.
        EXPECT_LT(count(rest, hover) + count(rest, down), area / 20) << qPrintable(name);
        // Four pixels along the top edge is past a small rounded corner but outside a circle: on a
        // 24-pixel circle the edge there lies over two pixels down. One point thus tells the two
        // shapes apart once there is a fill.
        EXPECT_EQ(rest.pixelColor(4, 0), ground) << qPrintable(name);
        const QImage hovered = shown(b.button, Hovered);
        // A circle fills about 78 % of its square and the icon covers part of that, so a third is
        // a bound that both shapes pass and a missing fill does not.
        EXPECT_GT(count(hovered, hover), area / 3) << qPrintable(name);
        // On the top edge, off the round button's circle, on the edit button's square.
        EXPECT_EQ(hovered.pixelColor(4, 0), b.round ? ground : hover) << qPrintable(name);
        EXPECT_GT(count(shown(b.button, Pressed), down), area / 3) << qPrintable(name);
    }
    QToolButton* edit = panel->editLinkedButton();
    edit->setEnabled(false);
    const QImage disabled = shown(edit, Hovered);
    EXPECT_LT(count(disabled, hover), disabled.width() * disabled.height() / 20)
        << "disabled shows no hover";
}
