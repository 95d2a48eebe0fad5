#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of the long runs (deductions for a report, the transfer to
// payroll, the synchronisation of cards): one bar from 0 to the number of persons or
// cards, the run's caption, a close box only. It is shown without blocking the window
// below; the run moves the bar on and closes it at its end, also when it fails.
//
// A run that can stop between persons offers "İptal": the run asks iptalEdildi() after
// each person. Closing the window with its close box asks the same.
class Thesapform : public QDialog
{
    Q_OBJECT
public:
    explicit Thesapform(QWidget *parent = nullptr);

    // Shows the window centred on its parent, the bar at 0 of `toplam` (hidden when
    // `toplam` is below 0), "İptal" only when the run can stop.
    void baslat(const QString &baslik, int toplam, bool iptalEdilebilir = false);
    // Shows the window modally with its bar hidden and the caption as its text, for a
    // run that events drive while it is shown (terminals answering their addressing).
    void bekle(const QString &baslik);
    // Moves the bar and lets the window answer (paint, "İptal") before the next step.
    void ilerle(int konum);
    bool iptalEdildi() const { return m_iptal; }
    void bitir();

    QProgressBar *ProgressBar1() const { return m_bar; }

protected:
    void reject() override;

private:
    QLabel *m_metin;
    QProgressBar *m_bar;
    QPushButton *m_iptalDugmesi;
    bool m_iptal = false;
    bool m_calisiyor = false;
    bool m_iptalEdilebilir = false;
};
