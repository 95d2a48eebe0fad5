#pragma once

#include <QDateEdit>

// A date box that may be empty: it starts empty, a date is typed or picked from the
// calendar, and Delete or Backspace on a whole selection empties it again.
class TarihKutusu : public QDateEdit
{
    Q_OBJECT
public:
    explicit TarihKutusu(QWidget *parent = nullptr);

    // The date; invalid while the box is empty.
    QDate tarih() const;
    void setTarih(const QDate &tarih); // an invalid date empties the box

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
