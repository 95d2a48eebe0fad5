#pragma once

#include <QDialog>

class KuralListesi;
class QPushButton;
class Tdatalar;
class Tgunform;
class Tplanlamaform;

// "Parametre Ayarları": the personnel groups and each group's calendar plan. The
// plan's "Yeni" opens the plan generation window for the selected group; "Günlük
// Hesap Planları" opens the day types.
class Tayarlarform : public QDialog
{
    Q_OBJECT
public:
    static const QString kTopluSilSorusu;

    Tayarlarform(Tdatalar &datalar, QWidget *parent);

    // The windows it opens, made after it.
    void setPencereler(Tgunform *gunform, Tplanlamaform *planlamaform);

    KuralListesi *gruplar() const { return m_gruplar; }
    KuralListesi *plan() const { return m_plan; }
    QPushButton *topluSil() const { return m_topluSil; }
    QPushButton *gunlukHesapPlanlari() const { return m_gunluk; }

    // "Toplu Sil": the selected group's whole plan, after a question.
    void TopluSilClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tdatalar &m_datalar;
    KuralListesi *m_gruplar;
    KuralListesi *m_plan;
    QPushButton *m_topluSil;
    QPushButton *m_gunluk;
    Tgunform *m_gunform = nullptr;
    Tplanlamaform *m_planlamaform = nullptr;
};
