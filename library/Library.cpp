#include "library/Library.h"

#include <QLineEdit>
#include <QVBoxLayout>

Library::Library(QWidget* parent)
    : QWidget(parent)
    , m_search(new QLineEdit(this)) {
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
