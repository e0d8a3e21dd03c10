/*
 * Picks how Qt Quick draws at start. OpenGL is probed once through a throwaway context and
 * offscreen surface, and drawing switches to software when no context can be made or the
 * renderer's name marks a software rasteriser. A backend set through either environment variable
 * is left as it is.
 */
#include "shell/scene_graph.hpp"

#include "core/app_log.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <optional>
#include <string>

namespace tavrin::shell {

namespace {

bool chosen_by_user() {
  return qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
}

// The name OpenGL gives its renderer, or nothing when no context can be made.
std::optional<QString> opengl_renderer() {
  QOpenGLContext context;
  if (!context.create()) return std::nullopt;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
  // A null name still counts as working OpenGL: the empty string matches no marker, so the default
  // backend is kept.
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  QString renderer = name ? QString::fromLatin1(name) : QString();
  context.doneCurrent();
  return renderer;
}

bool software_rasteriser(const QString& renderer) {
  // The test is a case-insensitive substring match, so any renderer name containing "llvmpipe"
  // counts, whatever follows it.
  for (const char* marker : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
    if (renderer.contains(QLatin1String(marker), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

void choose_scene_graph() {
  if (chosen_by_user()) return;
  const auto renderer = opengl_renderer();
  if (renderer && !software_rasteriser(*renderer)) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  core::log_info("the window is drawn in software: " +
                 (renderer ? "OpenGL renders with " + renderer->toStdString() : std::string("no OpenGL")));
}

}  // namespace tavrin::shell
