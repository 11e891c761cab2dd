#pragma once

#include <QGroupBox>
#include <QPointer>

// A group box that shows one small widget beside its title, such as a button
// that opens the panel the group summarises.
class HeaderGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit HeaderGroupBox(const QString& title, QWidget* parent = nullptr);

    void setHeaderWidget(QWidget* widget);
    QWidget* headerWidget() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeHeader();

    QPointer<QWidget> m_header;
};
