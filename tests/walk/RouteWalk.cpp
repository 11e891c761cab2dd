#include "RouteWalk.h"

#include "app/CanvasMouse.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"
#include "app/SharedStrokeIds.h"

#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "color/ColorPaletteStore.h"
#include "color/PaletteJson.h"
#include "core/Clipboard.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "panels/ShortcutStore.h"
#include "project/ProjectFileService.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/TextPopup.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QMenu>

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <sstream>

namespace {

// The still a capture shows, as its folder gives it once every copy is
// written; null when it gives none.
QImage captureStill(const Image& image) {
    return StopMotionSession::instance()
        ->imageCache()
        .loadCapturePixmap(image.captureFileName)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

QByteArray savedSceneForm(Unrecorded unrecorded) {
    Director* hub = Director::instance();
    SaveSnapshot snapshot;
    hub->projectFiles().prepareSaveSnapshot(snapshot, hub->projectFiles().topLevelLayers(), false,
                                            QString(), true);
    if (unrecorded == Unrecorded::Left) {
        snapshot.motionBindings.clear();
        for (Layer& layer : snapshot.layers)
            layer.locked = false;
        for (Group& clip : snapshot.clips) {
            for (Layer& layer : clip.clipLayers)
                layer.locked = false;
            clip.path.clear();
        }
    }
    // A layer whose name was emptied shows as "Layer N" after its row, and a
    // file keeps no empty name: the open names such a layer so.
    for (std::size_t i = 0; i < snapshot.layers.size(); ++i)
        if (snapshot.layers[i].name.isEmpty())
            snapshot.layers[i].name = QStringLiteral("Layer %1").arg(i + 1);
    // A capture's picture is read by its name from the captures' folder or
    // their live-view copies, whatever path the file names for it (the copy
    // it was last read from): the still itself is compared below.
    for (Image& image : snapshot.images)
        if (!image.captureFileName.isEmpty())
            image.sourcePath.clear();
    AssetMap assets;
    QByteArray form = writeProjectBody(snapshot, &assets);
    // The captures' folder follows the project's path (Save As moves it), and
    // the capture camera's frame parks after the last capture whenever Stop
    // Motion opens.
    form = QString::fromUtf8(form)
               .remove(QRegularExpression(
                   unrecorded == Unrecorded::Left
                       ? QStringLiteral("<Root>[^<]*</Root>|<CameraAt>[^<]*</CameraAt>|"
                                        "<ImagePath>[^<]*_StopMotion/[^<]*</ImagePath>")
                       : QStringLiteral("<CameraAt>[^<]*</CameraAt>|"
                                        "<ImagePath>[^<]*_StopMotion/[^<]*</ImagePath>")))
               .toUtf8();
    for (const auto& [name, bytes] : assets)
        form += "\n" + name.toUtf8() + "\n" + bytes;
    // A capture's still lives in the capture folder, beside the file: what
    // it shows is part of the scene. Only the stills the scene uses: one
    // kept for the undo of a deleted layer is in no file.
    StopMotion::instance()->waitForPendingWrites();
    for (const Image& image : snapshot.images) {
        if (image.captureFileName.isEmpty())
            continue;
        const QImage still = captureStill(image);
        form += "\nstill " + image.captureFileName.toUtf8() + " " +
                (still.isNull() ? QByteArray("missing")
                                : QCryptographicHash::hash(
                                      QByteArrayView(still.constBits(), still.sizeInBytes()),
                                      QCryptographicHash::Sha1)
                                      .toHex());
    }
    return form;
}

StoreEntries userStoreEntries() {
    StoreEntries entries;
    for (const ColorPalette& palette : ColorPaletteStore::instance().userPalettes())
        entries[QStringLiteral("palettes/") + palette.id] =
            QString::fromUtf8(writePaletteFileJson({palette}));
    const ShortcutStore::ShortcutMap shortcuts = ShortcutStore::captureShortcuts();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        entries[QStringLiteral("shortcuts/") + it.key()] = it.value();
    for (const BrushLibraryEntry& entry : Director::instance()->toolSettings().brushLibrary()->entries())
        entries[QStringLiteral("brushes/") + entry.id] = entry.name;
    addAssetStoreEntries(entries);
    return entries;
}

WalkCensus takeCensus() {
    Director* hub = Director::instance();
    WalkCensus census;
    // While a clip is edited the scene's own layers are kept aside.
    const std::vector<Layer>& layers = hub->projectFiles().topLevelLayers();
    census.layers = layers.size();
    const auto count = [&census](const Layer& layer) {
        for (const auto& [at, frame] : layer.frames) {
            census.figures += frame.figures.size();
            for (const Figure& figure : frame.figures)
                census.segments += figure.segments.size();
        }
    };
    for (const Layer& layer : layers) {
        census.keys += layer.frames.size();
        count(layer);
    }
    // Figures made into a clip live on in its layers.
    for (const Group& clip : hub->groups)
        for (const Layer& layer : clip.clipLayers)
            count(layer);
    census.pictures = hub->images.size();
    StopMotion::instance()->waitForPendingWrites();
    for (const Image& image : hub->images)
        if (!image.captureFileName.isEmpty() && !captureStill(image).isNull())
            ++census.stills;
    return census;
}

namespace {

// The user's stores on disk, put back after each walk: a walk that breaks
// one must not break the next.
QStringList storeFiles() {
    return {ColorPaletteStore::userPalettesFilePath(), ShortcutStore::overridesFilePath(),
            userStampsFilePath(), userTileTexturesFilePath(), brushLibraryPath()};
}

} // namespace

std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    std::ostringstream out;
    out << "first difference at byte " << at << " of " << expected.size() << " / "
        << actual.size() << "\n  expected: ..." << expected.mid(from, 160).toStdString()
        << "\n  actual:   ..." << actual.mid(from, 160).toStdString();
    return out.str();
}

namespace {

std::string describe(const WalkCensus& c) {
    std::ostringstream out;
    out << c.layers << " layers, " << c.keys << " keys, " << c.figures << " figures, "
        << c.segments << " segments, " << c.pictures << " pictures, " << c.stills << " stills";
    return out.str();
}

// The steps Ctrl+Z and Ctrl+Y walk: a linked group of entries is one.
std::size_t undoSteps() {
    const auto& entries = Undo::instance()->undoEntries();
    return std::size_t(std::count_if(entries.begin(), entries.end(), [](const UndoItem& item) {
        return item.linkMode == LinkAlone || item.linkMode == LinkFirst;
    }));
}

std::size_t redoSteps() {
    const auto& entries = Undo::instance()->redoEntries();
    return std::size_t(std::count_if(entries.begin(), entries.end(), [](const UndoItem& item) {
        return item.linkMode == LinkAlone || item.linkMode == LinkLast;
    }));
}

bool fewer(const WalkCensus& now, const WalkCensus& before) {
    return now.layers < before.layers || now.keys < before.keys || now.figures < before.figures ||
           now.segments < before.segments || now.pictures < before.pictures ||
           now.stills < before.stills;
}

} // namespace

void RouteWalk::SetUp() {
    setUpWalkCamera();
    MainWindowTest::SetUp();
    ASSERT_TRUE(m_files.isValid());
    kinds = userStepKinds();
    for (WalkStepKind& kind : storeStepKinds())
        kinds.push_back(std::move(kind));
    for (WalkStepKind& kind : captureStepKinds())
        kinds.push_back(std::move(kind));
    for (WalkStepKind& kind : actionStepKinds())
        kinds.push_back(std::move(kind));
    for (WalkStepKind& kind : editStepKinds())
        kinds.push_back(std::move(kind));
    // The project's own dialogs: a path asked for is the one the step gives
    // (none cancels), unsaved changes are let go.
    Director::instance()->projectFiles().setProjectPromptRunner(
        [this](QWidget*, const ProjectPrompt& prompt) {
            prompts.append(prompt.text);
            ProjectPromptAnswer answer;
            answer.choice = saveChangesOnPrompt && prompt.kind == ProjectPrompt::SaveChanges
                                ? ProjectPromptAnswer::Save
                                : ProjectPromptAnswer::Discard;
            if (prompt.kind == ProjectPrompt::SavePath || prompt.kind == ProjectPrompt::OpenPath)
                answer.path = m_fileAnswer;
            return answer;
        });
    for (const QString& path : storeFiles()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_storeFilesAtStart[path] = file.readAll();
    }
    m_modals = std::make_unique<ModalAnswer>([this](QWidget* modal) { answerModal(modal); });
}

void RouteWalk::TearDown() {
    m_modals.reset();
    MainWindowTest::TearDown();
    tearDownWalkCamera();
}

void RouteWalk::answerModal(QWidget* modal) {
    if (answerModalFirst && answerModalFirst(modal))
        return;
    if (qobject_cast<QFileDialog*>(modal)) {
        if (m_fileAnswer.isEmpty() || !ModalAnswer::typePath(modal, m_fileAnswer))
            static_cast<QDialog*>(modal)->reject();
        return;
    }
    if (qobject_cast<QMessageBox*>(modal))
        return ModalAnswer::press(modal);
    // The library's name for a new item, typed and confirmed.
    if (modal->windowTitle() == QStringLiteral("Choose a Name")) {
        auto* name = modal->findChild<QLineEdit*>();
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        if (name && buttons) {
            QTest::keyClicks(name, libraryItemName);
            return buttons->button(QDialogButtonBox::Ok)->click();
        }
    }
    // A panel's name prompt, confirmed with the name it proposes.
    if (qobject_cast<TextPopup*>(modal)) {
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK"))
                return button->click();
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

const WalkStepKind* RouteWalk::find(const std::string& name) const {
    for (const WalkStepKind& kind : kinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

std::vector<WalkStep> RouteWalk::generate(std::uint32_t seed, std::size_t count) const {
    std::mt19937 random(seed);
    int total = 0;
    for (const WalkStepKind& kind : kinds)
        total += kind.weight;
    std::uniform_int_distribution<int> pick(0, total - 1);
    std::uniform_int_distribution<int> number(0, 999);
    std::vector<WalkStep> steps;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        int at = pick(random);
        const WalkStepKind* chosen = &kinds.front();
        for (const WalkStepKind& kind : kinds) {
            if (at < kind.weight) {
                chosen = &kind;
                break;
            }
            at -= kind.weight;
        }
        WalkStep step{chosen->name};
        step.a = number(random);
        step.b = number(random);
        step.c = number(random);
        step.d = number(random);
        steps.push_back(step);
    }
    return steps;
}

void RouteWalk::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    ASSERT_TRUE(focusAndWait(&viewer()));
    QTest::keyClick(&viewer(), k, modifiers);
}

QPointF RouteWalk::scenePoint(int a, int b) const {
    // The scene's middle, where the canvas shows it whole.
    return {360 + a * 1.2, 200 + b * 0.68};
}

void RouteWalk::dragOnCanvas(const std::vector<QPointF>& points) {
    dragCanvasThrough(viewer(), points);
}

void RouteWalk::restartWindow() {
    m_storesAtRestart = userStoreEntries();
    Director* hub = Director::instance();
    hub->modified = false;
    window.reset();
    forgetStoredWindowState();
    window = std::make_unique<MainWindow>();
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(activateAndWait(window.get()));
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
}

void RouteWalk::startFresh() {
    for (const auto& [path, bytes] : m_storeFilesAtStart) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    // Files a start set aside as unreadable.
    for (const QString& path : storeFiles()) {
        const QFileInfo info(path);
        for (const QString& kept :
             info.dir().entryList({info.fileName() + QStringLiteral("?*")}, QDir::Files))
            QFile::remove(info.dir().filePath(kept));
        if (!m_storeFilesAtStart.count(path))
            QFile::remove(path);
    }
    restartWindow();
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
    hub->modified = false;
    Undo::instance()->clear();
    // The projects an earlier walk saved, and their captures: a walk that
    // saves under one of their names must not find them.
    for (const QFileInfo& left :
         QDir(m_files.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (left.isDir())
            QDir(left.filePath()).removeRecursively();
        else
            QFile::remove(left.filePath());
    }
    // What a walk copied must not reach the next one's paste.
    Clipboard::instance()->clear();
    QGuiApplication::clipboard()->clear();
    window->moveToolPressed();
    QCoreApplication::processEvents();
    m_fileAnswer.clear();
    m_lastSaved.clear();
    m_saves.clear();
    m_otherCopySaved.clear();
    m_storesAtRestart.reset();
    libraryItemsAtStart = libraryItemPaths(*this);
    m_history = {savedSceneForm()};
    m_depth = 0;
}

std::optional<std::string> RouteWalk::checkWindowAnswers() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return "a modal window is left open: " + modal->windowTitle().toStdString() + " (" +
               modal->metaObject()->className() + ")";
    if (QWidget* popup = QApplication::activePopupWidget())
        return std::string("a popup is left open: ") + popup->metaObject()->className();
    if (!activateAndWait(window.get()))
        return "the window takes no activation";
    // With every button let go the playhead is at rest: a hold left from a
    // scrub keeps the live view and the live dynamics stopped.
    const PlaybackService& playback = Director::instance()->playback();
    if (!playback.playing && (playback.scrubbing || playback.liveViewHeld))
        return "the playhead is left held as during a scrub";
    if (!playback.playing && StopMotion::instance()->liveViewPauseCount > 0)
        return "the live view is left paused";
    return std::nullopt;
}

// An open writes the start keys a scene lacks, so a scene without them
// opens as another scene than the one saved.
std::optional<std::string> startKeysFault() {
    const Director& hub = *Director::instance();
    const PropKeyframes& tracks = hub.propKeyframes;
    if (const std::set<int> keyed = tracks.keyedFrames(); !keyed.empty()) {
        const int first = *keyed.begin();
        if (!tracks.hasBackgroundKey(first) || !tracks.hasCameraKey(first))
            return "the scene's first keys, at frame " + std::to_string(first) +
                   ", lack a camera or background key";
    }
    for (std::size_t i = 0; i < hub.layers.size(); ++i) {
        const auto& frames = hub.layers[i].frames;
        if (!frames.empty() && frames.begin()->first != 0)
            return "layer " + std::to_string(i) + " starts at frame " +
                   std::to_string(frames.begin()->first);
    }
    return std::nullopt;
}

void RouteWalk::noteSave() {
    const QString path = Director::instance()->projectFiles().projectPath;
    if (!QFileInfo::exists(path))
        return;
    m_lastSaved = path;
    m_saves[path] = savedSceneForm(Unrecorded::Kept);
}

void RouteWalk::otherCopySaved(const StoreEntries& entries) {
    for (const auto& [key, value] : entries)
        m_otherCopySaved[key] = value;
}

// After a restart each store holds what this copy held before it, and what
// the other copy saved meanwhile.
std::optional<std::string> RouteWalk::checkStores(const StoreEntries& before) const {
    StoreEntries expected = before;
    for (const auto& [key, value] : m_otherCopySaved)
        expected[key] = value;
    const StoreEntries after = userStoreEntries();
    std::ostringstream out;
    int shown = 0;
    const auto note = [&](const QString& key, const std::string& what) {
        if (shown++ < 6)
            out << "\n  " << key.toStdString() << ": " << what;
    };
    for (const auto& [key, value] : expected) {
        const auto found = after.find(key);
        if (found == after.end())
            note(key, "lost (was " + value.left(120).toStdString() + ")");
        else if (found->second != value)
            note(key, "was " + value.left(120).toStdString() + ", loads as " +
                          found->second.left(120).toStdString());
    }
    for (const auto& [key, value] : after)
        if (!expected.count(key))
            note(key, "appeared: " + value.left(120).toStdString());
    if (shown == 0)
        return std::nullopt;
    return "the user's stores load other than they were saved (" + std::to_string(shown) +
           " entries):" + out.str();
}

// Ctrl+Z and Ctrl+Y must each move one entry and give the scene the walker
// saw at that depth, byte for byte.
std::optional<std::string> RouteWalk::checkFullHistory() {
    const std::size_t depth = m_depth;
    const auto expectAt = [this](std::size_t at, const char* what) -> std::optional<std::string> {
        if (m_history[at].isEmpty())
            return std::nullopt;
        const QByteArray now = savedSceneForm();
        if (now == m_history[at])
            return std::nullopt;
        return std::string(what) + " to depth " + std::to_string(at) +
               " gave another scene than that depth had: " + firstDifference(m_history[at], now);
    };
    while (m_depth > 0) {
        key(Qt::Key_Z, Qt::ControlModifier);
        if (undoSteps() != m_depth - 1)
            return "Ctrl+Z at depth " + std::to_string(m_depth) + " left " +
                   std::to_string(undoSteps()) + " undo steps";
        --m_depth;
        if (auto fault = expectAt(m_depth, "undoing all"))
            return fault;
    }
    while (m_depth + 1 < m_history.size()) {
        key(Qt::Key_Y, Qt::ControlModifier);
        if (undoSteps() != m_depth + 1)
            return "Ctrl+Y at depth " + std::to_string(m_depth) + " left " +
                   std::to_string(undoSteps()) + " undo steps";
        ++m_depth;
        if (auto fault = expectAt(m_depth, "redoing all"))
            return fault;
    }
    while (m_depth > depth) {
        key(Qt::Key_Z, Qt::ControlModifier);
        --m_depth;
    }
    return expectAt(m_depth, "undoing back");
}

std::optional<std::string> RouteWalk::checkHistory(const WalkStepKind& kind,
                                                   const QByteArray& before, bool pushed,
                                                   std::size_t lowest) {
    Undo* undo = Undo::instance();
    const std::size_t undoCount = undoSteps();
    const std::size_t redoCount = redoSteps();
    const QByteArray now = savedSceneForm();
    const std::size_t redoKnown = m_history.size() - 1 - m_depth;
    if (kind.effects & (Undoes | Redoes)) {
        const bool back = kind.effects & Undoes;
        const bool moves = back ? m_depth > 0 : redoKnown > 0;
        const std::size_t target = !moves ? m_depth : back ? m_depth - 1 : m_depth + 1;
        if (undoCount != target || redoCount != m_history.size() - 1 - target)
            return std::string(back ? "Ctrl+Z" : "Ctrl+Y") + " left " +
                   std::to_string(undoCount) + " undo and " + std::to_string(redoCount) +
                   " redo entries; expected " + std::to_string(target) + " and " +
                   std::to_string(m_history.size() - 1 - target);
        m_depth = target;
        if (!m_history[m_depth].isEmpty() && now != m_history[m_depth])
            return std::string(back ? "Ctrl+Z" : "Ctrl+Y") +
                   " gave another scene than the one at that step: " +
                   firstDifference(m_history[m_depth], now);
        return std::nullopt;
    }
    if (!pushed) {
        if (undoCount == 0 && redoCount == 0 && (kind.effects & ChangesUnrecorded)) {
            m_history = {now};
            m_depth = 0;
            return std::nullopt;
        }
        if (now != before)
            return "the scene changed with no undo step: " + firstDifference(before, now);
        return std::nullopt;
    }
    if (undoCount == 0 && redoCount == 0) {
        if (!(kind.effects & ChangesUnrecorded) && now != before)
            return "the scene changed and its history was emptied: " +
                   firstDifference(before, now);
        m_history = {now};
        m_depth = 0;
        return std::nullopt;
    }
    // Entries pushed: the undone ones are gone, and so are those the step
    // undid on its way. At the history's cap the oldest go as new ones come.
    const std::size_t kept = std::min(m_depth, lowest);
    m_history.resize(std::min(m_history.size(), kept + 1));
    if (undo->undoEntries().size() == Undo::maxUndoEntries && kept + 1 >= undoCount) {
        const std::size_t dropped = kept + 1 - undoCount;
        m_history.erase(m_history.begin(), m_history.begin() + std::ptrdiff_t(dropped));
    }
    // The depths between, where one step pushed several entries, are unknown.
    m_history.resize(undoCount);
    m_history.push_back(now);
    m_depth = undoCount;
    for (std::size_t i = 0; i < redoCount; ++i)
        m_history.emplace_back();
    if (redoCount > 0 || undoCount == 0)
        return std::nullopt;
    // The step undone and redone at once.
    key(Qt::Key_Z, Qt::ControlModifier);
    const QByteArray undone = savedSceneForm();
    if (undoSteps() != undoCount - 1)
        return "Ctrl+Z after the step left " + std::to_string(undoSteps()) +
               " undo entries of " + std::to_string(undoCount);
    if (!m_history[m_depth - 1].isEmpty() && undone != m_history[m_depth - 1])
        return "Ctrl+Z after the step gave another scene than before it: " +
               firstDifference(m_history[m_depth - 1], undone);
    key(Qt::Key_Y, Qt::ControlModifier);
    const QByteArray redone = savedSceneForm();
    if (redone != now)
        return "Ctrl+Y after the step gave another scene than the step made: " +
               firstDifference(now, redone);
    return std::nullopt;
}

std::optional<WalkFailure> RouteWalk::runStep(std::size_t index, const WalkStep& step) {
    const WalkStepKind* kind = find(step.kind);
    const auto fail = [&](std::string check, std::string detail) {
        return WalkFailure{index, std::move(check), std::move(detail)};
    };
    if (!kind)
        return fail("unknown step", step.kind);
    Undo* undo = Undo::instance();
    const std::uint64_t revision = undo->revision();
    const QByteArray before = m_history[m_depth].isEmpty() ? savedSceneForm() : m_history[m_depth];
    const WalkCensus censusBefore = takeCensus();
    const StoreEntries storesBefore = userStoreEntries();
    const QString projectBefore = Director::instance()->projectFiles().projectPath;
    m_fileAnswer.clear();
    m_storesAtRestart.reset();
    // How far back Ctrl+Z took the history during the step (a take, a
    // stroke): what the step pushes goes above that depth.
    std::size_t lowest = m_depth;
    const QMetaObject::Connection watch =
        QObject::connect(command("undo"), &QAction::triggered,
                         [&lowest] { lowest = std::min(lowest, undoSteps()); });
    {
        // What the step could not do is the walk's failure, not the test's:
        // a shrink walks on after it.
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results);
            kind->act(*this, step);
        }
        QObject::disconnect(watch);
        for (int i = 0; i < results.size(); ++i)
            if (results.GetTestPartResult(i).failed())
                return fail("the step could not be done",
                            results.GetTestPartResult(i).message());
    }
    QCoreApplication::processEvents();
    m_fileAnswer.clear();
    if (auto fault = checkWindowAnswers())
        return fail("window answers", *fault);
    if (auto fault = ownPicturesFault())
        return fail("every stamp and tile shows its own", *fault);
    if (auto fault = startKeysFault())
        return fail("the scene keeps its start keys", *fault);
    // Whatever finds a stroke by its id would take the wrong one of two.
    const Director& hub = *Director::instance();
    if (auto fault = sharedStrokeIdFault(hub.layers, hub.groups))
        return fail("every key's stroke ids are its own", *fault);
    const WalkCensus census = takeCensus();
    if (!(kind->effects & (MayRemove | Undoes | Redoes | ChangesUnrecorded)) &&
        fewer(census, censusBefore))
        return fail("nothing disappears", "before: " + describe(censusBefore) +
                                              "; after: " + describe(census));
    // A restart during the step: each store loads what it held as the
    // window went.
    if (m_storesAtRestart)
        if (auto fault = checkStores(*m_storesAtRestart))
            return fail("stores load what they saved", *fault);
    // An entry this copy changes after the other copy saved it is this
    // copy's; one it takes in keeps the other copy's value.
    if (!m_otherCopySaved.empty() && step.kind != "otherCopyChangesStores") {
        const StoreEntries after = userStoreEntries();
        std::erase_if(m_otherCopySaved, [&](const auto& entry) {
            const auto was = storesBefore.find(entry.first);
            const auto now = after.find(entry.first);
            if (now == after.end())
                return was != storesBefore.end();
            return now->second != entry.second &&
                   (was == storesBefore.end() || was->second != now->second);
        });
    }
    // Open of the project already open opens nothing.
    if (step.kind == "restart" || step.kind == "closeSavingChanges" ||
        (step.kind == "open" && projectBefore != m_lastSaved)) {
        const auto saved = m_saves.find(m_lastSaved);
        const QByteArray opened = savedSceneForm(Unrecorded::Kept);
        if (saved != m_saves.end() && opened != saved->second)
            return fail("save then open gives the same scene",
                        firstDifference(saved->second, opened));
    }
    const bool pushed = undo->revision() != revision;
    if (auto fault = checkHistory(*kind, before, pushed, lowest))
        return fail("undo and redo", *fault);
    if (step.kind == "save" || step.kind == "saveAs")
        noteSave();
    if (fullHistoryEvery > 0 && (index + 1) % fullHistoryEvery == 0)
        if (auto fault = checkFullHistory())
            return fail("undo to the start and redo to the end", *fault);
    return std::nullopt;
}

std::optional<WalkFailure> RouteWalk::walk(const std::vector<WalkStep>& steps) {
    startFresh();
    // Each step named as it starts, to see where a walk hangs.
    static const bool trace = qEnvironmentVariableIsSet("VEXLORA_WALK_TRACE");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (trace)
            std::cout << i << ' ' << steps[i].kind << std::endl;
        if (auto failure = runStep(i, steps[i]))
            return failure;
        if ((i + 1) % 1000 == 0)
            std::cout << "walked " << i + 1 << " steps" << std::endl;
    }
    if (auto fault = checkFullHistory())
        return WalkFailure{steps.size(), "undo to the start and redo to the end", *fault};
    return std::nullopt;
}

// Delta debugging over the steps: drops ever smaller runs of steps while the
// walk still fails the same check.
std::vector<WalkStep> RouteWalk::shrink(std::vector<WalkStep> steps, const WalkFailure& failure) {
    steps.resize(std::min(steps.size(), failure.step + 1));
    int budget = shrinkBudget;
    const auto stillFails = [&](const std::vector<WalkStep>& candidate) {
        --budget;
        const std::optional<WalkFailure> found = walk(candidate);
        return found && found->check == failure.check;
    };
    // A fault mostly needs the steps just before it: the shortest tail that
    // still fails first, then the steps within it.
    for (std::size_t tail = 8; tail < steps.size() && budget > 0; tail *= 4) {
        std::vector<WalkStep> candidate(steps.end() - std::ptrdiff_t(tail), steps.end());
        if (stillFails(candidate)) {
            steps = std::move(candidate);
            break;
        }
    }
    std::size_t parts = 2;
    while (steps.size() > 1 && budget > 0) {
        const std::size_t chunk = (steps.size() + parts - 1) / parts;
        bool reduced = false;
        for (std::size_t start = 0; start < steps.size() && budget > 0; start += chunk) {
            std::vector<WalkStep> candidate(steps.begin(), steps.begin() + std::ptrdiff_t(start));
            candidate.insert(candidate.end(),
                             steps.begin() + std::ptrdiff_t(std::min(steps.size(), start + chunk)),
                             steps.end());
            if (!candidate.empty() && stillFails(candidate)) {
                steps = std::move(candidate);
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (chunk == 1)
                break;
            parts = std::min(steps.size(), parts * 2);
        }
    }
    return steps;
}

std::string RouteWalk::asTest(const std::vector<WalkStep>& steps, const WalkFailure& failure,
                              const std::string& name) {
    std::ostringstream out;
    out << "// " << failure.check << ": " << failure.detail.substr(0, failure.detail.find('\n'))
        << "\nTEST_F(RouteWalk, " << name << ") {\n    expectWalkPasses({\n";
    for (const WalkStep& step : steps)
        out << "        {\"" << step.kind << "\", " << step.a << ", " << step.b << ", " << step.c
            << ", " << step.d << "},\n";
    out << "    }, \"" << name << "\");\n}\n";
    return out.str();
}

void RouteWalk::expectWalkPasses(const std::vector<WalkStep>& steps, const std::string& name) {
    const std::optional<WalkFailure> failure = walk(steps);
    if (!failure)
        return;
    const WalkStep failed = failure->step < steps.size() ? steps[failure->step] : WalkStep{"end"};
    ADD_FAILURE() << name << ": after step " << failure->step << " (" << failed.kind
                  << "), check \"" << failure->check << "\" failed:\n"
                  << failure->detail;
    const std::vector<WalkStep> shortest = shrink(steps, *failure);
    const std::optional<WalkFailure> again = walk(shortest);
    std::cout << "The shortest sequence found that still fails (" << shortest.size()
              << " steps):\n"
              << asTest(shortest, again ? *again : *failure, name + "Shortest") << std::flush;
}
