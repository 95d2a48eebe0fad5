#pragma once

#include <QDialog>

#include <functional>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordNavigator;
class SatirFiltresi;
class SayiKutusu;
class Tbolumform;
class Tdatalar;

// "Personel İşlemleri": the personnel cards with the search box, the card's fields,
// its entry/exit records (changeable only with manual intervention on) and its
// personal permissions.
class Tpersonelform : public QDialog
{
    Q_OBJECT
public:
    static const QString kSilmeSorusu; // "Bu personeli silmek istediğinizden emin misiniz? "
    static const QString kGrupBos;     // "Grup boş bırakılamaz"

    Tpersonelform(Tdatalar &datalar, QWidget *parent = nullptr);

    // The code-table window that the "+" buttons open.
    void setBolumform(Tbolumform *form) { m_bolumform = form; }
    // What "PDKS Eşitle" runs (the personnel synchronisation).
    void setPdksEsitle(std::function<void()> esitle);

    // The navigator's own commands.
    void yeni();
    void kaydet();
    void sil();

    QLineEdit *personelAra() const { return m_ara; }
    QTableView *personelListesi() const { return m_liste; }
    QTableView *girisCikislar() const { return m_girisCikis; }
    RecordNavigator *girisCikisNavigator() const { return m_girisCikisNavigator; }
    QTabWidget *sekmeler() const { return m_sekmeler; }
    QComboBox *grubu() const { return m_grup; }
    QPushButton *pdksEsitle() const { return m_pdks; }
    QLabel *eksikKart() const { return m_eksik; }
    SatirFiltresi *filtre() const { return m_filtre; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cxTextEdit1PropertiesChange();
    bool listede() const; // the current card is one the list shows
    void gosterilenKarta();
    void kartiGoster();
    void eksigiGoster();
    void secimiGoster();
    void kodAc(const QString &baslik, const QString &tablo);
    void kodlariDoldur();

    Tdatalar &m_datalar;
    DataSet *m_kartlar;
    Tbolumform *m_bolumform = nullptr;
    std::function<void()> m_pdksEsitle;
    QLineEdit *m_ara;
    SatirFiltresi *m_filtre;
    QTableView *m_liste;
    QTabWidget *m_sekmeler;
    QLineEdit *m_kartno;
    QLineEdit *m_adi;
    QLineEdit *m_soyadi;
    QComboBox *m_grup;
    QComboBox *m_sirket;
    QComboBox *m_departman;
    QComboBox *m_bolum;
    SayiKutusu *m_ucret;
    QPushButton *m_pdks;
    QLabel *m_eksik;
    QTableView *m_girisCikis;
    RecordNavigator *m_girisCikisNavigator;
    bool m_gosteriliyor = false;
};
