/*
 * Shows one HTML help file in a text browser with its own window, and keeps a shared pointer to
 * the viewer opened through showSingle. That call creates or reuses the window and passes the path
 * to openFile, which first checks that the file can be read and then has showContents point the
 * browser at the contents anchor. Whether the last open succeeded is kept in m_loaded, which
 * decides if the contents can be shown and if a change of link colour reloads the page.
 */
#include "dialogs/widgets/helpviewer.h"

#include "core/installpaths.h"
#include "core/widgets/contrast.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane::dialogs {

namespace {

// The QPointer turns null when the widget is destroyed, so a viewer deleted by any route leaves no
// dangling pointer here.
QPointer<HelpViewer> &single()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}

// The help file names its contents section with this anchor.
const QString contentsAnchor = QStringLiteral("contents");

} // namespace

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("KORVANE Help"));
    resize(760, 640);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back = toolBar->addAction(tr("&Back"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = toolBar->addAction(tr("&Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_home = toolBar->addAction(tr("&Contents"));
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // Close belongs to the window and not to the toolbar, so Escape works without a button being
    // shown.
    auto *close = new QAction(tr("Close"), this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(close);

    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    fitLinkColour();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_browser);

    // Back and Forward follow the browser's signals from here on; Contents is switched by
    // openFile.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    m_home->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, &HelpViewer::showContents);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
}

HelpViewer *HelpViewer::showSingle(const QString &path)
{
    QPointer<HelpViewer> &viewer = single();
    if (!viewer)
        viewer = new HelpViewer;
    viewer->openFile(path);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

HelpViewer *HelpViewer::instance()
{
    return single();
}

bool HelpViewer::openFile(const QString &path)
{
    m_path = path;
    QFile file(path);
    // Checked here so that the reason can be shown; the browser reads the file itself so that
    // its links and history work.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        // An empty reason stands for a file that does not exist and selects the not-installed text
        // below.
        const QString reason = QFileInfo(path).isDir() ? tr("It is a folder.")
                               : file.exists()         ? file.errorString()
                                                       : QString();
        // Cleared before the message is shown, so that a later palette change does not reload the
        // browser over it.
        m_loaded = false;
        m_browser->clearHistory();
        m_browser->setSource(QUrl());
        // The help file is part of the installation: without it KORVANE is incomplete.
        m_browser->setPlainText(
            reason.isEmpty() ? QString::fromStdString(core::notInstalledText(
                                   QDir::toNativeSeparators(path).toStdString() + core::isMissing))
                             : tr("The help file cannot be opened:\n\n%1\n\n%2")
                                   .arg(QDir::toNativeSeparators(path), reason));
        m_home->setEnabled(false);
        return false;
    }
    file.close();

    // Must be set before showContents, which returns at once while it is false.
    m_loaded = true;
    m_browser->clearHistory();
    showContents();
    m_home->setEnabled(true);
    return true;
}

void HelpViewer::showContents()
{
    if (!m_loaded)
        return;
    QUrl url = QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath());
    url.setFragment(contentsAnchor);
    // The type is given so that the page is read as HTML whatever the file's suffix.
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

// The pages' links in the palette's link colour, or its readable shade where a dark desktop leaves
// it dark blue on a dark page.
void HelpViewer::fitLinkColour()
{
    const QPalette palette = m_browser->palette();
    const QColor link =
        core::readableOn(palette.color(QPalette::Link), palette.color(QPalette::Base));
    const QString sheet = QStringLiteral("a { color: %1; }").arg(link.name());
    // An unchanged colour ends here, which spares the reader a reload on palette changes that do
    // not touch the links.
    if (m_browser->document()->defaultStyleSheet() == sheet)
        return;
    // A default style sheet applies only to HTML set after it, so a page already shown has to be
    // loaded again.
    m_browser->document()->setDefaultStyleSheet(sheet);
    if (m_loaded)
        m_browser->reload();
}

void HelpViewer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The browser is null until the constructor has made it, and an event may come earlier.
    if (event->type() == QEvent::PaletteChange && m_browser)
        fitLinkColour();
}

void HelpViewer::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Deletion on close is deferred, so the pointer is cleared now: a showSingle call right after
    // closing then makes a new window instead of reusing the dying one. The comparison keeps a
    // viewer constructed directly from clearing the shared one.
    if (event->isAccepted() && single() == this)
        single().clear();
}

} // namespace korvane::dialogs
