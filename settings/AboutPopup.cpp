/*
 * Fills the about dialog once, in its constructor: four centred labels above a Close button, all
 * owned by the dialog through their parent.
 */
#include "settings/AboutPopup.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AboutPopup::AboutPopup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Vexlora"));
    auto* title = new QLabel(QStringLiteral("<h2>Vexlora</h2>"), this);
    auto* version =
        new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto* text = new QLabel(tr("Stop-motion and cut-out animation on one timeline."), this);
    // qVersion() asks the Qt library loaded at run time, which may differ from the one compiled
    // against.
    auto* qt = new QLabel(tr("Built with Qt %1").arg(QString::fromLatin1(qVersion())), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {title, version, text, qt}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    layout->addWidget(buttons);
}
