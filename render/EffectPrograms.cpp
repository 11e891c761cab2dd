#include "render/EffectPrograms.h"

#include "canvas/Viewer.h"
#include "render/RenderShaders.h"

#include <utility>

using RenderShaders::EffectShader;
using RenderShaders::Glsl;

namespace {

// Build order and sources.
constexpr std::pair<EffectPrograms::ProgramPtr EffectPrograms::*, EffectShader> catalogue[] = {
    {&EffectPrograms::blurOutputProgram, EffectShader::BlurOutput},
    {&EffectPrograms::glowCompositeProgram, EffectShader::GlowComposite},
    {&EffectPrograms::bloomCompositeProgram, EffectShader::BloomComposite},
    {&EffectPrograms::outlineProgram, EffectShader::Outline},
    {&EffectPrograms::dropShadowProgram, EffectShader::DropShadow},
    {&EffectPrograms::alphaSpreadProgram, EffectShader::AlphaSpread},
    {&EffectPrograms::colorizeProgram, EffectShader::Colorize},
    {&EffectPrograms::chromaKeyProgram, EffectShader::ChromaKey},
    {&EffectPrograms::directionalBlurProgram, EffectShader::DirectionalBlur},
    {&EffectPrograms::zoomBlurProgram, EffectShader::ZoomBlur},
    {&EffectPrograms::spinBlurProgram, EffectShader::SpinBlur},
    {&EffectPrograms::lightProgram, EffectShader::Light},
    {&EffectPrograms::turbulentDisplaceProgram, EffectShader::TurbulentDisplace},
    {&EffectPrograms::waveProgram, EffectShader::Wave},
    {&EffectPrograms::pixelateProgram, EffectShader::Pixelate},
    {&EffectPrograms::gaussianBlurProgram, EffectShader::GaussianBlur},
    {&EffectPrograms::sceneFxProgram, EffectShader::SceneFx},
};

} // namespace

void EffectPrograms::build() {
    for (const auto& [member, shader] : catalogue) {
        buildFallbackProgram(RenderShaders::sharedVertex(Glsl::V150),
                             RenderShaders::sharedVertex(Glsl::V120), this->*member,
                             RenderShaders::effectFragment(shader, Glsl::V150),
                             RenderShaders::effectFragment(shader, Glsl::V120), nullptr);
    }
}

void EffectPrograms::release() {
    for (const auto& entry : catalogue)
        (this->*entry.first).reset();
}
