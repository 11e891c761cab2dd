// Steps on the user's own stores: stamps, tiles and brush packs brought in
// through the panels a user opens, and a second running copy of the program
// on the same home that changes and saves every store while this one runs.
// Also the stores' entries the walk compares across a restart.
#include "RouteWalk.h"

#include "TestEnvironment.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"
#include "app/StoredWindowState.h"

#include "assets/BrushLibrary.h"
#include "assets/BrushPackExport.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushCatalogue.h"
#include "color/ColorPickerPopup.h"
#include "color/StrokeBrushPanelWidget.h"
#include "library/LibraryService.h"
#include "panels/SettingsWindow.h"
#include "panels/ShortcutStore.h"
#include "panels/TopBar.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QToolButton>

namespace {

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
}

QString pixelDigest(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    return digest(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                             qsizetype(image.sizeInBytes())));
}

// The panel places and modes the walk's restart forgets, as every test's
// window starts without them.
bool windowStateKey(const QString& key) {
    const QStringList forgotten = storedWindowStateKeys();
    return std::any_of(forgotten.begin(), forgotten.end(), [&key](const QString& group) {
        return key == group || key.startsWith(group + QLatin1Char('/'));
    });
}

// A picture of its own for each step's numbers: a dark mark on white, as a
// user draws a stamp, or a coloured weave for a tile.
QString writeStorePicture(RouteWalk& walk, const WalkStep& step, const char* kind) {
    const QString path =
        walk.walkFile(QStringLiteral("%1-%2.png").arg(QLatin1String(kind)).arg(step.a % 5));
    QImage image(16 + step.b % 48, 16 + step.c % 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor::fromHsv(step.d % 360, 180, 90), 2 + step.a % 5));
    painter.drawLine(0, step.b % image.height(), image.width(), step.d % image.height());
    painter.drawEllipse(QPoint(image.width() / 2, image.height() / 2), step.c % 9, step.a % 9);
    painter.end();
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QToolButton* buttonNamed(QWidget* panel, const QString& name) {
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if ((button->accessibleName() == name || button->text() == name) && button->isVisible() &&
            button->isEnabled())
            return button;
    return nullptr;
}

// The draw tool's stroke picker with its brush panel, or the bucket's fill
// picker with its texture page; null where the window shows none.
ColorPickerPopup* openPicker(RouteWalk& walk, bool fill) {
    walk.key(fill ? Qt::Key_G : Qt::Key_B);
    TopBar* bar = walk.mainWindow().topBar();
    QAbstractButton* swatch = bar->button(fill ? 68 : 24);
    if (!swatch || !swatch->isVisible() || !swatch->isEnabled())
        return nullptr;
    ColorPickerPopup* picker = fill ? bar->fillPopup() : bar->strokePopup();
    // Qt takes a focus-out it has not seen the focus-in of within 100 ms
    // for the application losing the focus, and closes every popup: on a
    // loaded machine the server's focus-in can come later than that, and
    // the user clicks again. A picker that closes while the application
    // stays active is the window's own fault.
    for (int attempt = 0; attempt < 10; ++attempt) {
        EXPECT_TRUE(activateAndWait(&walk.mainWindow()));
        bool deactivated = false;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QGuiApplication::applicationStateChanged, [&deactivated](Qt::ApplicationState state) {
                deactivated = deactivated || state != Qt::ApplicationActive;
            });
        swatch->click();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
        QTest::qWait(150);
        QObject::disconnect(watch);
        if (picker->isVisible())
            return picker;
        if (!deactivated) {
            ADD_FAILURE() << "the picker closed as it opened, the application still active";
            return nullptr;
        }
    }
    ADD_FAILURE() << "the picker closed as it opened: the application lost its activation each time";
    return nullptr;
}

// A button of the picker's brush panel or texture page pressed, its file
// dialog answered with path and its name prompt confirmed.
void pressInPicker(RouteWalk& walk, bool fill, const QString& button, const QString& path) {
    ColorPickerPopup* picker = openPicker(walk, fill);
    if (!picker)
        return;
    if (fill && !picker->modeButton(2)->isChecked())
        picker->modeButton(2)->click();
    QWidget* panel = fill ? picker->texturePage() : picker->strokeBrushPanel();
    ASSERT_NE(panel, nullptr);
    QToolButton* pressed = buttonNamed(panel, button);
    ASSERT_NE(pressed, nullptr) << "no button " << button.toStdString();
    walk.answerFileDialogsWith(path);
    pressed->click();
    picker->closePopup();
}

void importStamp(RouteWalk& walk, const WalkStep& step) {
    pressInPicker(walk, false, QStringLiteral("Image stamp"),
                  writeStorePicture(walk, step, "stamp"));
}

void importTile(RouteWalk& walk, const WalkStep& step) {
    pressInPicker(walk, true, QStringLiteral("Texture"), writeStorePicture(walk, step, "tile"));
}

// A brush pack as another user exports one: a preset of one of the shipped
// brushes.
void importBrushPack(RouteWalk& walk, const WalkStep& step) {
    const QString path = walk.walkFile(QStringLiteral("pack-%1.vxbrush").arg(step.a % 4));
    StrokeBrushSettings brush(1 + step.b % 4);
    brush.setOverride(BrushSetting::Spacing, 0.05 + step.c % 10 * 0.05);
    const QString name = QStringLiteral("Pack brush %1").arg(step.a % 4);
    QString error;
    ASSERT_TRUE(exportBrushPack(BrushLibraryEntry{QStringLiteral("pack"), name, brush}, path,
                                &error))
        << error.toStdString();
    pressInPicker(walk, false, QStringLiteral("Import"), path);
}

// Every row of the shortcuts page shows the key its command holds.
void expectShortcutPageCurrent(SettingsWindow& settings) {
    QTableWidget* table = settings.shortcutTable();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QAction* action = settings.shortcutActionAt(row);
        const QString held = action ? action->shortcut().toString(QKeySequence::NativeText)
                                    : QString();
        ASSERT_EQ(table->item(row, 1)->text(), held)
            << "the shortcuts page shows a stale key for "
            << (action ? action->objectName().toStdString() : std::string("a row"));
    }
}

// The settings window opened from its command: its shortcuts page checked,
// a command's key set there and a setting changed, and OK.
void settingsWindowChange(RouteWalk& walk, const WalkStep& step, const QString& id,
                          Qt::KeyboardModifiers modifiers) {
    walk.answerModalFirst = [=](QWidget* modal) {
        auto* settings = qobject_cast<SettingsWindow*>(modal);
        if (!settings)
            return false;
        // Later, from a timer of its own, so that a box the page asks with
        // meanwhile is answered too.
        QTimer::singleShot(0, settings, [=] {
            expectShortcutPageCurrent(*settings);
            const int row = settings->shortcutRowOf(id);
            // Keys typed where the editor has the focus, as a user's keys go:
            // OK's press takes it and so ends the recording.
            QKeySequenceEdit* editor = row >= 0 ? settings->shortcutEditorAt(row) : nullptr;
            if (editor && focusAndWait(editor))
                QTest::keyClick(editor, Qt::Key(Qt::Key_A + step.a % 26), modifiers);
            QComboBox* interpolation = settings->interpolationCombo();
            interpolation->setCurrentIndex(step.b % interpolation->count());
            // Clicked as a user clicks: the press takes the focus, which
            // ends the key editor's recording before OK.
            QPushButton* ok = settings->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        });
        return true;
    };
    command("settings")->trigger();
    walk.answerModalFirst = nullptr;
}

void shortcutInSettings(RouteWalk& walk, const WalkStep& step) {
    settingsWindowChange(walk, step, QStringLiteral("library_toggle"),
                         Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
}

// What the other copy changes, all of it through this copy's own steps.
void changeEveryStore(RouteWalk& walk, const WalkStep& step) {
    importStamp(walk, step);
    importTile(walk, {step.kind, step.b, step.c, step.d, step.a});
    // A stroke to add to the library, and the item added.
    for (const char* kind : {"importPalette", "draw", "addToLibrary"})
        walk.find(kind)->act(walk, step);
    importBrushPack(walk, step);
    settingsWindowChange(walk, step, QStringLiteral("mute"),
                         Qt::ControlModifier | Qt::AltModifier);
}

// A second copy of this test program on the same home, its own window
// changing every store; what it saved is noted for the restarts to come.
void otherCopyChangesStores(RouteWalk& walk, const WalkStep& step) {
    const QString saved = walk.walkFile(QStringLiteral("other-copy-saved.json"));
    QFile::remove(saved);
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLORA_TEST_HOME"), testHomeFolder());
    environment.insert(QStringLiteral("VEXLORA_WALK_OTHER_COPY"),
                       QStringLiteral("%1 %2 %3 %4").arg(step.a).arg(step.b).arg(step.c).arg(step.d));
    environment.insert(QStringLiteral("VEXLORA_WALK_OTHER_COPY_SAVED"), saved);
    environment.remove(QStringLiteral("VEXLORA_WALK_STEPS"));
    environment.remove(QStringLiteral("VEXLORA_WALK_SEED"));
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=RouteWalk.AsTheOtherCopyChangeEveryStore")});
    ASSERT_TRUE(copy.waitForFinished(120000)) << "the other copy did not end";
    ASSERT_EQ(copy.exitCode(), 0) << "the other copy failed";
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the other copy noted nothing";
    StoreEntries entries;
    const QJsonObject noted = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = noted.begin(); it != noted.end(); ++it)
        entries[it.key()] = it.value().toString();
    walk.otherCopySaved(entries);
    ASSERT_TRUE(activateAndWait(&walk.mainWindow()));
}

} // namespace

void addAssetStoreEntries(StoreEntries& entries) {
    Director* hub = Director::instance();
    // A stamp or tile is its record and the picture its slot shows.
    for (const UserStamp& stamp : hub->userStamps.stamps)
        entries[QStringLiteral("stamps/") + stamp.id] =
            stamp.name + QLatin1Char(' ') + stampBrushName(stamp.brushIndex) + QLatin1Char(' ') +
            QString::number(stampVariantCount(stamp.brushIndex)) + QLatin1Char(' ') +
            pixelDigest(stampVariantPixmap(stamp.brushIndex, 0));
    for (const UserTileTexture& tile : hub->userTileTextures.textures)
        entries[QStringLiteral("tiles/") + tile.id] =
            tile.name + QLatin1Char(' ') + userTileTextureName(tile.brushIndex) +
            QLatin1Char(' ') + pixelDigest(brushTexturePixmap(tile.brushIndex));
    const QDir library(hub->libraries().libraryFolder());
    for (const QString& item : library.entryList(QDir::Files)) {
        QFile file(library.filePath(item));
        if (file.open(QIODevice::ReadOnly))
            entries[QStringLiteral("library/") + item] = digest(file.readAll());
    }
    if (!hub->mainWindow)
        return;
    const SettingsStore& settings = hub->mainWindow->settings();
    const QSettings onDisk(settings.fileName(), QSettings::IniFormat);
    for (const QString& key : onDisk.allKeys())
        if (!windowStateKey(key))
            entries[QStringLiteral("settings/") + key] = settings.getSettingValue(key).toString();
}

namespace {

// Two records on one slot, or a slot that shows another record's name: one
// stamp or tile took another's place.
template <typename Record, typename NameAt>
std::optional<std::string> slotFault(const QList<Record>& records, const char* what,
                                     NameAt nameAt) {
    std::map<int, QString> taken;
    for (const Record& record : records) {
        const auto [at, fresh] = taken.emplace(record.brushIndex, record.name);
        if (!fresh)
            return std::string(what) + " \"" + record.name.toStdString() + "\" and \"" +
                   at->second.toStdString() + "\" share slot " + std::to_string(record.brushIndex);
        if (nameAt(record.brushIndex) != record.name)
            return std::string(what) + " \"" + record.name.toStdString() + "\" shows \"" +
                   nameAt(record.brushIndex).toStdString() + "\" at slot " +
                   std::to_string(record.brushIndex);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ownPicturesFault() {
    Director* hub = Director::instance();
    if (auto fault = slotFault(hub->userStamps.stamps, "stamps", stampBrushName))
        return fault;
    return slotFault(hub->userTileTextures.textures, "tiles", userTileTextureName);
}

std::vector<WalkStepKind> storeStepKinds() {
    return {
        {"importStamp", 1, 0, importStamp},
        {"importTile", 1, 0, importTile},
        {"importBrushPack", 1, 0, importBrushPack},
        {"shortcutInSettings", 1, 0, shortcutInSettings},
        {"otherCopyChangesStores", 1, 0, otherCopyChangesStores},
    };
}

// The other copy's part, run by otherCopyChangesStores in a process of its
// own; it notes the store entries its steps made or changed.
TEST_F(RouteWalk, AsTheOtherCopyChangeEveryStore) {
    const QStringList numbers =
        qEnvironmentVariable("VEXLORA_WALK_OTHER_COPY").split(QLatin1Char(' '));
    if (numbers.size() != 4)
        GTEST_SKIP() << "run by the walk as its second copy";
    const WalkStep step{"otherCopy", numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                        numbers[3].toInt()};
    libraryItemName = QStringLiteral("Other copy item %1").arg(step.a % 7);
    const StoreEntries before = userStoreEntries();
    changeEveryStore(*this, step);
    QCoreApplication::processEvents();
    QJsonObject noted;
    for (const auto& [key, value] : userStoreEntries()) {
        const auto was = before.find(key);
        if (was == before.end() || was->second != value)
            noted.insert(key, value);
    }
    QFile file(qEnvironmentVariable("VEXLORA_WALK_OTHER_COPY_SAVED"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(noted).toJson());
}
