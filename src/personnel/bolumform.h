#pragma once

#include <QDialog>

class QStackedWidget;
class Tdatalar;

// The code tables of companies, departments and sections in one window, bound each
// time it opens to the table named by its property "tablo" ("kodlar_sirket",
// "kodlar_departman", "kodlar_bolum"), under the caption its opener gives.
class Tbolumform : public QDialog
{
    Q_OBJECT
public:
    Tbolumform(Tdatalar &datalar, QWidget *parent = nullptr);

    // Binds the window to `tablo`, titles it and shows it modally.
    void ac(const QString &baslik, const QString &tablo);
    QString tablo() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStackedWidget *m_sayfalar;
    QStringList m_tablolar;
};
