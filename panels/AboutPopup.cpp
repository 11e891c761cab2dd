/*
 * Builds a dialog of two tabs: one with the version and links to the licence files on disk, one
 * with a list of components beside a text view. Choosing a row in the list runs
 * showLibraryLicense, which composes an HTML page from the component's record and its licence
 * text. List and view are members because the slot works on them after construction, and list rows
 * must match the order of componentLicenses().
 */
#include "panels/AboutPopup.h"

#include "panels/ComponentLicenses.h"
#include "tools/DialogAccessibility.h"
#include "widgets/DesktopLinks.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// A flat push button styled as a link, so it keeps keyboard focus and an accessible description.
// The path is captured by value because the click comes long after this call has returned.
QPushButton* linkButton(const QString& text, const QString& description, const QString& path,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "text-decoration: underline; text-align: left; background: transparent; border: none; "
        "padding: 0;"));
    button->setAccessibleDescription(description);
    // Buttons in a dialog are auto-default and would claim Enter once focused; this leaves Enter
    // to the Close button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [path] { openLocalPathOrUrl(path); });
    return button;
}

// A resource that cannot be opened and an empty one both give an empty string, which
// showLibraryLicense replaces with a notice.
QString licenseText(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    return stream.readAll();
}

} // namespace

// CustomizeWindowHint switches off the platform's default decorations, so just the listed title,
// maximise and close hints apply.
AboutPopup::AboutPopup(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("About Vexlora"));
    setMinimumSize(560, 420);
    resize(720, 520);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(createAboutTab(), tr("About"));
    tabs->addTab(createLicensesTab(), tr("Third-Party Licenses"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    applyDialogAccessibility(
        this, tr("About Vexlora"),
        tr("About dialog with product information and third-party license details."));
}

QWidget* AboutPopup::createAboutTab() {
    // Resolved against the program's own folder, not the working directory, so the links do not
    // depend on where it was started. The trailing slash lets the file name be appended directly.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/doc/LICENSE/");
    const QString productLicense = folder + QStringLiteral("LICENSE.txt");
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* logo = new QLabel(page);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    // If the image cannot be loaded, the pixmap is null and the label simply stays empty.
    logo->setPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/Resources/logo_about.png"))));
    auto* logoRow = new QHBoxLayout;
    logoRow->addStretch(1);
    logoRow->addWidget(logo);
    logoRow->addStretch(1);
    layout->addLayout(logoRow);

    auto* version = new QLabel(
        QStringLiteral(
            "Vexlora 2.2.5<br/>© 2026 Vexlora. Free software under the GNU GPL v3 or later."),
        page);
    version->setObjectName(QStringLiteral("aboutVersion"));
    layout->addWidget(version);
    auto* space = new QLabel(tr(" "), page);
    space->setWordWrap(true);
    layout->addWidget(space);
    layout->addWidget(linkButton(tr("Vexlora License"), tr("Open the Vexlora license file."),
                                 productLicense, page));
    layout->addWidget(linkButton(tr("Third Party License Files"),
                                 tr("Open the folder containing third-party license files."),
                                 folder, page));
    auto* uses = new QLabel(tr("Vexlora uses several open-source components. See the "
                               "\"Third-Party Licenses\" tab for full attributions and license "
                               "text."),
                            page);
    uses->setWordWrap(true);
    layout->addWidget(uses);
    // Takes up the spare height, which keeps the rows above together at the top when the dialog
    // grows.
    layout->addStretch(1);
    return page;
}

QWidget* AboutPopup::createLicensesTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(tr("Vexlora includes the following third-party components. Select a "
                                "component to view its license and details."),
                             page);
    intro->setWordWrap(true);
    // Stops the introduction from growing past its size hint, so extra height goes to the
    // splitter.
    intro->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(intro);

    auto* splitter = new QSplitter(Qt::Horizontal, page);
    m_licenseList = new QListWidget(splitter);
    m_licenseList->setMinimumWidth(150);
    m_licenseList->setMaximumWidth(220);
    // Row n must stay component n, since showLibraryLicense looks the component up by row alone;
    // sorting the list widget would show the wrong licence.
    for (const ComponentLicense& component : componentLicenses())
        m_licenseList->addItem(component.name);
    m_licenseView = new QTextBrowser(splitter);
    // Web links open in the system browser; otherwise the view would try to navigate to them
    // itself.
    m_licenseView->setOpenExternalLinks(true);
    m_licenseView->setLineWrapMode(QTextEdit::WidgetWidth);
    splitter->addWidget(m_licenseList);
    splitter->addWidget(m_licenseView);
    // Only the text pane takes part in widening; the list starts at 180 pixels, within its limits
    // of 150 and 220.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 520});
    layout->addWidget(splitter, 1);

    // Connected before the first row is selected, because that selection is what fills the view on
    // opening. With no components the view stays blank.
    connect(m_licenseList, &QListWidget::currentRowChanged, this, &AboutPopup::showLibraryLicense);
    if (m_licenseList->count() > 0)
        m_licenseList->setCurrentRow(0);
    return page;
}

void AboutPopup::showLibraryLicense(int row) {
    // This local copy has to outlive the reference taken from it below. The row is -1 when the
    // list has no current item.
    const QList<ComponentLicense> components = componentLicenses();
    if (row < 0 || row >= components.size() || !m_licenseView)
        return;
    const ComponentLicense& component = components.at(row);
    // Escapes the value before inserting it, so an ampersand or angle bracket in a licence shows
    // as typed. Every placeholder in the pattern is replaced, which lets the homepage serve as
    // both link target and link text.
    const auto filled = [](const char* pattern, const QString& value) {
        return QString::fromLatin1(pattern).replace(QStringLiteral("%1"), value.toHtmlEscaped());
    };
    QString html = filled("<h2 style='margin-bottom:2px;'>%1</h2>", component.name);
    html += filled("<p style='margin-top:0;'><b>License:</b> %1</p>", component.license);
    html += filled("<p><b>Used for:</b> %1</p>", component.usedFor);
    if (!component.homepage.isEmpty())
        html += filled("<p><b>Homepage:</b> <a href='%1'>%1</a></p>", component.homepage);
    if (!component.note.isEmpty())
        html += filled("<p><b>Note:</b> %1</p>", component.note);
    html += QStringLiteral("<hr/>");
    const QString text = licenseText(component.licenseResource);
    // The pre-wrap style keeps the licence's own line breaks and still wraps lines too long for
    // the pane.
    html += text.isEmpty() ? QStringLiteral("<p><i>License text unavailable.</i></p>")
                           : filled("<pre style='white-space:pre-wrap;'>%1</pre>", text);
    m_licenseView->setHtml(html);
    // Puts the view at the top of the new text, however far the last one was scrolled.
    m_licenseView->moveCursor(QTextCursor::Start);
}
