#pragma once

#include <QDialog>

class QListWidget;
class QTextBrowser;

// The about box: the product, its licence files beside the program, and the
// libraries of this build with their licence texts.
class AboutPopup : public QDialog {
    Q_OBJECT

public:
    explicit AboutPopup(QWidget* parent);

    QListWidget* licenseList() const { return m_licenseList; }
    QTextBrowser* licenseView() const { return m_licenseView; }

private slots:
    void showLibraryLicense(int row);

private:
    QWidget* createAboutTab();
    QWidget* createLicensesTab();

    QListWidget* m_licenseList = nullptr;
    QTextBrowser* m_licenseView = nullptr;
};
