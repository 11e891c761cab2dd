// The fill texture of a figure chosen from the colour picker the Properties
// panel opens, undone, and an own tile brought in and removed from there.
#include "FocusWait.h"
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"
#include "canvas/Viewer.h"
#include "color/BrushPanelTestSupport.h"
#include "color/ColorPickerPopup.h"
#include "color/FillTextureGridCellWidget.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "panels/Properties.h"
#include "project/ProjectFileService.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class TexturePagePath : public ShellTest {
protected:
    const Figure& figure() const {
        return *Director::instance()->layers.front().frames.at(0).findFigure(figureId);
    }
    ColorPickerPopup* openFill() {
        Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
        panel->fillColorButton->click();
        ColorPickerPopup* picker = panel->figureFillPopup;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
        // Qt takes a focus-out whose focus-in it has not handled within
        // 100 ms for the application losing the focus, and closes every
        // popup. The focus events of the popup's grab and activation settle
        // with the event loop running: the import below holds it longer than
        // that on a busy machine.
        QTest::qWait(150);
        EXPECT_TRUE(picker->isVisible());
        picker->setDialogs(&dialogs);
        return picker;
    }
    static FillTextureGridCellWidget* cell(const ColorPickerPopup& picker, int textureId) {
        for (FillTextureGridCellWidget* candidate : picker.textureCells())
            if (candidate->property("textureIndex").toInt() == textureId &&
                candidate->property("libraryEntryId").toString().isEmpty())
                return candidate;
        return nullptr;
    }

    int figureId = -1;
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
};

TEST_F(TexturePagePath, AFigureTakesAFillTextureAndAnOwnTileFromThePicker) {
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    Director* hub = Director::instance();
    figureId = hub->selection().selectedFigureIds.front();
    hub->updateProperties();
    ASSERT_TRUE(activateAndWait(window.get()));
    // The figure is filled first: its fill colour button opens the picker.
    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    panel->filledGroup->setChecked(true);
    ASSERT_TRUE(panel->fillColorButton->isEnabled());

    ColorPickerPopup* picker = openFill();
    ASSERT_TRUE(picker->texturePage()->isVisible());
    ASSERT_TRUE(picker->modeButton(2)->isVisible());
    Undo* undo = Undo::instance();
    const std::size_t steps = undo->undoEntries().size();
    ASSERT_TRUE(cell(*picker, 3));
    cell(*picker, 3)->tile()->click();
    EXPECT_EQ(figure().fillTexture->textureId, 3);
    EXPECT_EQ(undo->undoEntries().size(), steps + 1);
    EXPECT_TRUE(picker->modeButton(2)->isChecked());

    picker->closePopup();
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(figure().fillTexture->textureId, 0);

    // An own tile comes in from the page, shows in the grid and fills the figure.
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(40, 90, 160), 10));
        for (int x = -96; x < 96; x += 24)
            painter.drawLine(x, 96, x + 96, 0);
    }
    dialogs.openFile = folder.filePath(QStringLiteral("Stripes.png"));
    ASSERT_TRUE(image.save(dialogs.openFile));
    dialogs.optionAnswer = true;
    picker = openFill();
    QToolButton* importButton = panelToolButton(*picker->texturePage(), "Texture");
    ASSERT_TRUE(importButton);
    importButton->click();
    ASSERT_EQ(hub->userTileTextures.textures.size(), 1);
    const int own = hub->userTileTextures.textures.front().brushIndex;
    ASSERT_TRUE(cell(*picker, own));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(*picker, own)->isVisible(); }));
    EXPECT_EQ(picker->textureCategory(), QStringLiteral("custom"));
    EXPECT_EQ(figure().fillTexture->textureId, own);
    EXPECT_TRUE(picker->modeButton(2)->isChecked());
    EXPECT_TRUE(picker->tintCheckBox()->isVisible()) << "imported keeping its colours";
    EXPECT_EQ(picker->textureSettingsGrid()->height(), 206);
    EXPECT_TRUE(picker->isVisible()) << "the dialogs held the picker open";

    // The picture of the picker with its texture page, for a person to see.
    EXPECT_TRUE(picker->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("color-picker-texture.png"))));

    // Deleting it from its cell's menu takes it out of the grid and the figure.
    dialogs.menuChoice = QStringLiteral("Delete custom texture…");
    emit cell(*picker, own)->tile()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(hub->userTileTextures.textures.isEmpty());
    EXPECT_FALSE(cell(*picker, own));
    EXPECT_EQ(figure().fillTexture->textureId, 0);
    EXPECT_EQ(picker->textureCategory(), QStringLiteral("builtin"));
    picker->closePopup();
}

// A project file carrying more tile textures than there are texture slots
// opens with its share of them: the user's own tile import from the picker
// still finds a slot.
TEST_F(TexturePagePath, AProjectOfMoreTexturesThanSlotsLeavesRoomForTheUsersOwnTile) {
    Director* hub = Director::instance();
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(QColor(90, 90, 90));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && tile.save(&buffer, "PNG"));
    SaveSnapshot snapshot;
    const QString project = folder.filePath(QStringLiteral("many-tiles.vxproj"));
    hub->projectFiles().prepareSaveSnapshot(snapshot, hub->layers, false, project, false);
    for (int k = 0; k <= kMaxTextureSlots; ++k)
        snapshot.embeddedTextures.assets.append(
            {QStringLiteral("tile-%1").arg(k), QStringLiteral("Tile %1").arg(k),
             kFirstTextureId + k, false, png, false, 1});
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(buildProjectContainer(snapshot)), 0);
    file.close();
    promptChoice = ProjectPromptAnswer::Discard;
    ASSERT_TRUE(hub->projectFiles().openProject(project));
    EXPECT_EQ(projectTextureCount(), kProjectTextureShare);

    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    figureId = hub->selection().selectedFigureIds.front();
    hub->updateProperties();
    ASSERT_TRUE(activateAndWait(window.get()));
    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    panel->filledGroup->setChecked(true);
    dialogs.openFile = folder.filePath(QStringLiteral("Mine.png"));
    ASSERT_TRUE(tile.save(dialogs.openFile));
    ColorPickerPopup* picker = openFill();
    QToolButton* importButton = panelToolButton(*picker->texturePage(), "Texture");
    ASSERT_TRUE(importButton);
    importButton->click();
    if (const ScriptedDialogs::Message* warned = dialogs.last("warning"))
        ADD_FAILURE() << warned->text.toStdString();
    ASSERT_EQ(hub->userTileTextures.textures.size(), 1);
    const int own = hub->userTileTextures.textures.front().brushIndex;
    EXPECT_TRUE(isUserTileTexture(own));
    EXPECT_EQ(figure().fillTexture->textureId, own);
    EXPECT_TRUE(deleteUserTileTexture(hub->userTileTextures, own, nullptr));
    EXPECT_TRUE(hub->userTileTextures.saveUserTileTextures());
    picker->closePopup();
}

} // namespace
