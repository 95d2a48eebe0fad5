/*
 * Collects a weekly pattern of day types (Monday to Sunday) and a range of dates, then writes the
 * plan of the current group with PlanOlustur. Each time the form shows, the day choices are filled
 * again from the day-type data set with an empty first choice, and both dates are set to today.
 * Hiding the form resets every day to that empty choice. The form closes only when the run reports
 * success.
 */
#include "planlamaform.h"

#include "command.h"
#include "datalar.h"
#include "kurallistesi.h"
#include "tarihkutusu.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

Tplanlamaform::Tplanlamaform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
{
    setWindowTitle(QStringLiteral("Plan Oluştur"));
    auto *form = new QFormLayout(this);
    const char *const gunAdlari[] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    for (int i = 0; i < 7; ++i) {
        m_gunler[i] = new QComboBox(this);
        m_gunler[i]->setMinimumWidth(220);
        form->addRow(QString::fromUtf8(gunAdlari[i]), m_gunler[i]);
    }
    m_tarihinden = new TarihKutusu(this);
    m_tarihine = new TarihKutusu(this);
    auto *temizle = new QToolButton(this);
    temizle->setText(QStringLiteral("Temizle"));
    // Temizle empties only the start date; the end date keeps its value.
    connect(temizle, &QToolButton::clicked, this, [this] { m_tarihinden->setTarih({}); });
    auto *bugun = new QToolButton(this);
    bugun->setText(QStringLiteral("Bugün"));
    connect(bugun, &QToolButton::clicked, this, [this] { m_tarihinden->setTarih(QDate::currentDate()); });
    auto *ilk = new QHBoxLayout;
    ilk->addWidget(m_tarihinden, 1);
    ilk->addWidget(temizle);
    ilk->addWidget(bugun);
    form->addRow(QStringLiteral("Tarihinden"), ilk);
    form->addRow(QStringLiteral("Tarihine"), m_tarihine);

    m_islembaslat = new QPushButton(QStringLiteral("İşlemi başlat"), this);
    connect(m_islembaslat, &QPushButton::clicked, this, &Tplanlamaform::islembaslatClick);
    auto *cikis = new QPushButton(QStringLiteral("Çıkış"), this);
    connect(cikis, &QPushButton::clicked, this, &QDialog::reject);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(m_islembaslat);
    dugmeler->addWidget(cikis);
    form->addRow(dugmeler);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QDate Tplanlamaform::tarih(const TarihKutusu *edit)
{
    return edit->tarih();
}

HaftaDuzeni Tplanlamaform::hafta() const
{
    HaftaDuzeni h;
    for (int i = 0; i < 7; ++i) {
        // The empty first choice has no data, so that weekday stays unset and is written as a NULL
        // day type.
        const QVariant v = m_gunler[i]->currentData();
        if (v.isValid() && !v.isNull())
            h[i] = v.toInt();
    }
    return h;
}

void Tplanlamaform::islembaslatClick()
{
    // A date that could not be read is said so, and the form stays open to correct it.
    if (!m_tarihinden->denetle() || !m_tarihine->denetle())
        return;
    // The form closes only when Command::run returns true; otherwise it stays open.
    const bool tamam = Command::run(this, [this] {
        const QVariant grup = m_datalar.gruptable()->currentId();
        // With no current group nothing is written.
        if (grup.isNull())
            return;
        // The plan data set is refreshed only when dates were written; a start date on or after
        // the end date gives 0.
        if (PlanOlustur(m_datalar.isci(), grup.toInt(), tarih(m_tarihinden), tarih(m_tarihine), hafta()) > 0)
            m_datalar.plantable()->refresh();
    });
    if (tamam)
        accept();
}

void Tplanlamaform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The day types as they are now, with an empty choice for none.
    const QList<Secenek> gunler = satirSecenekleri(m_datalar.guntable(), QStringLiteral("aciklama"));
    for (QComboBox *c : m_gunler) {
        c->clear();
        // The empty first entry lets a weekday be left without a day type.
        c->addItem(QString());
        for (const Secenek &s : gunler)
            c->addItem(s.metin, s.deger);
    }
    m_tarihinden->setTarih(QDate::currentDate());
    m_tarihine->setTarih(QDate::currentDate());
    m_gunler[0]->setFocus();
}

void Tplanlamaform::hideEvent(QHideEvent *event)
{
    for (QComboBox *c : m_gunler)
        c->setCurrentIndex(0);
    QDialog::hideEvent(event);
}
