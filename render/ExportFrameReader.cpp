/*
 * Moves finished frames from GPU targets into images on a second thread, which owns a context
 * shared with the caller's. The caller takes a target from freeTarget(), draws into it and passes
 * it to read(), or to hand() with a picture it already has; both queue a job. The thread takes
 * jobs from the front one at a time, reads the pixels if there is a fence, frees the target and
 * then calls back on that same thread. One mutex guards the queue, the busy marks and the pending
 * count, and one condition variable announces each change, so every wait tests its own condition.
 */
#include "render/ExportFrameReader.h"

#include "render/GLPassSteps.h"
#include "render/RenderTargets.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QThread>

#include <algorithm>

#ifndef GL_PACK_INVERT_MESA
#define GL_PACK_INVERT_MESA 0x8758
#endif

// Without a fence nothing is read and the picture is delivered as it stands.
struct ExportFrameReader::Job {
    QOpenGLFramebufferObject* target = nullptr;
    GLuint texture = 0;
    QSize size;
    GLsync fence = nullptr;
    QImage picture;
    Deliver deliver;
};

QImage readTopRowFirst(QOpenGLFunctions* gl, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Errors left by earlier calls would read as this read's.
    drainGLErrors(gl);
    // Read in the image's byte order, top row first where the driver can
    // (Mesa), else flipped in place: the frame passes through memory once
    // instead of being read, mirrored and converted.
    const bool inverted =
        QOpenGLContext::currentContext()->hasExtension(QByteArrayLiteral("GL_MESA_pack_invert"));
    // Four bytes a pixel make each row a multiple of 4, so GL's rows fall exactly on the image's
    // scan lines.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (inverted)
        gl->glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    gl->glReadPixels(0, 0, image.width(), image.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     image.bits());
    // Put back before the error check, so that a failed read does not leave later reads on this
    // context inverted.
    if (inverted)
        gl->glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    if (gl->glGetError() != GL_NO_ERROR)
        return QImage();
    if (inverted)
        return image;
    const qsizetype row = image.bytesPerLine();
    // The rows swap in pairs towards the middle: of 5 rows, 0 goes with 4 and 1 with 3, and row 2
    // stays.
    for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.scanLine(top), image.scanLine(top) + row, image.scanLine(bottom));
    return image;
}

ExportFrameReader::ExportFrameReader(QOpenGLContext* share, int targets)
    : m_targetCount(std::max(1, targets)) {
    if (!share)
        return;
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(share->format());
    m_surface->create();
    auto* context = new QOpenGLContext;
    context->setFormat(share->format());
    context->setShareContext(share);
    // A context can be created without the sharing asked for, so shareContext() is checked after
    // create(). Without sharing, the targets' textures could not be reached from the thread.
    if (!m_surface->isValid() || !context->create() || !context->shareContext()) {
        delete context;
        return;
    }
    // Sized once, before the thread starts, and not resized afterwards.
    m_slots.resize(std::size_t(m_targetCount));
    m_thread = QThread::create([this, context] {
        const bool current = context->makeCurrent(m_surface.get());
        {
            const std::lock_guard lock(m_mutex);
            m_valid = current;
            m_started = true;
        }
        m_changed.notify_all();
        if (current) {
            readWaiting();
            context->doneCurrent();
        }
        // Deleted on the thread it was moved to, whether or not it could be made current.
        delete context;
    });
    // A context can be made current only on the thread it belongs to, so it moves before the
    // thread starts.
    context->moveToThread(m_thread);
    m_thread->start();
    std::unique_lock lock(m_mutex);
    // Waits for the thread's makeCurrent(), so isValid() has its final answer once the constructor
    // returns.
    m_changed.wait(lock, [this] { return m_started; });
}

ExportFrameReader::~ExportFrameReader() {
    if (!m_thread)
        return;
    // The queue empties before the stop is announced, and the thread has ended before the members
    // holding its surface and targets are destroyed.
    waitForAll();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread->wait();
    delete m_thread;
}

void ExportFrameReader::readWaiting() {
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping alone does not end the loop: jobs still queued are delivered first.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Null for a job from read(), so a failed wait, an incomplete framebuffer or a refused
        // read reaches the callback as a null image.
        QImage picture = job.picture;
        if (job.fence) {
            GLenum waited = GL_TIMEOUT_EXPIRED;
            // Each wait lasts at most a second; a timeout only means the GPU is still drawing, so
            // it waits again.
            while (waited == GL_TIMEOUT_EXPIRED)
                waited = gl->glClientWaitSync(job.fence, 0, 1000000000u);
            gl->glDeleteSync(job.fence);
            if (waited != GL_WAIT_FAILED) {
                gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           job.texture, 0);
                if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                    picture = readTopRowFirst(gl, job.size);
                // Detached so that this framebuffer keeps no hold on a texture whose target
                // freeTarget() may replace.
                gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0,
                                           0);
                gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        }
        // Freed before the callback, so the next frame can use the target while a slow callback
        // runs.
        giveBack(job.target);
        job.deliver(picture);
        {
            const std::lock_guard lock(m_mutex);
            // Counted down only after the callback returns, so waitForAll() covers the callback
            // too. A callback must not call waitForAll() itself, since its own job still counts.
            --m_pending;
        }
        m_changed.notify_all();
    }
    gl->glDeleteFramebuffers(1, &framebuffer);
}

QOpenGLFramebufferObject* ExportFrameReader::freeTarget(const QSize& size) {
    std::unique_lock lock(m_mutex);
    Slot* slot = nullptr;
    m_changed.wait(lock, [&] {
        const auto free =
            std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.busy; });
        slot = free == m_slots.end() ? nullptr : &*free;
        return slot != nullptr;
    });
    // A free slot has no read under way, so its target can be replaced when the size changes.
    if (!slot->target || slot->target->size() != size)
        slot->target = makeRenderTarget(size, 0);
    if (!slot->target->isValid())
        return nullptr;
    // Marked only once the target is valid, so a failed one leaves its slot free for the next
    // call.
    slot->busy = true;
    return slot->target.get();
}

void ExportFrameReader::queue(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_pending;
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void ExportFrameReader::read(QOpenGLFramebufferObject* target, Deliver deliver) {
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    Job job;
    job.target = target;
    // Contexts share textures but not framebuffer objects, so the reader gets the texture and
    // attaches it to a framebuffer of its own.
    job.texture = target->texture();
    job.size = target->size();
    job.fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The reader waits for the fence from its own context: it must be sent.
    gl->glFlush();
    job.deliver = std::move(deliver);
    queue(std::move(job));
}

void ExportFrameReader::hand(QOpenGLFramebufferObject* target, const QImage& picture,
                             Deliver deliver) {
    Job job;
    job.target = target;
    job.picture = picture;
    job.deliver = std::move(deliver);
    queue(std::move(job));
}

void ExportFrameReader::giveBack(QOpenGLFramebufferObject* target) {
    {
        const std::lock_guard lock(m_mutex);
        for (Slot& slot : m_slots)
            if (slot.target.get() == target)
                slot.busy = false;
    }
    m_changed.notify_all();
}

void ExportFrameReader::waitForAll() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending == 0; });
}
