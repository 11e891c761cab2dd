#include "library/Library.h"

#include "io/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

Library::Library(QWidget* parent)
    : QWidget(parent)
    , m_search(new QLineEdit(this))
    , m_storageFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                      QStringLiteral("/library")) {
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_search);
    layout->addStretch(1);
}

void Library::clearSearch() {
    if (!m_search->text().isEmpty())
        m_search->clear();
}

bool Library::addLibraryFile(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = source.readAll();
    if (content.isEmpty() || !QDir().mkpath(m_storageFolder))
        return false;
    return writeFileAtomically(
        QDir(m_storageFolder)
            .filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".vxlib")),
        content);
}

QString Library::itemPath(const QString& name) const {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    const QString path = QDir(m_storageFolder).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}
