#pragma once

#include "pdksbaglantisi.h"

#include <QDialog>

class IniFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Tdatalar;
class Thesapform;

// "PDKS Bağlantı Ayarları": the payroll database's server, user, password and
// database, tried with "Bağlan"; once connected, the payroll field that receives the
// deductions and the day of the month they are posted on. It owns the program's
// payroll connection, which the transfer and the synchronisation use.
class Tpdksayarform : public QDialog
{
    Q_OBJECT
public:
    Tpdksayarform(Tdatalar &datalar, IniFile &ini, Thesapform *hesapform, QWidget *parent = nullptr);

    PdksBaglantisi &baglanti() { return m_baglanti; }

    // The personnel synchronisation, run at once with the settings' connection; its
    // warnings and progress are shown over `pencere`. Throws DbError when a statement
    // fails (the cards added before stay). False when payroll could not be reached.
    bool personelesitle(QWidget *pencere);

    void BitBtn1Click(); // "Bağlan"
    void BitBtn2Click(); // "Ayarları Kaydet"

    QLineEdit *sunucuedit() const { return m_sunucu; }
    QLineEdit *kullaniciedit() const { return m_kullanici; }
    QLineEdit *parolaedit() const { return m_parola; }
    QLineEdit *veritabaniedit() const { return m_veritabani; }
    QComboBox *bordroedit() const { return m_bordro; }
    QSpinBox *gunedit() const { return m_gun; }
    QPushButton *BitBtn1() const { return m_baglan; }
    QPushButton *BitBtn2() const { return m_kaydet; }
    QPushButton *BitBtn3() const { return m_kapat; }
    QLabel *durum() const { return m_durum; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void yaz();
    ConnectionParams girilenBaglanti() const;
    void bordroSec(int id);

    Tdatalar &m_datalar;
    IniFile &m_ini;
    Thesapform *m_hesapform;
    PdksBaglantisi m_baglanti;
    QLineEdit *m_sunucu;
    QLineEdit *m_kullanici;
    QLineEdit *m_parola;
    QLineEdit *m_veritabani;
    QComboBox *m_bordro;
    QSpinBox *m_gun;
    QPushButton *m_baglan;
    QPushButton *m_kaydet;
    QPushButton *m_kapat;
    QLabel *m_durum;
};
