#pragma once

// A fill texture and how it is shown. A texture is drawn only when its id is
// above 0.
struct FillTextureSettings {
    int textureId = 0;
    double scale = 128.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0;
    bool tintWithFillColor = false;
    double brightness = 1.0;
    double contrast = 1.0;
    double saturation = 1.0;
    double strength = 1.0;

    friend bool operator==(const FillTextureSettings&, const FillTextureSettings&) = default;
};
