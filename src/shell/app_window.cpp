/*
 * Builds an application window: a web view whose AppPage gets a WebChannel exposing the PageBridge
 * under the name "shell", followed by the page load. The channel is attached before the URL is
 * set, so the page's scripts find the bridge when they start.
 */
#include "shell/app_window.hpp"

#include "shell/app_page.hpp"

#include <QMenuBar>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

namespace tavrin::shell {

AppWindow::AppWindow(const WindowOptions& options, QWebEngineProfile* profile, context::PageSource source,
                     const QImage& icon, const CommandHandler& handler, const MenuHandler& menu,
                     std::shared_ptr<MainThreadQueue> queue, const PageSocketAddress* socket)
    : label_(options.label), minimum_size_(options.minimum_size) {
  // The window deletes itself when closed, and its child view and page go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(options.title);
  setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  setMinimumSize(options.minimum_size);
  resize(options.size);

  auto* view = new QWebEngineView(this);
  auto* page = new AppPage(profile, source, view);
  view->setPage(page);

  bridge_ = new PageBridge(label_, this, page, source, handler, menu, std::move(queue), socket);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("shell"), bridge_);
  page->setWebChannel(channel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);

  page->setUrl(AppPage::page_url(source, options.fragment));
}

void AppWindow::add_menu_bar(QMenuBar* bar) {
  // Measured before the bar joins the layout. Example: a 24-pixel bar turns a 1100 x 760 minimum
  // into 1100 x 784 and adds 24 to the current height.
  const int bar_height = bar->sizeHint().height();
  layout()->setMenuBar(bar);
  setMinimumSize(minimum_size_.width(), minimum_size_.height() + bar_height);
  resize(width(), height() + bar_height);
}

}  // namespace tavrin::shell
