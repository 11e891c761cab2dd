#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Hub;
struct SaveSnapshot;

// What a save hands back to the GUI thread.
struct SaveResult {
    // Let go on the save thread once the file's bytes are built.
    std::shared_ptr<SaveSnapshot> snapshot;
    std::uint64_t generation = 0;
    bool written = false;
    QString path;
    bool userSave = false;
    // The Director's edit count when the snapshot was taken.
    std::uint64_t editCount = 0;
    // Why the file was not written.
    QString error;
};

// A user save whose preview reel is still being rendered, one picture per
// turn of the event loop, before its thread starts.
struct PendingReelSave {
    SaveResult result;
    // The scene frames of the reel and the next one to render.
    std::vector<int> frames;
    std::size_t next = 0;
};

// The program's slow-save test hook: every save after this call stops for
// `ms` milliseconds once half its file is written, after printing
// "vexlora: save paused halfway: <path>" on the standard error. 0 turns it off.
void setSavePauseForTesting(int ms);

// The save thread's body: builds the container from the snapshot, writes it
// and posts the result to the Director's thread. Reads nothing but the result.
void saveThreadMain(Hub* hub, SaveResult result);
