#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// "Araçlar": the payroll link's commands in one place. It keeps nothing of its own;
// the program hands it what each button does.
class Taraclarform : public QDialog
{
    Q_OBJECT
public:
    struct Komutlar
    {
        std::function<void()> kesintiAktar;   // the transfer window, modally
        std::function<void()> personelEsitle; // the synchronisation, at once
        std::function<void()> pdksAyarlari;   // the settings window, modally
    };

    explicit Taraclarform(QWidget *parent = nullptr);
    void setKomutlar(Komutlar komutlar) { m_komutlar = std::move(komutlar); }

    QPushButton *kesintiGonder() const { return m_kesinti; }
    QPushButton *personelEsitle() const { return m_esitle; }
    QPushButton *pdksAyarlari() const { return m_ayarlar; }
    QPushButton *kapat() const { return m_kapat; }

private:
    Komutlar m_komutlar;
    QPushButton *m_kesinti;
    QPushButton *m_esitle;
    QPushButton *m_ayarlar;
    QPushButton *m_kapat;
};
