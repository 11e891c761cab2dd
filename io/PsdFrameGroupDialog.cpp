#include "io/PsdFrameGroupDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

PsdFrameGroupRunner& frameGroupRunner() {
    static PsdFrameGroupRunner runner;
    return runner;
}

} // namespace

PsdFrameGroupDialog::PsdFrameGroupDialog(QWidget* parent, const PsdDocument& document,
                                         const QString& fileName)
    : QDialog(parent) {
    setWindowTitle(tr("Import Photoshop File"));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(tr("Ticked groups of %1 become one clip each, their layers played as frames.")
                       .arg(fileName),
                   this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_groups = new QListWidget(this);
    for (const PsdGroup& group : document.groups) {
        if (!group.frameGroupCandidate)
            continue;
        auto* item = new QListWidgetItem(
            group.name.isEmpty() ? tr("Group %1").arg(group.index + 1) : group.name, m_groups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, group.index);
    }
    layout->addWidget(m_groups);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PsdFrameGroupChoice PsdFrameGroupDialog::choice() const {
    PsdFrameGroupChoice chosen;
    for (int row = 0; row < m_groups->count(); ++row) {
        const QListWidgetItem* item = m_groups->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        chosen.groups.push_back(item->data(Qt::UserRole).toInt());
        chosen.layerOrders.emplace_back();
    }
    return chosen;
}

bool runPsdFrameGroupDialog(QWidget* parent, const PsdDocument& document, const QString& fileName,
                            PsdFrameGroupChoice& choice) {
    if (frameGroupRunner())
        return frameGroupRunner()(parent, document, fileName, choice);
    PsdFrameGroupDialog dialog(parent, document, fileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

void setPsdFrameGroupRunner(PsdFrameGroupRunner runner) {
    frameGroupRunner() = std::move(runner);
}
