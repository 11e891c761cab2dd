// The canvas's shader programs: their build with the GLSL 1.20 fall-back, the
// full-screen quad and the vertex layouts of the GPU renderers.
#include "render/CanvasRenderer.h"

#include "render/CanvasDrawing.h"
#include "render/FrameSurface.h"
#include "render/GLDiagnostics.h"
#include "render/RenderShaders.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QSet>
#include <QtDebug>

using RenderShaders::Glsl;

namespace {

// Compiles both stages and links them into the given program, stopping at the first failure, so
// true means the program is ready to bind. A failed attempt can leave a compiled vertex shader
// attached, which callers must remove before they use the same program object again.
bool linkSources(QOpenGLShaderProgram& program, const QByteArray& vertex,
                 const QByteArray& fragment) {
    return program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) &&
           program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program.link();
}

// Contexts where the composite program failed to link. The canvas asks for it
// on every paint while it is missing; a driver that refused it refuses it
// again, so it is tried once per context.
QSet<const QOpenGLContext*>& compositeRefusals() {
    // The one set is shared by all renderers in the process. Its pointers serve only as keys and
    // are not dereferenced through it.
    static QSet<const QOpenGLContext*> contexts;
    return contexts;
}

// A null context counts as not refused.
bool compositeRefused(const QOpenGLContext* context) {
    return context && compositeRefusals().contains(context);
}

void noteCompositeRefused(QOpenGLContext* context) {
    // The second test keeps a context from being connected to the removal handler more than once
    // per entry.
    if (!context || compositeRefusals().contains(context))
        return;
    compositeRefusals().insert(context);
    // A later context at the same address tries again.
    QObject::connect(context, &QObject::destroyed,
                     [context] { compositeRefusals().remove(context); });
}

// Six vertices of two floats: two triangles over the whole viewport.
constexpr GLfloat fullViewport[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};

} // namespace

// Builds the program into the caller's pointer, trying GLSL 1.50 first and 1.20 second. On a
// context that takes only 1.20, the first link fails, the shaders are cleared, the second link
// succeeds and linked150 becomes false. When both fail the pointer is null again, so a later call
// compiles from the start. Pass null for linked150 when the variant doesn't matter.
bool buildFallbackProgram(const QByteArray& vertex150, const QByteArray& vertex120,
                          CanvasRenderer::ProgramPtr& program, const QByteArray& fragment150,
                          const QByteArray& fragment120, bool* linked150) {
    // An existing program is reported on, not rebuilt, and linked150 is left untouched on this
    // path. A caller that wants a fresh build has to reset the pointer first.
    if (program)
        return program->isLinked();
    program = std::make_unique<QOpenGLShaderProgram>();
    if (linkSources(*program, vertex150, fragment150)) {
        if (linked150)
            *linked150 = true;
        return true;
    }
    // The 1.50 shaders that did compile are still attached, and linking them together with the
    // 1.20 pair would fail.
    program->removeAllShaders();
    if (linkSources(*program, vertex120, fragment120)) {
        if (linked150)
            *linked150 = false;
        return true;
    }
    program.reset();
    return false;
}

// Returns whether the renderer can draw, building what is missing through the canvas. The context
// is current only inside this call: each exit after a successful makeCurrent() releases it, so a
// caller that goes on to draw must make it current again.
bool CanvasRenderer::ensureGLInitialized() {
    if (!surface.makeCurrent())
        return false;
    // The blit query needs a current context, hence the null test ahead of it. A context without
    // framebuffer blits is turned down before anything is built.
    if (!QOpenGLContext::currentContext() ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        surface.doneCurrent();
        return false;
    }
    // Ready means the composite program and some stamp path: a context whose
    // GLSL lacks the anchor program still draws stamps instanced or as quads.
    const auto ready = [this] { return textureCompositeProgram && stampProgram; };
    if (!ready())
        canvas.initGL();
    // The test is run again because initGL() reports nothing here; only the two program pointers
    // tell whether the build worked.
    const bool result = ready();
    surface.doneCurrent();
    return result;
}

// Builds whatever is still missing in the current context, and may be called repeatedly because
// each step first checks for what it made earlier. The composite program gates the rest. Stamps
// come before the anchor program, which borrows their corner buffer. The results of the later
// steps are ignored here, so one failing does not stop the next.
void CanvasRenderer::buildPrograms() {
    if (!textureCompositeProgram) {
        // Nothing else is built until the composite program exists.
        QOpenGLContext* current = QOpenGLContext::currentContext();
        if (compositeRefused(current))
            return;
        if (!buildFallbackProgram(
                RenderShaders::sharedVertex(Glsl::V150), RenderShaders::sharedVertex(Glsl::V120),
                textureCompositeProgram, RenderShaders::textureCompositeFragment(Glsl::V150),
                RenderShaders::textureCompositeFragment(Glsl::V120), &textureCompositeIs150)) {
            // Without this note the next call would compile both variants again, since the failed
            // build left the pointer null.
            noteCompositeRefused(current);
            return;
        }
        if (textureCompositeIs150) {
            // Setting a uniform acts on the bound program. The value stays with the program
            // object, so setting it once after the link is enough.
            textureCompositeProgram->bind();
            textureCompositeProgram->setUniformValue("uSampleMask", 2);
            textureCompositeProgram->release();
        }
        // x, y, u, v with v = 0 at the bottom.
        static constexpr GLfloat quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1,  1, 1, 1,
                                           -1, -1, 0, 0, 1, 1,  1, 1, -1, 1, 0, 1};
        quadVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
        quadVbo->create();
        quadVbo->bind();
        quadVbo->allocate(quad, sizeof(quad));
        quadVbo->release();
        // The vertex array is optional: when it can't be created the pointer stays null, and
        // drawFullscreenQuad() sets its attributes without one.
        quadVao = std::make_unique<QOpenGLVertexArrayObject>();
        if (!quadVao->create())
            quadVao.reset();
    }
    ensureSolidMaskProgram();
    ensureAlphaToGrayProgram();
    ensureCoverageProgram();
    // Tested here because buildStampPrograms() replaces stampProgram without looking at the old
    // one.
    if (!stampProgram)
        buildStampPrograms(true);
    buildInkProgram();
    // The corner buffer exists only after an instanced stamp build, and the anchor layout reads
    // its corners from it. With legacy quads this step is skipped.
    if (!stampAnchorProgram && instancedStampsAvailable && stampCornerVbo)
        buildStampAnchorProgram();
}

// Draws the shared quad with whichever program the caller passes. The caller must have bound the
// program and set its uniforms, since neither happens here. With a null program or no quad buffer
// nothing is drawn.
void CanvasRenderer::drawFullscreenQuad(QOpenGLShaderProgram* program) {
    if (!program || !quadVbo || !quadVbo->isCreated())
        return;
    if (quadVao)
        quadVao->bind();
    quadVbo->bind();
    // Locations are looked up on each draw because programs sharing this quad may number their
    // attributes differently. For the same reason the layout is not stored once in the vertex
    // array.
    const int position = program->attributeLocation("aPosition");
    // Programs that sample at their window position never read the texture
    // coordinate, and the linker drops it.
    const int texCoord = program->attributeLocation("aTexCoord");
    if (position >= 0) {
        program->enableAttributeArray(position);
        // A vertex is four floats, so the stride is 16 bytes: the position starts at byte 0 and
        // the texture coordinate at byte 8. The third vertex, for example, has its position at
        // byte 32 and its coordinate at byte 40.
        program->setAttributeBuffer(position, GL_FLOAT, 0, 2, 16);
        if (texCoord >= 0) {
            program->enableAttributeArray(texCoord);
            program->setAttributeBuffer(texCoord, GL_FLOAT, 8, 2, 16);
        }
        QOpenGLContext::currentContext()->functions()->glDrawArrays(GL_TRIANGLES, 0, 6);
        // An array left enabled would carry over to the next program drawn through the same vertex
        // array, where that location may mean something else or have no valid data.
        program->disableAttributeArray(position);
        if (texCoord >= 0)
            program->disableAttributeArray(texCoord);
    }
    quadVbo->release();
    if (quadVao)
        quadVao->release();
}

// Builds the solid mask program with its vertex array, vertex buffer and index buffer. The buffers
// are created empty and no layout is set here.
bool CanvasRenderer::ensureSolidMaskProgram() {
    // The vertex array is part of the test because a failed setup below leaves a linked program
    // with no buffers. The next call then sees the null array and starts over.
    if (solidMaskProgram && solidMaskProgram->isLinked() && solidMaskVao)
        return true;
    // buildFallbackProgram() returns early for a program that exists, so the old one has to go for
    // a real rebuild.
    solidMaskProgram.reset();
    if (!buildFallbackProgram(RenderShaders::solidMaskVertex(Glsl::V150),
                              RenderShaders::solidMaskVertex(Glsl::V120), solidMaskProgram,
                              RenderShaders::solidMaskFragment(Glsl::V150),
                              RenderShaders::solidMaskFragment(Glsl::V120), nullptr))
        return false;
    solidMaskVao = std::make_unique<QOpenGLVertexArrayObject>();
    solidMaskVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    solidMaskIbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::IndexBuffer);
    solidMaskPosLocation = solidMaskProgram->attributeLocation("aPos");
    solidMaskSceneToNdcLocation = solidMaskProgram->uniformLocation("uSceneToNdc");
    // A negative location means the linked program has no such active input, and without either of
    // these two no mask could be placed.
    if (!solidMaskVao->create() || !solidMaskVbo->create() || !solidMaskIbo->create() ||
        solidMaskPosLocation < 0 || solidMaskSceneToNdcLocation < 0) {
        solidMaskVao.reset();
        solidMaskVbo.reset();
        solidMaskIbo.reset();
        return false;
    }
    return true;
}

// The program is built on the first call and reused later. It shares its vertex stage with the
// composite program, so drawFullscreenQuad() can feed both.
bool CanvasRenderer::ensureAlphaToGrayProgram() {
    return buildFallbackProgram(RenderShaders::sharedVertex(Glsl::V150),
                                RenderShaders::sharedVertex(Glsl::V120), alphaToGrayProgram,
                                RenderShaders::alphaToGrayFragment(Glsl::V150),
                                RenderShaders::alphaToGrayFragment(Glsl::V120), nullptr);
}

bool CanvasRenderer::ensureScreenCopyProgram() {
    return buildFallbackProgram(RenderShaders::sharedVertex(Glsl::V150),
                                RenderShaders::sharedVertex(Glsl::V120), screenCopyProgram,
                                RenderShaders::screenCopyFragment(Glsl::V150),
                                RenderShaders::screenCopyFragment(Glsl::V120), nullptr);
}

bool CanvasRenderer::ensureMaskThresholdProgram() {
    return buildFallbackProgram(RenderShaders::sharedVertex(Glsl::V150),
                                RenderShaders::sharedVertex(Glsl::V120), maskThresholdProgram,
                                RenderShaders::maskThresholdFragment(Glsl::V150),
                                RenderShaders::maskThresholdFragment(Glsl::V120), nullptr);
}

// Builds the coverage pass, which has GLSL 4.00 sources only and no 1.20 fall-back. Everything is
// made in locals and moved into the members at the end, so a failure leaves no half-built pass
// behind.
bool CanvasRenderer::ensureCoverageProgram() {
    // A failure is remembered, so later calls neither compile nor query the driver again.
    if (coverageProgramFailed)
        return false;
    if (coverageResolveProgram && coverageVao)
        return true;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const bool sampleShading = context && context->getProcAddress("glMinSampleShading") != nullptr;
    auto program = std::make_unique<QOpenGLShaderProgram>();
    auto vao = std::make_unique<QOpenGLVertexArrayObject>();
    auto vbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    // The order matters: the entry point is checked first, so a context lacking it never compiles
    // the 4.00 sources, and buffers are created only after a successful link.
    if (!sampleShading ||
        !linkSources(*program, RenderShaders::coverageVertex400(),
                     RenderShaders::coverageFragment400()) ||
        !vao->create() || !vbo->create()) {
        // A context without per-sample shading never gets the pass.
        coverageProgramFailed = true;
        return false;
    }
    // The vertex array must be bound before the attribute calls, because it is what records them.
    // Drawing later needs only this array bound.
    vao->bind();
    vbo->bind();
    vbo->allocate(fullViewport, sizeof(fullViewport));
    program->enableAttributeArray(0);
    // Location 0 is used without a lookup, so the vertex shader must keep its position there. No
    // stride is given, which means tightly packed: two floats, 8 bytes per vertex.
    program->setAttributeBuffer(0, GL_FLOAT, 0, 2);
    vao->release();
    vbo->release();
    coverageResolveProgram = std::move(program);
    coverageVao = std::move(vao);
    coverageVbo = std::move(vbo);
    return true;
}

// Drops both stamp paths together, because the anchor vertex array refers to the corner buffer
// owned by the instanced path. The flags are cleared with the objects so that they don't announce
// a path whose buffers are gone.
void CanvasRenderer::releaseStampPrograms() {
    stampVao.reset();
    stampCornerVbo.reset();
    stampInstanceVbo.reset();
    stampLegacyVbo.reset();
    stampProgram.reset();
    stampProgramInstanced = false;
    instancedStampsAvailable = false;
    stampAnchorVao.reset();
    stampAnchorVbo.reset();
    stampAnchorProgram.reset();
    gpuAnchorPlacementAvailable = false;
}

// Walks the attempts in order of preference and keeps the first that both links and gets its
// buffers. Instancing on GLSL 1.20 is preferred to legacy quads on 1.50. With tryInstanced false
// only the last two rows are tried. If none works, stampProgram ends null, which
// ensureGLInitialized() reads as not ready.
void CanvasRenderer::buildStampPrograms(bool tryInstanced) {
    struct Attempt {
        Glsl glsl;
        bool instanced;
        const char* line;
    };
    static constexpr Attempt attempts[] = {
        {Glsl::V150, true, "Viewer stamp renderer: instanced billboards (GLSL 150)"},
        {Glsl::V120, true, "Viewer stamp renderer: instanced billboards (GLSL 120)"},
        {Glsl::V150, false, "Viewer stamp renderer: legacy CPU-expanded quads (GLSL 150)"},
        {Glsl::V120, false, "Viewer stamp renderer: legacy CPU-expanded quads (GLSL 120)"},
    };
    stampProgram = std::make_unique<QOpenGLShaderProgram>();
    for (const Attempt& attempt : attempts) {
        if (attempt.instanced && !tryInstanced)
            continue;
        // One program object serves all the attempts, so shaders from the previous row must be
        // detached before the next pair is added.
        stampProgram->removeAllShaders();
        const QByteArray vertex = attempt.instanced
                                      ? RenderShaders::stampInstancedVertex(attempt.glsl)
                                      : RenderShaders::stampLegacyVertex(attempt.glsl);
        if (!linkSources(*stampProgram, vertex, RenderShaders::stampFragment(attempt.glsl)))
            continue;
        stampVao = std::make_unique<QOpenGLVertexArrayObject>();
        const bool vaoMade = stampVao->create();
        if (attempt.instanced) {
            // A link alone doesn't settle it: the instanced path also requires a vertex array and
            // all its attributes. If the 1.50 row links but fails here, the 1.20 row is still
            // tried.
            if (vaoMade && setupStampInstanceBuffers()) {
                stampProgramInstanced = true;
                instancedStampsAvailable = true;
                qCDebug(glLog) << attempt.line;
                return;
            }
            // The setup can fail after making its buffers. They are dropped because
            // buildPrograms() takes an existing corner buffer as one of its conditions for the
            // anchor program.
            stampVao.reset();
            stampCornerVbo.reset();
            stampInstanceVbo.reset();
            continue;
        }
        // The legacy path can work without a vertex array, and a null pointer is how
        // setupStampLegacyBuffers() knows to skip binding it.
        if (!vaoMade)
            stampVao.reset();
        if (setupStampLegacyBuffers()) {
            stampProgramInstanced = false;
            qCDebug(glLog) << attempt.line;
            return;
        }
        stampVao.reset();
    }
    stampProgram.reset();
    instancedStampsAvailable = false;
    qCWarning(glLog) << "Viewer stamp renderer: init failed";
}

void CanvasRenderer::buildStampAnchorProgram() {
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (linkSources(*program, RenderShaders::stampAnchorVertex150(),
                    RenderShaders::stampAnchorFragment150())) {
        // The program has to be in its member before the setup runs, since
        // setupStampAnchorBuffers() dereferences it without a null test.
        stampAnchorProgram = std::move(program);
        if (setupStampAnchorBuffers()) {
            gpuAnchorPlacementAvailable = true;
            qCDebug(glLog) << "Viewer stamp renderer: GPU anchor placement (GLSL 150)";
            return;
        }
    }
    // GLSL 1.20 cannot express the stamp hash: stamps then take the other paths.
    stampAnchorProgram.reset();
    stampAnchorVao.reset();
    stampAnchorVbo.reset();
    gpuAnchorPlacementAvailable = false;
}

// Builds the full ink program, then its vertex array, then the plain variants. The plain ones are
// optional and don't affect the result.
bool CanvasRenderer::buildInkProgram() {
    // Every resize comes here: a program already built says nothing.
    if (inkProgram && inkProgram->isLinked())
        return true;
    inkProgram = std::make_unique<QOpenGLShaderProgram>();
    if (!linkSources(*inkProgram, RenderShaders::inkVertex(Glsl::V150),
                     RenderShaders::inkFragment(Glsl::V150))) {
        // Clears what the 1.50 attempt attached, so that the 1.20 sources link on their own.
        inkProgram->removeAllShaders();
        if (!linkSources(*inkProgram, RenderShaders::inkVertex(Glsl::V120),
                         RenderShaders::inkFragment(Glsl::V120))) {
            // The log belongs to the program and must be copied before the reset destroys it.
            const QString log = inkProgram->log();
            inkProgram.reset();
            inkGlLog(QStringLiteral("[InkGL] init FAILED — shader link: %1").arg(log));
            return false;
        }
    }
    if (!setupInkMeshBuffers()) {
        inkGlLog(QStringLiteral("[InkGL] init FAILED — VAO/VBO setup"));
        return false;
    }
    buildInkPlainProgram();
    inkGlLog(QStringLiteral("[InkGL] init ok — solid stroke mesh renderer ready"));
    return true;
}

namespace {

// A plain ink program with its vertex array (the position array enabled),
// leaving them as they were when it does not build.
bool buildPlainInkProgram(const QByteArray& vertex, const QByteArray& fragment,
                          std::unique_ptr<QOpenGLShaderProgram>& program,
                          std::unique_ptr<QOpenGLVertexArrayObject>& vao,
                          InkPlainLocations& locations) {
    auto built = std::make_unique<QOpenGLShaderProgram>();
    if (!linkSources(*built, vertex, fragment))
        return false;
    // Locations are gathered in a local and copied out only on success, so the caller's set always
    // matches the program it holds.
    InkPlainLocations l;
    l.position = built->attributeLocation("aPos");
    l.colour = built->attributeLocation("aColour");
    l.sceneToNdc = built->uniformLocation("uSceneToNdc");
    l.modelToWorld = built->uniformLocation("uModelToWorld");
    auto array = std::make_unique<QOpenGLVertexArrayObject>();
    // All four inputs are required here, unlike in the full ink program, where the fill and
    // gradient uniforms may be absent.
    if (l.position < 0 || l.colour < 0 || l.sceneToNdc < 0 || l.modelToWorld < 0 ||
        !array->create())
        return false;
    array->bind();
    // Only the position array is enabled. The colour location is kept for the caller but its array
    // stays off, and no buffer is attached yet.
    built->enableAttributeArray(l.position);
    array->release();
    program = std::move(built);
    vao = std::move(array);
    locations = l;
    return true;
}

} // namespace

void CanvasRenderer::buildInkPlainProgram() {
    // Without it every ink draw takes the full program.
    if (!buildPlainInkProgram(RenderShaders::inkPlainVertex(), RenderShaders::inkPlainFragment(),
                              inkPlainProgram, inkPlainVao, inkPlainLocations))
        return;
    // Tried only once the first plain program exists. Its result is ignored: on failure its
    // pointers keep the values they had.
    buildPlainInkProgram(RenderShaders::inkPlainDirectVertex(),
                         RenderShaders::inkPlainDirectFragment(), inkPlainDirectProgram,
                         inkPlainDirectVao, inkPlainDirectLocations);
}

// Looks up the ink locations and prepares the shared vertex array. Must run after the ink program
// has linked.
bool CanvasRenderer::setupInkMeshBuffers() {
    if (!inkProgram || !inkProgram->isLinked())
        return false;
    // The vertex array is stored last, so its presence shows that the locations were read too. It
    // must be dropped whenever the program is replaced, or the old locations would stay in use.
    if (inkVao)
        return true;
    InkProgramLocations& l = inkLocations;
    QOpenGLShaderProgram& p = *inkProgram;
    l.position = p.attributeLocation("aPos");
    l.sceneToNdc = p.uniformLocation("uSceneToNdc");
    l.modelToWorld = p.uniformLocation("uModelToWorld");
    // From here on a location may be -1 when the linker dropped the uniform. OpenGL ignores a
    // value set at -1, so only the three inputs tested below are required.
    l.gradUseLocalPos = p.uniformLocation("uGradUseLocalPos");
    l.useFillTexture = p.uniformLocation("uUseFillTexture");
    l.fillTextureTex = p.uniformLocation("uFillTextureTex");
    l.fillTexWorldScale = p.uniformLocation("uFillTexWorldScale");
    l.fillTexRotation = p.uniformLocation("uFillTexRotation");
    l.fillTexPivot = p.uniformLocation("uFillTexPivot");
    l.fillTextureColorMode = p.uniformLocation("uFillTextureColorMode");
    l.fillTextureBrightness = p.uniformLocation("uFillTextureBrightness");
    l.fillTextureContrast = p.uniformLocation("uFillTextureContrast");
    l.fillTextureSaturation = p.uniformLocation("uFillTextureSaturation");
    l.fillTextureStrength = p.uniformLocation("uFillTextureStrength");
    l.tileBrushRotation = p.uniformLocation("uTileBrushRotation");
    if (l.position < 0 || l.sceneToNdc < 0 || l.modelToWorld < 0) {
        qCWarning(glLog)
            << "Viewer ink renderer: shader missing aPos, uSceneToNdc, or uModelToWorld";
        return false;
    }
    // Each mesh has buffers of its own (inkBuffers); the one vertex array is
    // pointed at them before each draw.
    auto vao = std::make_unique<QOpenGLVertexArrayObject>();
    if (!vao->create())
        return false;
    vao->bind();
    p.enableAttributeArray(l.position);
    vao->release();
    inkVao = std::move(vao);
    return true;
}

// Records the layout for instanced stamps: six corner vertices shared by all stamps, plus one
// record per stamp. Needs the linked stampProgram and a created stampVao. On failure, buffers
// already made are left for buildStampPrograms() to drop.
bool CanvasRenderer::setupStampInstanceBuffers() {
    if (!stampVao || !stampProgram)
        return false;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* extra = context ? context->extraFunctions() : nullptr;
    QOpenGLShaderProgram& p = *stampProgram;
    const int corner = p.attributeLocation("aCorner");
    const int cornerUV = p.attributeLocation("aCornerUV");
    const int inst0 = p.attributeLocation("aInst0");
    const int inst1 = p.attributeLocation("aInst1");
    const int color = p.attributeLocation("aInstColor");
    // Checked before any buffer is made. The extra functions supply glVertexAttribDivisor, without
    // which the records could not advance per stamp.
    if (!extra || corner < 0 || cornerUV < 0 || inst0 < 0 || inst1 < 0 || color < 0)
        return false;
    static constexpr GLfloat corners[] = {-1, -1, 0, 0, 1,  -1, 1, 0, 1, 1, 1, 1,
                                          -1, -1, 0, 0, -1, 1,  0, 1, 1, 1, 1, 1};
    stampCornerVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    stampInstanceVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    if (!stampCornerVbo->create() || !stampInstanceVbo->create())
        return false;
    // Usage is set before any storage is allocated, because it takes effect at allocation. The
    // instance buffer gets no data here.
    stampInstanceVbo->setUsagePattern(QOpenGLBuffer::StreamDraw);
    stampVao->bind();
    stampCornerVbo->bind();
    stampCornerVbo->allocate(corners, sizeof(corners));
    p.enableAttributeArray(corner);
    p.enableAttributeArray(cornerUV);
    p.setAttributeBuffer(corner, GL_FLOAT, 0, 2, 16);
    p.setAttributeBuffer(cornerUV, GL_FLOAT, 8, 2, 16);
    // The attribute calls capture whichever buffer is bound at that moment, so the switch from
    // corners to instances must come exactly between the two groups.
    stampInstanceVbo->bind();
    for (const auto& [location, offset] : {std::pair{inst0, 0}, {inst1, 16}, {color, 32}}) {
        p.enableAttributeArray(location);
        // A record is three groups of four floats, 48 bytes. Stamp 2, for example, starts at byte
        // 96 and has its colour at byte 128. Code that fills the buffer must keep this layout.
        p.setAttributeBuffer(location, GL_FLOAT, offset, 4, 48);
        // A divisor of 1 moves to the next record once per instance, not per vertex, so all six
        // corners of a stamp read the same record.
        extra->glVertexAttribDivisor(GLuint(location), 1);
    }
    // The vertex array is released before the buffer. It keeps the buffer each attribute was
    // given, so the later unbinding doesn't disturb it.
    stampVao->release();
    stampInstanceVbo->release();
    return true;
}

// Sets the layout for quads whose vertices are written out in full on the CPU. It works with or
// without a vertex array; the program and the buffer are required.
bool CanvasRenderer::setupStampLegacyBuffers() {
    stampLegacyVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    if (!stampProgram || !stampLegacyVbo->create()) {
        stampLegacyVbo.reset();
        return false;
    }
    stampLegacyVbo->setUsagePattern(QOpenGLBuffer::StreamDraw);
    if (stampVao)
        stampVao->bind();
    stampLegacyVbo->bind();
    QOpenGLShaderProgram& p = *stampProgram;
    for (const auto& [name, offset, size] :
         {std::tuple{"aPos", 0, 2}, {"aUV", 8, 2}, {"aColor", 16, 4}}) {
        const int location = p.attributeLocation(name);
        // An attribute the linker dropped is passed over, and the remaining ones keep their fixed
        // offsets.
        if (location < 0)
            continue;
        p.enableAttributeArray(location);
        // Each vertex is eight floats, 32 bytes: position at 0, texture coordinate at 8, colour at
        // 16. A quad of six vertices therefore takes 192 bytes.
        p.setAttributeBuffer(location, GL_FLOAT, offset, size, 32);
    }
    if (stampVao)
        stampVao->release();
    stampLegacyVbo->release();
    return true;
}

// Lays out the anchor path in a vertex array of its own, which shares the corner buffer with the
// instanced path. That buffer must already be filled. Partial results are cleaned up by
// buildStampAnchorProgram().
bool CanvasRenderer::setupStampAnchorBuffers() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* extra = context ? context->extraFunctions() : nullptr;
    QOpenGLShaderProgram& p = *stampAnchorProgram;
    const int corner = p.attributeLocation("aCorner");
    const int cornerUV = p.attributeLocation("aCornerUV");
    const int anchor0 = p.attributeLocation("aAnchor0");
    const int anchor1 = p.attributeLocation("aAnchor1");
    if (!extra || !stampCornerVbo || corner < 0 || cornerUV < 0 || anchor0 < 0 || anchor1 < 0)
        return false;
    stampAnchorVao = std::make_unique<QOpenGLVertexArrayObject>();
    stampAnchorVbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    if (!stampAnchorVao->create() || !stampAnchorVbo->create())
        return false;
    stampAnchorVbo->setUsagePattern(QOpenGLBuffer::StreamDraw);
    stampAnchorVao->bind();
    // The corners are only referenced, not uploaded again, so their stride and offsets must match
    // those in setupStampInstanceBuffers().
    stampCornerVbo->bind();
    p.enableAttributeArray(corner);
    p.enableAttributeArray(cornerUV);
    p.setAttributeBuffer(corner, GL_FLOAT, 0, 2, 16);
    p.setAttributeBuffer(cornerUV, GL_FLOAT, 8, 2, 16);
    stampAnchorVbo->bind();
    for (const auto& [location, offset] : {std::pair{anchor0, 0}, {anchor1, 16}}) {
        p.enableAttributeArray(location);
        // An anchor record is two groups of four floats, 32 bytes, so anchor 3 starts at byte 96.
        // As with the instances, the divisor makes it advance once per stamp.
        p.setAttributeBuffer(location, GL_FLOAT, offset, 4, 32);
        extra->glVertexAttribDivisor(GLuint(location), 1);
    }
    stampAnchorVao->release();
    stampAnchorVbo->release();
    return true;
}

// Releases the render targets and masks first, then the programs and buffers through
// releaseGLObjects(). Deleting OpenGL objects needs their context current, and there is no
// makeCurrent() here, so the caller must see to it.
void CanvasRenderer::releaseGLResources() {
    canvasTargets.releaseCanvasTargets();
    sceneFx.releaseTargets();
    figureFx.releaseEffectFramebuffers();
    // A default QSize is -1 by -1, so it equals no real canvas size.
    canvasTargets.canvasCoreSize = QSize();
    alphaMaskVao.reset();
    alphaMaskVbo.reset();
    clipMasks.releaseClipTargets();
    canvasTargets.lowQualityCanvasFbo.reset();
    canvasTargets.lowQualityCanvasDevice = nullptr;
    exportTargets.releaseExportTargets();
    figureFx.figureFxResults.clear();
    releasePreviewTarget();
    releaseGLObjects();
}

// Drops the programs, buffers and texture caches. The build methods take a null pointer as not yet
// built, so a program or buffer added to the renderer must be reset here as well, or it would
// outlive its context.
void CanvasRenderer::releaseGLObjects() {
    releaseParticleRenderer();
    releaseStampPrograms();
    effectPrograms.release();
    // Goes together with inkProgram: setupInkMeshBuffers() skips the location lookup while this
    // array exists.
    inkVao.reset();
    inkBuffers.clear();
    inkProgram.reset();
    inkPlainVao.reset();
    inkPlainProgram.reset();
    inkPlainDirectVao.reset();
    inkPlainDirectProgram.reset();
    solidMaskVao.reset();
    solidMaskVbo.reset();
    solidMaskIbo.reset();
    solidMaskProgram.reset();
    alphaToGrayProgram.reset();
    screenCopyProgram.reset();
    maskThresholdProgram.reset();
    coverageVao.reset();
    coverageVbo.reset();
    coverageResolveProgram.reset();
    quadVao.reset();
    quadVbo.reset();
    textureCompositeProgram.reset();
    releasePreviewTarget();
    // destroy() is called through the cached pointers, so it has to come before the cache is
    // cleared.
    for (auto& entry : stampTipTextureCache)
        entry.second->destroy();
    stampTipTextureCache.clear();
    for (auto& entry : tileBrushTextureCache)
        entry.second->destroy();
    tileBrushTextureCache.clear();
    fillTextureCache.clear();
    pixmapTextureCache.clear();
    warpSpineTexture.reset();
    nativePaintingActive = false;
}
