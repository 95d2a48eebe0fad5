#pragma once

#include "planolustur.h"

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;
class TarihKutusu;
class Tdatalar;

// "Plan Oluştur": fills the plan of the group selected in the groups window for a
// range of dates from a weekly pattern of day types.
class Tplanlamaform : public QDialog
{
    Q_OBJECT
public:
    Tplanlamaform(Tdatalar &datalar, QWidget *parent);

    QComboBox *gun(int weekday) const { return m_gunler.at(weekday); } // 0 Monday .. 6 Sunday
    TarihKutusu *tarihinden() const { return m_tarihinden; }
    TarihKutusu *tarihine() const { return m_tarihine; }
    QPushButton *islembaslat() const { return m_islembaslat; }

    HaftaDuzeni hafta() const;
    // A date field left empty gives an invalid date.
    static QDate tarih(const TarihKutusu *edit);

    void islembaslatClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Tdatalar &m_datalar;
    std::array<QComboBox *, 7> m_gunler{};
    TarihKutusu *m_tarihinden;
    TarihKutusu *m_tarihine;
    QPushButton *m_islembaslat;
};
