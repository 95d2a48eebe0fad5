#pragma once

#include <QDialog>

class PdksBaglantisi;
class QCheckBox;
class TarihKutusu;
class QLabel;
class QPushButton;
class Tdatalar;
class Thesapform;
struct AktarimSonucu;

// "Kesintileri PDKS'ye Aktar": for the chosen personnel (or all) and a period, the
// deductions computed anew and each person's total written to payroll as an advance
// under the configured payroll field and posting date.
class Tkesintiaktarform : public QDialog
{
    Q_OBJECT
public:
    Tkesintiaktarform(Tdatalar &datalar, PdksBaglantisi &pdks, Thesapform *hesapform, QWidget *parent = nullptr);

    // The chosen cards, kept between openings; empty before any choice.
    QString idlistesi() const { return m_idlistesi; }
    QString kartlistesi() const { return m_kartlistesi; }
    void setSecim(const QString &idlistesi, const QString &kartlistesi);

    void personelsecClick();
    // "Aktarımı Başlat": computes, shows what will be posted and asks, posts, and tells
    // what was posted and what not. False when a check stopped it, the clerk declined
    // or it failed.
    bool BitBtn3Click();

    QPushButton *personelsec() const { return m_personelsec; }
    QCheckBox *tumpersonel() const { return m_tumpersonel; }
    TarihKutusu *tarihinden() const { return m_tarihinden; }
    TarihKutusu *tarihine() const { return m_tarihine; }
    QPushButton *BitBtn3() const { return m_baslat; }

private:
    // False when the end date lies before the start or the clerk declined.
    bool ayrintilirapor();
    void secimiGoster();

    Tdatalar &m_datalar;
    PdksBaglantisi &m_pdks;
    Thesapform *m_hesapform;
    QString m_idlistesi;
    QString m_kartlistesi;
    QPushButton *m_personelsec;
    QCheckBox *m_tumpersonel;
    QLabel *m_secim;
    TarihKutusu *m_tarihinden;
    TarihKutusu *m_tarihine;
    QPushButton *m_baslat;
};
