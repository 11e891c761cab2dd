#pragma once

class Figure;

// Which route a brush or fill id takes when it is drawn. Pure tests over the
// brush catalogue's lists.

// 1-49, pack brush textures, user tile textures and project textures.
bool isTextureBrushId(int id);
// 0, 1-49, pack fill textures, user tile textures and project textures.
bool isFillTextureId(int id);
// 100 and up, except the textures that isTextureBrushId accepts.
bool isStampBrushId(int id);
// Some stroke of the figure is drawn with a stamp brush.
bool usesStampBrushes(const Figure& figure);
