#pragma once

#include "personelsecimi.h"
#include "sqlliteral.h"

#include <QDialog>

class CokluSecim;
class QComboBox;
class QTableView;
class Tdatalar;

// "Personel Seçimi": narrows the cards by card-number range, group, company,
// department and section, or takes the rows picked by hand, and hands the result back
// as two SQL value lists. A caller makes one for each use:
//
//     Tpersonelsecimform secim(datalar, this);
//     if (secim.exec() == QDialog::Accepted)
//         use(secim.idlistesi());
class Tpersonelsecimform : public QDialog
{
    Q_OBJECT
public:
    Tpersonelsecimform(Tdatalar &datalar, QWidget *parent = nullptr);

    // The results of the last "Tamam"; ("") before any.
    QString idlistesi() const { return m_sonuc.idlistesi; }
    QString kartlistesi() const { return m_sonuc.kartlistesi; }

    PersonelSecimi &secim() { return m_secim; }
    QTableView *personellist() const { return m_grid; }
    QComboBox *kartindan() const { return m_kartindan; }
    QComboBox *kartina() const { return m_kartina; }
    CokluSecim *ccbCalismaGrubu() const { return m_gruplar; }
    CokluSecim *ccbSirket() const { return m_sirketler; }
    CokluSecim *ccbDepartman() const { return m_departmanlar; }
    CokluSecim *ccbBolum() const { return m_bolumler; }

    void BuildList(); // "Tamam"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void DoFilter();
    void kosullariGoster();

    Tdatalar &m_datalar;
    PersonelSecimi m_secim;
    SecimSonucu m_sonuc{sql::valueList({}), sql::valueList({})};
    QTableView *m_grid;
    QComboBox *m_kartindan;
    QComboBox *m_kartina;
    CokluSecim *m_gruplar;
    CokluSecim *m_sirketler;
    CokluSecim *m_departmanlar;
    CokluSecim *m_bolumler;
    bool m_dolduruluyor = false;
};
