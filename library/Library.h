#pragma once

#include <QWidget>

class QLineEdit;

// The library panel of figures, backgrounds and sounds.
class Library : public QWidget {
    Q_OBJECT

public:
    // The data type of an item dragged out of the panel: the item's name
    // inside the panel's storage, never a path.
    static constexpr const char* itemMimeType = "application/x-vexlora-library-item";

    explicit Library(QWidget* parent = nullptr);

    // Empties the search field when it holds text.
    void clearSearch();
    QLineEdit* searchField() const { return m_search; }

    // Copies a library file that holds content into the panel's storage under
    // its base name; false when it cannot be read, is empty or cannot be stored.
    bool addLibraryFile(const QString& path);
    // The stored file of an item name, empty when there is none (names that
    // would leave the storage folder are refused).
    QString itemPath(const QString& name) const;
    QString storageFolder() const { return m_storageFolder; }
    void setStorageFolder(const QString& folder) { m_storageFolder = folder; }

private:
    QLineEdit* m_search = nullptr;
    QString m_storageFolder;
};
