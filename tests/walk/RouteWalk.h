#pragma once

#include "app/MainWindowFixture.h"
#include "ModalAnswer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One thing a user does, with the numbers that place it (points, frames,
// rows), each 0..999. A step keeps its numbers when the steps around it go,
// so a shortened walk does the same thing at the same place.
struct WalkStep {
    std::string kind;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
};

// What a step may do besides an undoable edit; anything it does not declare
// is a fault when it happens.
enum WalkEffect : unsigned {
    MayRemove = 1,          // keys, layers, figures or pictures may go
    ChangesUnrecorded = 2,  // the scene may change without an undo step (open, restart)
    Undoes = 4,             // one step back through the history
    Redoes = 8,             // one step forward
};

class RouteWalk;

// The user's stores, each entry by a key ("palettes/<id>", "stamps/<id>" …)
// with its saved form.
using StoreEntries = std::map<QString, QString>;

struct WalkStepKind {
    std::string name;
    int weight = 1;
    unsigned effects = 0;
    std::function<void(RouteWalk&, const WalkStep&)> act;
};

// The first check that failed: after which step, which check, and why.
struct WalkFailure {
    std::size_t step = 0;
    std::string check;
    std::string detail;
};

// How many of each thing the scene holds; none may go down without a step
// that removes.
struct WalkCensus {
    std::size_t layers = 0;
    std::size_t keys = 0;
    std::size_t figures = 0;
    std::size_t segments = 0;
    std::size_t pictures = 0;
    // Captures whose still shows.
    std::size_t stills = 0;
};

// Walks the real window through random sequences of what a user does, as
// key and mouse events, and checks after every step what must hold.
class RouteWalk : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The steps of a walk of that seed.
    std::vector<WalkStep> generate(std::uint32_t seed, std::size_t count) const;
    // Walks the steps from a fresh window and scene; the first failure, if any.
    std::optional<WalkFailure> walk(const std::vector<WalkStep>& steps);
    // The shortest sequence found that still fails the same check.
    std::vector<WalkStep> shrink(std::vector<WalkStep> steps, const WalkFailure& failure);
    // The steps as C++ for a test of this fixture.
    static std::string asTest(const std::vector<WalkStep>& steps, const WalkFailure& failure,
                              const std::string& name);
    // Walks, and on a failure prints the shortest failing sequence and fails.
    void expectWalkPasses(const std::vector<WalkStep>& steps, const std::string& name);

    // ---- What steps use ----
    Viewer& viewer() const { return *window->viewer(); }
    MainWindow& mainWindow() const { return *window; }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QPointF scenePoint(int a, int b) const;
    void dragOnCanvas(const std::vector<QPointF>& points);
    // The path a file dialog opened during the step is answered with; an
    // empty path cancels it.
    void answerFileDialogsWith(const QString& path) { m_fileAnswer = path; }
    QString walkFile(const QString& name) const { return m_files.filePath(name); }
    QString lastSavedPath() const { return m_lastSaved; }
    // A save done during a step, whose scene a later open must give again.
    void noteSave();
    void restartWindow();
    // What another running copy saved: the restarts after it load it too.
    void otherCopySaved(const StoreEntries& entries);

    // Asked first about each modal window; true when it answered it.
    std::function<bool(QWidget*)> answerModalFirst;
    // The name a new library item is given.
    QString libraryItemName = QStringLiteral("Walk item");
    // The window's question whether to save its changes is answered Save.
    bool saveChangesOnPrompt = false;
    // The library's items as the walk found them: the others are its own.
    std::set<QString> libraryItemsAtStart;

    std::vector<WalkStepKind> kinds;
    // Every this many steps the whole history is undone and redone.
    std::size_t fullHistoryEvery = 20;
    // Walks a shrink may try before it gives the shortest so far.
    int shrinkBudget = 150;

    // The kind of that name; null when there is none.
    const WalkStepKind* find(const std::string& name) const;

private:
    void startFresh();
    std::optional<WalkFailure> runStep(std::size_t index, const WalkStep& step);
    // lowest: the shallowest depth Ctrl+Z reached during the step.
    std::optional<std::string> checkHistory(const WalkStepKind& kind, const QByteArray& before,
                                            bool pushed, std::size_t lowest);
    std::optional<std::string> checkFullHistory();
    std::optional<std::string> checkWindowAnswers() const;
    std::optional<std::string> checkStores(const StoreEntries& before) const;
    void answerModal(QWidget* modal);

    QTemporaryDir m_files;
    std::unique_ptr<ModalAnswer> m_modals;
    QString m_fileAnswer;
    QString m_lastSaved;
    // The saved form of the scene at every depth of the undo history known
    // to the walker, the undone ones after the current; empty where one
    // step pushed several entries.
    std::vector<QByteArray> m_history;
    std::size_t m_depth = 0;
    // What each save wrote, by path, to compare with what opens.
    std::map<QString, QByteArray> m_saves;
    std::map<QString, QByteArray> m_storeFilesAtStart;
    StoreEntries m_otherCopySaved;
    // The stores as the last restart found them.
    std::optional<StoreEntries> m_storesAtRestart;
};

// What no undo step records, by design: a layer's lock (a switch of the
// layer panel), the library item a clip was last added to, the figures'
// motion bindings (a take's undo leaves its binding), and where the
// captures' folder is and the capture camera stands. The history's checks
// leave them out.
enum class Unrecorded { Kept, Left };
// The saved form of the open scene, as a save writes it.
QByteArray savedSceneForm(Unrecorded unrecorded = Unrecorded::Left);
// The user's stores, as the running program holds them.
StoreEntries userStoreEntries();
// The stamps, tiles, library items and settings among them.
void addAssetStoreEntries(StoreEntries& entries);
// Why a stamp or tile does not show its own picture in its slot, if it does not.
std::optional<std::string> ownPicturesFault();
// Why an open of the scene would add a start key the window lacks, if it would.
std::optional<std::string> startKeysFault();
WalkCensus takeCensus();
// Where two saved forms first differ, with the text around it.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual);

// The centre of a timeline row, in the widget's own points.
int rowMiddle(int row);
// The walk's steps, each done as a user does it.
std::vector<WalkStepKind> userStepKinds();
// Those on the user's stores, and a second copy changing them.
std::vector<WalkStepKind> storeStepKinds();
// Clip edits, morph renames, takes, library drops and undo mid-drag.
std::vector<WalkStepKind> takeStepKinds();
// A figure of the key under the playhead added to the Figure Library, and
// the new item dropped on the canvas.
void dropLibraryItem(RouteWalk& walk, const WalkStep& step);
// The paths of the Figure Library's items.
std::set<QString> libraryItemPaths(RouteWalk& walk);
// Stop-motion stills shot, removed and sent to the library, with the fake
// camera the walk sets up.
std::vector<WalkStepKind> captureStepKinds();
// The stand-in landmark runtime the motion tracker loads: whether it is
// there, an answer queued for its next analysis, and how many it made.
struct FakeMpAnswer;
bool landmarkRuntimeLoaded();
void queueLandmarks(const FakeMpAnswer& answer);
int landmarkAnalyses();
// Actions recorded in the capture window and placed on the timeline.
std::vector<WalkStepKind> actionStepKinds();
// Frame and layer commands with their dialogs, and a new scene.
std::vector<WalkStepKind> editStepKinds();
// The camera the capture steps shoot with, put in place before the window
// starts and taken away after the walk.
void setUpWalkCamera();
void tearDownWalkCamera();
