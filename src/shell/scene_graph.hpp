#pragma once

namespace tavrin::shell {

/// Chooses how the window and its web view are drawn. Where OpenGL renders
/// on the processor (no graphics processor: no OpenGL at all, or a software
/// rasteriser such as llvmpipe), every frame of the page is copied into
/// textures and composited by that rasteriser, which costs more than a core
/// while the NDI pictures move; drawing in software then costs a fraction of
/// that. A backend named by QT_QUICK_BACKEND or QSG_RHI_BACKEND is kept.
/// Call once the QApplication exists, before any window is made.
void choose_scene_graph();

}  // namespace tavrin::shell
