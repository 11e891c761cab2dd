#include "project/FrameBatches.h"

#include "assets/EmbeddedBrushAssets.h"
#include "geometry/ParallelJobs.h"
#include "geometry/Utilities.h"
#include "io/XmlReader.h"
#include "model/Layer.h"
#include "morphs/MorphXml.h"
#include "project/LayersXml.h"

#include <algorithm>
#include <optional>
#include <system_error>

struct FrameBatches::Batch {
    struct Entry {
        int number;
        QByteArray holder; // the reader's bytes the frame lies in, shared
        const char* data;
        qsizetype size;
        qint64 line;
        int enclosingDepth;
    };
    qsizetype size = 0; // bytes of the frames
    std::vector<Entry> entries;
    std::vector<FrameFields> frames; // read so far, in the entries' order
    bool failed = false;
    XmlReader::Error error = XmlReader::NoError;
    QString message;
    qint64 line = 0;
    // To be read on the caller's thread, in turn, when given to the layer.
    bool onCaller = false;
    bool done = false;
    // What the frames' morph lists drew away from the caller's thread,
    // charged to the read's budget when the batch is given to the layer.
    MorphReadBudget morphs;
};

namespace {

using Batch = FrameBatches::Batch;

// Reads the batch's frames up to the first that fails, which is kept as far
// as it was read, as the reader in turn keeps it.
void readBatch(Batch& batch, Utilities* utilities) {
    batch.frames.clear();
    batch.frames.reserve(batch.entries.size());
    for (const Batch::Entry& entry : batch.entries) {
        XmlReader reader(QByteArray::fromRawData(entry.data, entry.size), entry.enclosingDepth);
        reader.readNextStartElement();
        Frame frame = readFrameXml(reader, utilities);
        batch.frames.push_back(std::move(frame));
        if (reader.hasError()) {
            batch.failed = true;
            batch.error = reader.error();
            batch.message = reader.errorString();
            batch.line = entry.line - 1 + reader.lineNumber();
            return;
        }
    }
}

bool drewMorphs(const Batch& batch) {
    return !batch.morphs.untouched();
}

// A figure whose drawing the utilities would place as it is read: they are
// the caller's thread's alone.
bool placedThroughUtilities(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
        return !s.drawingStrokes.empty() && !s.hasDrawingReferenceRect();
    });
}

// Reads the batch away from the caller's thread: brush references go to a
// ledger of the batch's own, unresolved, and a batch that met any, or a
// drawing to place, is left to the caller's thread, which resolves them and
// numbers the custom ones in turn.
// Without a budget for the read, each morph list draws on one of its own,
// wherever it is read.
void readAway(Batch& batch, bool readBudget) {
    EmbeddedReferences ledger;
    ledger.holdsEveryKind = true;
    {
        const ScopedEmbeddedLoad load(ledger);
        std::optional<ScopedMorphReadBudget> budget;
        if (readBudget)
            budget.emplace(&batch.morphs);
        readBatch(batch, nullptr);
    }
    batch.onCaller =
        !ledger.references.empty() || !ledger.byName.empty() || !ledger.byStored.empty() ||
        std::any_of(batch.frames.begin(), batch.frames.end(), [](const FrameFields& frame) {
            return std::any_of(frame.figures.begin(), frame.figures.end(), placedThroughUtilities);
        });
    if (batch.onCaller) {
        batch.frames.clear();
        batch.failed = false;
    }
}

} // namespace

FrameReading FrameReading::forMachine() {
    // Beside the caller and the thread inflating the body, on the processors
    // the reader may use: threads beyond those only take turns with it. Three
    // already read frames about as fast as the caller splits them from the
    // inflated body; a fourth mostly waits for batches, and every wake of
    // one, often on an idle core, costs processor time.
    FrameReading reading;
    reading.threads = std::clamp(int(allowedProcessors()) - 1, 0, 3);
    return reading;
}

FrameBatches::FrameBatches(Layer& layer, Utilities* utilities, const FrameReading& reading)
    : m_layer(layer)
    , m_utilities(utilities)
    , m_reading(reading)
    , m_morphBudget(ScopedMorphReadBudget::current())
    , m_morphPool(m_morphBudget ? m_morphBudget->left() : 0) {}

FrameBatches::~FrameBatches() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

bool FrameBatches::add(XmlReader& reader, int number, const XmlReader::TakenElement& frame) {
    if (!m_filling) {
        m_filling = std::make_shared<Batch>();
        m_filling->morphs = MorphReadBudget(m_morphPool);
    }
    // The frame stays in the reader's bytes, which the batch keeps.
    m_filling->entries.push_back({number, frame.holder, frame.bytes.data(), frame.bytes.size(),
                                  frame.firstLine, frame.enclosingDepth});
    m_filling->size += frame.bytes.size();
    if (m_filling->size < m_reading.batchBytes)
        return true;
    dispatch();
    // What is read goes to the layer at once; when the workers fall behind,
    // the reader waits, so that the bytes held follow the workers.
    const size_t most = 2 * size_t(std::max(m_reading.threads, 1));
    for (;;) {
        bool ready = false;
        if (!m_sent.empty()) {
            const std::lock_guard lock(m_mutex);
            ready = m_sent.front()->done;
        }
        if (m_sent.empty() || (!ready && m_sent.size() <= most))
            return true;
        // Rather than wait, the reader reads a batch no worker has taken.
        if (!ready && readWaiting())
            continue;
        if (!merge(reader))
            return false;
    }
}

bool FrameBatches::readWaiting() {
    std::shared_ptr<Batch> batch;
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiting.empty())
            return false;
        batch = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    readAway(*batch, m_morphBudget != nullptr);
    const std::lock_guard lock(m_mutex);
    release(*batch);
    return true;
}

void FrameBatches::dispatch() {
    std::shared_ptr<Batch> batch = std::move(m_filling);
    m_sent.push_back(batch);
    if (m_workers.empty()) {
        // Without a thread to be had, the batch is read in turn.
        try {
            for (int i = 0; i < m_reading.threads; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
        if (m_workers.empty()) {
            batch->onCaller = true;
            batch->done = true;
            return;
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(batch));
    }
    m_work.notify_one();
}

void FrameBatches::work() {
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping)
                return;
            batch = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        readAway(*batch, m_morphBudget != nullptr);
        {
            const std::lock_guard lock(m_mutex);
            release(*batch);
        }
        m_done.notify_all();
    }
}

void FrameBatches::release(Batch& batch) {
    // A batch read again on the caller's thread keeps its bytes till then,
    // as does one whose morph lists may not fit what the read has left.
    if (!batch.onCaller && !drewMorphs(batch))
        for (Batch::Entry& entry : batch.entries)
            entry.holder = QByteArray();
    batch.done = true;
}

bool FrameBatches::merge(XmlReader& reader) {
    const std::shared_ptr<Batch> batch = std::move(m_sent.front());
    m_sent.pop_front();
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&batch] { return batch->done; });
    }
    // Charged in the body's order, the budget grants what reading in turn
    // grants; a batch it cannot grant whole is read so.
    const qsizetype morphsLeft = m_morphBudget ? m_morphBudget->left() : 0;
    if (!batch->onCaller && drewMorphs(*batch) && !m_morphBudget->takeAll(batch->morphs)) {
        batch->onCaller = true;
        batch->failed = false;
    }
    if (batch->onCaller) {
        readBatch(*batch, m_utilities);
    } else if (m_utilities) {
        for (const FrameFields& frame : batch->frames)
            for (const Figure& figure : frame.figures)
                m_utilities->noteFigureId(figure.id);
    }
    // The pool gets back what the batch drew, less what the read was charged.
    if (m_morphBudget)
        m_morphPool += batch->morphs.drawn() - (morphsLeft - m_morphBudget->left());
    for (size_t i = 0; i < batch->frames.size(); ++i)
        static_cast<FrameFields&>(m_layer.frames[batch->entries[i].number]) =
            std::move(batch->frames[i]);
    if (!batch->failed)
        return true;
    reader.adoptError(batch->error, batch->message, batch->line);
    return false;
}

bool FrameBatches::finish(XmlReader& reader) {
    if (m_filling) {
        if (m_workers.empty()) {
            // A layer smaller than a batch: no thread pays for itself.
            m_filling->onCaller = true;
            m_filling->done = true;
            m_sent.push_back(std::move(m_filling));
        } else {
            dispatch();
        }
    }
    // The caller helps with what no worker has taken yet.
    while (readWaiting()) {
    }
    while (!m_sent.empty())
        if (!merge(reader))
            return false;
    return true;
}
