#pragma once

namespace RenderShaders {

// Makes the composite program's texts fail in both versions, as on a driver
// that builds none of them.
void setCompositeRejected(bool rejected);

} // namespace RenderShaders
