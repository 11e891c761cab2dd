#pragma once

#include <QWidget>

class QLineEdit;

// The library panel of figures, backgrounds and sounds.
class Library : public QWidget {
    Q_OBJECT

public:
    explicit Library(QWidget* parent = nullptr);

    // Empties the search field when it holds text.
    void clearSearch();
    QLineEdit* searchField() const { return m_search; }

private:
    QLineEdit* m_search = nullptr;
};
