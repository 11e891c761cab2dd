/*
 * Runs the GLSL texts and their uniform setters on a real OpenGL context, once per dialect, and
 * checks the numbers they produce. A test opens a GlContext, joins the dialect's own lines to the
 * shader pieces, and compares pixels read back from a float target with values worked out by hand.
 * Evaluator carries that path: its constructor links the program, the test binds it and sets
 * uniforms, then run draws and reads back. The context must be current before a program is created
 * and must outlive it. The last test needs no context, as it covers uploads that are refused.
 */
#include "strokes/ShaderSources.h"
#include "model/GradientData.h"
#include "strokes/ShaderUniforms.h"

#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the stops by value and moves them in, so a caller's vector stays usable afterwards. Fields
// not set here keep their GradientData defaults.
GradientData paint(std::vector<GradientStop> stops, int type, double angle, int direction) {
    GradientData data;
    data.stops = std::move(stops);
    data.type = type;
    data.angle = angle;
    data.direction = direction;
    return data;
}

// One GLSL dialect: the context it needs and the lines that differ.
struct Dialect {
    const char* name;
    bool core; // GLSL 150 needs a 3.2 core context; 120 a compatibility one
    const char* header;
    const char* vertexInput;
    const char* fragmentOutputDeclaration;
    const char* fragmentOutput;
    // Pointers to the texts that come in one version per dialect. The gradient and slab texts have
    // no entry here because the same text is compiled under both headers.
    const char* (*groupWarp)();
    const char* (*inkPlacement)();
};

const Dialect glsl150{"glsl150",
                      true,
                      "#version 150\n",
                      "in vec2 aPos;\n",
                      "out vec4 fragColor;\n",
                      "fragColor",
                      groupWarpShaderSource150,
                      inkPlacementShaderSource150};
const Dialect glsl120{
    "glsl120", false,          "#version 120\n",         "attribute vec2 aPos;\n",
    "",        "gl_FragColor", groupWarpShaderSource120, inkPlacementShaderSource120};

// A current offscreen context of the dialect's kind.
class GlContext {
public:
    // Surface and context ask for the same format, since a context can only be made current on a
    // surface compatible with it. Nothing is thrown on failure: m_ok stays false and the test has
    // to check ok() before using GL.
    explicit GlContext(const Dialect& dialect) {
        QSurfaceFormat format;
        if (dialect.core) {
            format.setVersion(3, 2);
            format.setProfile(QSurfaceFormat::CoreProfile);
        } else {
            // No profile is requested here, because OpenGL profiles exist only from version 3.2
            // on.
            format.setVersion(2, 1);
        }
        m_surface.setFormat(format);
        m_surface.create();
        m_context.setFormat(format);
        m_ok = m_context.create() && m_context.makeCurrent(&m_surface);
    }
    // Members are destroyed in reverse order, so the context goes before the surface it was
    // current on. Keep m_surface declared first.
    ~GlContext() {
        if (m_ok)
            m_context.doneCurrent();
    }
    bool ok() const { return m_ok; }
    QOpenGLFunctions* functions() { return m_context.functions(); }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    bool m_ok = false;
};

// The header has to come first: GLSL allows nothing but comments and white space before the
// #version line.
std::string vertexShader(const Dialect& d, const std::string& body) {
    return std::string(d.header) + d.vertexInput + body;
}

// Draws one fragment per case into a float target: pixel i holds evaluate(i).
class Evaluator {
public:
    // Needs a current context. The pieces are placed before evaluate, and evaluate before main,
    // because GLSL requires a function to be declared before it is called. gl_FragCoord.x lies at
    // pixel centres, so pixel 3 has 3.5 and int() turns it into case 3.
    Evaluator(const Dialect& dialect, const std::string& pieces, const std::string& evaluate)
        : m_dialect(dialect) {
        const std::string vertex =
            vertexShader(dialect, "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n");
        const std::string fragment =
            std::string(dialect.header) + dialect.fragmentOutputDeclaration + pieces + evaluate +
            "void main() { " + dialect.fragmentOutput + " = evaluate(int(gl_FragCoord.x)); }\n";
        m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex.c_str());
        m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment.c_str());
        // A location binding takes effect only at the next link, so this must stay ahead of
        // link(). run feeds the vertices through location 0.
        m_program.bindAttributeLocation("aPos", 0);
        m_linked = m_program.link();
        if (!m_linked)
            m_log = m_program.log();
    }

    QOpenGLShaderProgram* program() { return &m_program; }
    bool linked() const { return m_linked; }
    QString log() const { return m_log; }

    // Call with the program bound and its uniforms set.
    // The spine texture, when given, is bound to unit 1 after the target exists,
    // since creating the target rebinds the active unit.
    std::vector<QVector4D> run(QOpenGLFunctions* gl, int count, QOpenGLTexture* spine = nullptr) {
        // A 32-bit float format keeps results such as -90 or 200 as they are; a normalised format
        // would clamp them to the range 0 to 1.
        QOpenGLFramebufferObject target(QSize(count, 1), QOpenGLFramebufferObject::NoAttachment,
                                        GL_TEXTURE_2D, GL_RGBA32F);
        target.bind();
        gl->glViewport(0, 0, count, 1);
        // A core profile refuses vertex attribute pointers unless a vertex array object is bound,
        // so this comes before the attribute setup.
        QOpenGLVertexArrayObject vao;
        vao.create();
        vao.bind();
        // Four corners of clip space in strip order. The two triangles cover the whole viewport,
        // so no case is left without a fragment.
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        QOpenGLBuffer buffer(QOpenGLBuffer::VertexBuffer);
        buffer.create();
        buffer.bind();
        buffer.allocate(quad, sizeof(quad));
        m_program.enableAttributeArray(0);
        m_program.setAttributeBuffer(0, GL_FLOAT, 0, 2);
        // ResetTextureUnit restores the unit that was active before, so later texture calls are
        // not redirected to unit 1.
        if (spine)
            spine->bind(1, QOpenGLTexture::ResetTextureUnit);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<QVector4D> result(count);
        // Has to run while the target is still bound, since it reads from the bound framebuffer. A
        // QVector4D is four packed floats, which matches one GL_RGBA, GL_FLOAT pixel.
        gl->glReadPixels(0, 0, count, 1, GL_RGBA, GL_FLOAT, result.data());
        m_program.disableAttributeArray(0);
        buffer.release();
        vao.release();
        target.release();
        return result;
    }

private:
    const Dialect& m_dialect;
    QOpenGLShaderProgram m_program;
    bool m_linked = false;
    QString m_log;
};

// The tolerance is absolute. Near 200, the largest value compared here, neighbouring floats are
// about 1.5e-5 apart, so 2e-4 leaves room for about a dozen rounding steps in the shader.
void expectNear(const QVector4D& actual, const QVector4D& expected, const char* what) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], 2e-4) << what << " component " << k;
}

// The parameter is a pointer to one of the two namespace-level dialects, which outlive the tests,
// so references to it can be kept.
class ShaderSources : public ::testing::TestWithParam<const Dialect*> {};

TEST_P(ShaderSources, EveryTextCompilesAndLinks) {
    const Dialect& d = *GetParam();
    // Declared before the program so that it is destroyed after it: deleting a GL program needs
    // its context. The other tests keep the same order.
    GlContext context(d);
    ASSERT_TRUE(context.ok()) << "no OpenGL context for " << d.name;

    // Vertex side: the warp and the ink placement map points, the gradient samples.
    const std::string vertex =
        vertexShader(d, std::string(d.groupWarp()) + d.inkPlacement() + gradientShaderSource() +
                            R"(
void main()
{
    vec2 p = mapDrawingInkPlacement(aPos);
    GroupWarpFrame frame = mapGroupWarpFrame(p);
    vec2 position = frame.pos;
    float angle = 30.0;
    float halfWidth = 2.0;
    float halfHeight = 3.0;
    warpStampBillboard(position, angle, halfWidth, halfHeight, 16.0);
    vec4 colour = gradSampleAt(position);
    gl_Position = vec4(position * frame.taper + vec2(angle + halfWidth + halfHeight, colour.r),
                       frame.fraction, 1.0);
}
)");
    // Fragment side: the slab discard and the gradient.
    const std::string fragment = std::string(d.header) + d.fragmentOutputDeclaration +
                                 groupWarpSlabShaderSource() + gradientShaderSource() +
                                 "void main() { groupWarpSlabDiscard(0.5); " + d.fragmentOutput +
                                 " = gradSampleAt(gl_FragCoord.xy); }\n";
    QOpenGLShaderProgram program;
    ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex.c_str()))
        << program.log().toStdString();
    ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment.c_str()))
        << program.log().toStdString();
    ASSERT_TRUE(program.link()) << program.log().toStdString();

    // Every uniform of the three records reaches the program without GL errors.
    ASSERT_TRUE(program.bind());
    // The counts are out of range on purpose: the setters must cope with them without raising a GL
    // error or reading past their arrays.
    GroupWarpUniforms warp;
    warp.active = 1;
    warp.layerCount = 7; // clamped to 3
    warp.spineSampleCount = 4;
    setGroupWarpUniforms(&program, warp, 1);
    GradientUniforms gradient;
    gradient.stopCount = 40; // more than the arrays hold
    setGradientUniforms(&program, gradient);
    setInkPlacementUniforms(&program, InkPlacementUniforms());
    EXPECT_EQ(context.functions()->glGetError(), GLenum(GL_NO_ERROR));
    // With a null program the setters have to return quietly. These calls have no result to check;
    // they pass by not crashing.
    setGroupWarpUniforms(nullptr, warp, 1);
    setGradientUniforms(nullptr, gradient);
    setInkPlacementUniforms(nullptr, InkPlacementUniforms());
}

TEST_P(ShaderSources, GradientSamplingFollowsItsStops) {
    const Dialect& d = *GetParam();
    GlContext context(d);
    ASSERT_TRUE(context.ok());
    // Cases 0 to 2 sample the colour ramp by parameter, while case 3 turns a point into its
    // parameter and repeats it in all four components.
    Evaluator evaluator(d, gradientShaderSource(), R"(
vec4 evaluate(int i)
{
    if (i == 0) return gradSampleColor(0.1);
    if (i == 1) return gradSampleColor(0.9);
    if (i == 2) return gradSampleColor(0.5);
    if (i == 3) return vec4(gradSampleParam(vec2(150.0, 75.0)));
    return gradSampleAt(vec2(200.0, 0.0));
}
)");
    ASSERT_TRUE(evaluator.linked()) << evaluator.log().toStdString();
    // Uniform values go to the bound program, so this precedes the setters.
    ASSERT_TRUE(evaluator.program()->bind());

    GradientUniforms uniforms;
    const std::vector<GradientStop> stops{{0.2, QColor(255, 0, 0)}, {0.8, QColor(0, 0, 255, 0)}};
    ASSERT_TRUE(toGradientUniforms(paint(stops, 0, 0.0, 2), QRectF(0, 0, 200, 100), uniforms));
    setGradientUniforms(evaluator.program(), uniforms);
    std::vector<QVector4D> out = evaluator.run(context.functions(), 5);
    expectNear(out[0], {1, 0, 0, 1}, "before the first stop");
    // Past the last stop its colour holds. Blue stays 1 although alpha is 0, which shows that the
    // colours are not premultiplied; otherwise this would be all zeros.
    expectNear(out[1], {0, 0, 1, 0}, "after the last stop");
    // 0.5 lies halfway between 0.2 and 0.8, so every component is the plain mean of the two stops,
    // alpha included.
    expectNear(out[2], {0.5, 0, 0.5, 0.5}, "between the stops");
    // Angle 0 over (0, 0, 200, 100): from x = 100 - 111.8 to 100 + 111.8.
    expectNear(out[3], QVector4D(1, 1, 1, 1) * float((50 + 111.80339887) / 223.60679775),
               "linear parameter");

    // Both stops at one position: the first colour up to it, the second after it.
    const std::vector<GradientStop> same{{0.5, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}};
    ASSERT_TRUE(toGradientUniforms(paint(same, 0, 0.0, 2), QRectF(0, 0, 200, 100), uniforms));
    setGradientUniforms(evaluator.program(), uniforms);
    out = evaluator.run(context.functions(), 5);
    expectNear(out[2], {1, 0, 0, 1}, "at the shared position");
    expectNear(out[1], {0, 1, 0, 1}, "after the shared position");

    // A linear gradient whose start equals its end samples parameter 0 everywhere;
    // a flipped radial one counts from the rim.
    GradientUniforms degenerate = uniforms;
    // Projecting onto a line of no length would divide by zero; the shader has to give 0 instead
    // of NaN.
    degenerate.linearStart = degenerate.linearEnd = QVector2D(5, 5);
    setGradientUniforms(evaluator.program(), degenerate);
    EXPECT_NEAR(evaluator.run(context.functions(), 5)[3].x(), 0.0f, 1e-6);
    GradientUniforms radial = uniforms;
    radial.type = 1;
    // The centre is the very point that case 3 samples, so its distance is 0. Unflipped that would
    // give 0, and flipped it gives 1.
    radial.radialCenter = QVector2D(150, 75);
    radial.radialRadius = 50;
    radial.radialFlipped = 1;
    setGradientUniforms(evaluator.program(), radial);
    EXPECT_NEAR(evaluator.run(context.functions(), 5)[3].x(), 1.0f, 1e-6);
}

TEST_P(ShaderSources, TaperAndInkPlacement) {
    const Dialect& d = *GetParam();
    GlContext context(d);
    ASSERT_TRUE(context.ok());
    // The first three arguments are the factors at the start, middle and end, the last is the
    // position. The position -3 must be clamped to the start and give 0.2. Case 2 also normalises
    // a zero vector, which has to fall back to (1, 0).
    Evaluator evaluator(d, std::string(d.groupWarp()) + d.inkPlacement(), R"(
vec4 evaluate(int i)
{
    if (i == 0)
        return vec4(groupWarpTaperFactor(1.0, 0.5, 1.0, 0.0),
                    groupWarpTaperFactor(1.0, 0.5, 1.0, 0.5),
                    groupWarpTaperFactor(1.0, 0.5, 1.0, 1.0),
                    groupWarpTaperFactor(1.0, 1.0, 1.0, 0.3));
    if (i == 1)
        return vec4(drawingInkTaperFactor(0.5), groupWarpTaperFactor(0.2, 0.7, 0.4, 0.5),
                    groupWarpTaperFactor(0.2, 0.7, 0.4, 1.0),
                    groupWarpTaperFactor(0.2, 0.7, 0.4, -3.0));
    return vec4(mapDrawingInkPlacement(vec2(30.0, 12.0)), groupWarpNormalizeTangent(vec2(0.0)));
}
)");
    ASSERT_TRUE(evaluator.linked()) << evaluator.log().toStdString();
    ASSERT_TRUE(evaluator.program()->bind());

    GroupWarpUniforms noWarp;
    // No spine texture takes part in this test, so run gets none and unit 0 is merely a
    // placeholder for the sampler.
    setGroupWarpUniforms(evaluator.program(), noWarp, 0);
    InkPlacementUniforms ink;
    ink.active = 1;
    ink.sourceLength = 100;
    setInkPlacementUniforms(evaluator.program(), ink);
    std::vector<QVector4D> out = evaluator.run(context.functions(), 3);
    expectNear(out[0], {1, 0.5, 1, 1}, "warp taper");
    expectNear(out[1], {1, 0.7f, 0.4f, 0.2f}, "taper ends and inactive ink taper");
    expectNear(out[2], {30, 12, 1, 0}, "identity placement");

    // The mirror changes the sign of the coordinate across the axis and leaves the one along it:
    // (30, 12) becomes (30, -12).
    ink.flipH = 1;
    setInkPlacementUniforms(evaluator.program(), ink);
    expectNear(evaluator.run(context.functions(), 3)[2], {30, -12, 1, 0}, "mirrored across");

    // Onto a vertical target spine at double size, tapered to 0.5 in the middle.
    ink.flipH = 0;
    ink.targetRoot = QVector2D(10, 10);
    ink.targetTangent = QVector2D(0, 1);
    ink.targetNormal = QVector2D(-1, 0);
    ink.uniformScale = 2;
    ink.taperActive = 1;
    ink.taperMiddle = 0.5;
    setInkPlacementUniforms(evaluator.program(), ink);
    // The curve 1 - 8t² + 16t³ - 8t⁴ is 1 at both ends and 0.5 in the middle. The point is 30
    // along a source of length 100, so t = 0.3 and k = 0.6472.
    const float k = 1 + (-8 * 0.3f + 16) * 0.3f * 0.3f * 0.3f - 8 * 0.09f; // taper at 0.3
    const QVector4D placed = evaluator.run(context.functions(), 3)[2];
    // The taper narrows only the offset across the spine: x is 10 - 24 * 0.6472, about -5.53,
    // while y is 10 + 60 = 70 whatever the taper.
    EXPECT_NEAR(placed.x(), 10 - 12 * 2 * k, 2e-4);
    EXPECT_NEAR(placed.y(), 10 + 30 * 2, 2e-4);
}

TEST_P(ShaderSources, GroupWarpMapsAlongTheUploadedSpine) {
    const Dialect& d = *GetParam();
    GlContext context(d);
    ASSERT_TRUE(context.ok());
    // Case 3 falls through to the same point as case 2, so it reports the tangent of the frame
    // whose position case 2 returns.
    Evaluator evaluator(d, d.groupWarp(), R"(
vec4 evaluate(int i)
{
    vec2 p = i == 0 ? vec2(50.0, 10.0) : (i == 1 ? vec2(-20.0, 0.0) : vec2(100.0, -4.0));
    GroupWarpFrame frame = mapGroupWarpFrame(p);
    if (i == 3)
        return vec4(frame.tangent, frame.taper, frame.fraction);
    if (i == 4) {
        vec2 position = vec2(50.0, 0.0);
        float angle = 0.0;
        float halfWidth = 3.0;
        float halfHeight = 5.0;
        warpStampBillboard(position, angle, halfWidth, halfHeight, 10.0);
        return vec4(position, angle, halfWidth);
    }
    return vec4(frame.pos, frame.taper, frame.fraction);
}
)");
    ASSERT_TRUE(evaluator.linked()) << evaluator.log().toStdString();

    // The target spine runs straight up from (200, 0) in 3 samples over length 60.
    const std::vector<QPointF> points{{200, 0}, {200, 30}, {200, 60}};
    const std::vector<QPointF> tangents(3, QPointF(0, 1));
    const std::vector<QPointF> normals(3, QPointF(-1, 0));
    const std::vector<double> fractions{0.0, 0.5, 1.0};
    WarpSpineTexel texels[8];
    const int n = packWarpSpineSamples(points, tangents, normals, fractions, texels, 8);
    ASSERT_EQ(n, 3);
    QOpenGLTexture texture(QOpenGLTexture::Target2D);
    // Uploading one sample and then three checks that an existing texture is resized. A sample
    // takes two texels, hence widths 2 and 6.
    ASSERT_TRUE(uploadWarpSpineTexture(&texture, texels, 1));
    EXPECT_EQ(texture.width(), 2);
    ASSERT_TRUE(uploadWarpSpineTexture(&texture, texels, n));
    EXPECT_EQ(texture.width(), 6);
    EXPECT_EQ(texture.height(), 1);
    EXPECT_EQ(texture.format(), QOpenGLTexture::RGBA32F);
    // Nearest filtering returns the stored texels; linear filtering could blend neighbours that
    // hold different values.
    texture.setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
    texture.setWrapMode(QOpenGLTexture::ClampToEdge);

    ASSERT_TRUE(evaluator.program()->bind());
    GroupWarpUniforms warp;
    warp.active = 1;
    warp.layerCount = 1;
    warp.spineSampleCount = n;
    GroupWarpLayer& layer = warp.layers[0];
    layer.spineOffset = 0;
    layer.spineCount = n;
    layer.sourceRoot = QVector2D(0, 0);
    layer.sourceTangent = QVector2D(1, 0);
    layer.sourceNormal = QVector2D(0, 1);
    layer.sourceLength = 100;
    layer.targetLength = 60;
    layer.scale = 1.5f;
    // The last argument is the texture unit the spine sampler reads, and must match the unit 1
    // that run binds the spine to.
    setGroupWarpUniforms(evaluator.program(), warp, 1);
    std::vector<QVector4D> out = evaluator.run(context.functions(), 5, &texture);
    // Halfway along the source, 10 across: halfway up the target, 10 along its normal.
    expectNear(out[0], {190, 30, 1.5f, 0.5f}, "inside the spine");
    // Before the start the spine extends along its first tangent.
    expectNear(out[1], {200, -12, 1.5f, -0.2f}, "before the start");
    expectNear(out[2], {204, 60, 1.5f, 1.0f}, "at the end");
    expectNear(out[3], {0, 1, 1.5f, 1.0f}, "frame tangent at the end");
    // The billboard turns with the spine (pointing up is -90 degrees in y-down terms)
    // and grows with the frame's taper.
    expectNear(out[4], {200, 50 * 0.6f, -90.0f, 4.5f}, "billboard");

    // A layer with a single spine sample leaves points alone, placement or not;
    // an affine-only layer scaling by 2 doubles the taper.
    layer.spineCount = 1;
    layer.hasPlacement = true;
    layer.placement = QTransform::fromTranslate(5, 5);
    GroupWarpLayer& affine = warp.layers[1];
    affine.affineOnly = true;
    affine.hasPlacement = true;
    affine.placement = QTransform::fromScale(2, 2);
    warp.layerCount = 2;
    setGroupWarpUniforms(evaluator.program(), warp, 1);
    out = evaluator.run(context.functions(), 5, &texture);
    // Had the first layer's shift by 5 been applied, (50, 10) would end at (110, 30) and not at
    // (100, 20).
    expectNear(out[0], {100, 20, 2, 0}, "single-sample layer then affine layer");

    // No layers: unchanged with taper 1.
    warp.layerCount = 0;
    setGroupWarpUniforms(evaluator.program(), warp, 1);
    expectNear(evaluator.run(context.functions(), 5, &texture)[0], {50, 10, 1, 0}, "no layers");
}

// The dialect's name becomes the suffix of the test name, so it must be unique and hold only
// characters that gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Dialects, ShaderSources, ::testing::Values(&glsl150, &glsl120),
                         [](const auto& info) { return std::string(info.param->name); });

// No context is current, so each refusal has to come before any GL call. The final check shows
// that no texture object was created on the way.
TEST(WarpSpineUpload, RejectsMissingInput) {
    WarpSpineTexel texel;
    EXPECT_FALSE(uploadWarpSpineTexture(nullptr, &texel, 1));
    QOpenGLTexture texture(QOpenGLTexture::Target2D);
    EXPECT_FALSE(uploadWarpSpineTexture(&texture, nullptr, 1));
    EXPECT_FALSE(uploadWarpSpineTexture(&texture, &texel, 0));
    EXPECT_FALSE(texture.isCreated());
}

} // namespace
