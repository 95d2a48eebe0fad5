#pragma once

#include "rapor.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class RaporModeli;
class TarihKutusu;
class Tdatalar;
class Thesapform;

// "Raporlar": one of the four reports in a read-only grid, its preview, print and
// export. The main window sets the kind before it shows the window; the window reads
// it through `raporTipi` each time it is shown.
class Traporform : public QDialog
{
    Q_OBJECT
public:
    Traporform(Tdatalar &datalar, Thesapform *hesapform, std::function<int()> raporTipi, QWidget *parent = nullptr);

    RaporTuru tur() const { return m_tur; }
    // Empty, "Tümü" or the selection dialog's `idlistesi`.
    QString secim() const { return m_secim; }
    void setSecim(const QString &secim) { m_secim = secim; }
    const RaporTablosu &tablo() const;

    QPushButton *personelsec_buton() const { return m_personelSec; }
    QCheckBox *tumpersonel() const { return m_tumPersonel; }
    QGroupBox *TarihGrup() const { return m_tarihGrup; }
    TarihKutusu *tarihinden() const { return m_tarihinden; }
    TarihKutusu *tarihine() const { return m_tarihine; }
    QGroupBox *LimitGrup() const { return m_limitGrup; }
    QLineEdit *LimitEdit() const { return m_limit; }
    QCheckBox *LimitKontrolBox() const { return m_limitKontrol; }
    QLabel *aciklama() const { return m_aciklama; }
    QTreeView *RaporGrid() const { return m_grid; }

    void raporcikar_butonClick();
    void onizleme_butonClick();
    void cxButton1Click(); // export

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void personelSec();
    void tabloyuGoster(const RaporTablosu &tablo);
    RaporIstegi istek() const;

    Tdatalar &m_datalar;
    Thesapform *m_hesapform;
    std::function<int()> m_raporTipi;
    RaporTuru m_tur = RaporTuru::GirisSayilari;
    QString m_secim;
    bool m_calisiyor = false;
    RaporModeli *m_model;
    QPushButton *m_personelSec;
    QCheckBox *m_tumPersonel;
    QGroupBox *m_tarihGrup;
    TarihKutusu *m_tarihinden;
    TarihKutusu *m_tarihine;
    QGroupBox *m_limitGrup;
    QLineEdit *m_limit;
    QCheckBox *m_limitKontrol;
    QWidget *m_komutlar;
    QLabel *m_aciklama;
    QTreeView *m_grid;
};
