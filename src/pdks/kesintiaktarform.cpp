/*
 * Dialog that collects a personnel selection and a date range and drives the deduction transfer in
 * two steps. First aktarimiHazirla computes the deductions and builds a plan; the clerk confirms
 * it; then aktarimiYap posts. The selection is held as two SQL value lists set by setSecim, either
 * from the selection dialog or, with "Tüm Personel", from every card when the transfer starts.
 * Progress goes to the optional Thesapform. The PDKS connection is opened for each run and dropped
 * when ayrintilirapor returns, by whatever path.
 */
#include "kesintiaktarform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "hesapform.h"
#include "kesintiaktarimi.h"
#include "messages.h"
#include "pdksbaglantisi.h"
#include "personelsecimform.h"
#include "tarihkutusu.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAktariliyor = QStringLiteral("Kesintiler Aktarılıyor...");
const QString kAktarimBasligi = QStringLiteral("Kesinti Aktarımı");
} // namespace

Tkesintiaktarform::Tkesintiaktarform(Tdatalar &datalar, PdksBaglantisi &pdks, Thesapform *hesapform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_datalar(datalar)
    , m_pdks(pdks)
    , m_hesapform(hesapform)
    , m_personelsec(new QPushButton(QStringLiteral("Personel Seçimi"), this))
    , m_tumpersonel(new QCheckBox(QStringLiteral("Tüm Personel"), this))
    , m_secim(new QLabel(this))
    , m_tarihinden(new TarihKutusu(this))
    , m_tarihine(new TarihKutusu(this))
    , m_baslat(new QPushButton(QStringLiteral("Aktarımı Başlat"), this))
{
    setObjectName(QStringLiteral("Tkesintiaktarform"));
    setWindowTitle(QStringLiteral("Kesintileri PDKS'ye Aktar"));

    auto *personel = new QGroupBox(QStringLiteral("Kesintilerini Aktarmak İstediğiniz Personeli Seçin"), this);
    auto *pl = new QGridLayout(personel);
    pl->addWidget(m_personelsec, 0, 0);
    pl->addWidget(m_tumpersonel, 0, 1);
    pl->addWidget(m_secim, 1, 0, 1, 2);
    pl->setColumnStretch(1, 1);

    // This month so far, by default.
    const QDate bugun = QDate::currentDate();
    // addDays(1 - day) goes back to the first of the month: on day 17 it subtracts 16.
    m_tarihinden->setTarih(bugun.addDays(1 - bugun.day()));
    m_tarihine->setTarih(bugun);
    auto *tarihler = new QGroupBox(QStringLiteral("Kesintilerini Aktarmak İstediğiniz Tarihler Arasını Seçin"), this);
    auto *tl = new QHBoxLayout(tarihler);
    tl->addWidget(m_tarihinden);
    tl->addWidget(new QLabel(QStringLiteral("Tarihinden"), tarihler));
    tl->addSpacing(12);
    tl->addWidget(m_tarihine);
    tl->addWidget(new QLabel(QStringLiteral("Tarihine"), tarihler));
    tl->addStretch();

    auto *alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(m_baslat);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(personel);
    duzen->addWidget(tarihler);
    duzen->addLayout(alt);
    // SetFixedSize holds the dialog at its layout's size, in line with the fixed-size window flag.
    duzen->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_tumpersonel, &QCheckBox::toggled, this, [this](bool tumu) {
        // With all personnel ticked, the selection button is off; the stored lists are replaced
        // only when the transfer starts.
        m_personelsec->setEnabled(!tumu);
        secimiGoster();
    });
    Command::connect(m_personelsec, this, [this] { personelsecClick(); });
    connect(m_baslat, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    secimiGoster();
}

void Tkesintiaktarform::setSecim(const QString &idlistesi, const QString &kartlistesi)
{
    m_idlistesi = idlistesi;
    m_kartlistesi = kartlistesi;
    secimiGoster();
}

void Tkesintiaktarform::secimiGoster()
{
    if (m_tumpersonel->isChecked()) {
        m_secim->setText(QStringLiteral("Bütün personelin kesintileri aktarılacak."));
        return;
    }
    if (m_idlistesi.isEmpty()) {
        m_secim->setText(QStringLiteral("Henüz personel seçilmedi."));
        return;
    }
    // A value list such as ("4","7","12"); ("") holds nobody.
    const int kisi = m_idlistesi == QLatin1String("(\"\")") ? 0 : int(m_idlistesi.count(QLatin1Char(',')) + 1);
    m_secim->setText(QStringLiteral("Seçilen personel: %1 kişi").arg(kisi));
}

void Tkesintiaktarform::personelsecClick()
{
    Tpersonelsecimform secim(m_datalar, this);
    // A cancelled selection keeps the previous lists.
    if (secim.exec() == QDialog::Accepted)
        setSecim(secim.idlistesi(), secim.kartlistesi());
}

bool Tkesintiaktarform::BitBtn3Click()
{
    bool bitti = false;
    // PdksUyarisi is caught inside the lambda and shown as a warning. Any other exception is left
    // to Command::run, and its result is combined with bitti.
    const bool hatasiz = Command::run(this, [this, &bitti] {
        try {
            bitti = ayrintilirapor();
        } catch (const PdksUyarisi &u) {
            Messages::warning(this, u.metin());
        }
    });
    return hatasiz && bitti;
}

bool Tkesintiaktarform::ayrintilirapor()
{
    if (m_tumpersonel->isChecked()) {
        // With "Tüm Personel" ticked, the lists are rebuilt from every card at each start, so the
        // label then shows the full count.
        const SecimSonucu tumu = kesintiaktarimi::tumKartlar(m_datalar.isci());
        setSecim(tumu.idlistesi, tumu.kartlistesi);
    }
    const Ayarlar &a = m_datalar.ayarlar();
    // A failed connection throws before the Kes guard below exists, so kes is not called for it.
    if (!m_pdks.baglan(a.pdks))
        throw PdksUyarisi(PdksBaglantisi::kBaglantiYok);

    AktarimIstegi istek;
    istek.idlistesi = m_idlistesi;
    istek.tarihinden = m_tarihinden->tarih();
    istek.tarihine = m_tarihine->tarih();
    istek.bordroAlani = a.bordroAlani;
    istek.aktarilacakGun = a.aktarilacakGun;
    istek.hesap = DeductionSettings{a.engine.ekCikisSaat, a.kotaAsimi != 0};

    // However the computation ends, the window is usable again and the progress window
    // gone; the connection stays while the clerk reads what will be posted.
    auto hesapBitti = [this] {
        setEnabled(true);
        if (m_hesapform)
            m_hesapform->bitir();
        // Both tables are refreshed after the computation, because it deleted and rewrote
        // hesapsonuc rows; a null table is skipped, and each refresh runs under its own
        // Command::run.
        for (DataSet *d : {m_datalar.hesapsonuctable(), m_datalar.personeltable()}) {
            if (d)
                Command::run(this, [d] { d->refresh(); });
        }
    };
    // Kes calls kes when ayrintilirapor leaves by any path, so the connection outlives the
    // computation and lasts through the question and the posting.
    struct Kes
    {
        PdksBaglantisi &pdks;
        ~Kes() { pdks.kes(); }
    } kes{m_pdks};
    AktarimPlani plan;
    try {
        // The progress callback disables the dialog and opens the progress window at 0, then
        // advances it. That is why hesapBitti must run on every exit, which the catch and rethrow
        // ensure.
        plan = aktarimiHazirla(m_datalar.isci(), m_pdks.session(), istek, [this](int yapilan, int toplam) {
            if (yapilan == 0) {
                setEnabled(false);
                if (m_hesapform)
                    m_hesapform->baslat(kAktariliyor, toplam);
            } else if (m_hesapform) {
                m_hesapform->ilerle(yapilan);
            }
        });
    } catch (...) {
        hesapBitti();
        throw;
    }
    hesapBitti();
    // plan.yapildi is false when the end date lies before the start; nothing was computed and
    // nothing is asked.
    if (!plan.yapildi)
        return false;
    QString ayrinti;
    // kutuMetni may move the per-person lines into ayrinti when the text is long; the same string
    // is reused for each later box.
    const QString soru = kesintiaktarimi::kutuMetni(kesintiaktarimi::planMetni(plan), &ayrinti);
    if (!Messages::question(this, soru + QStringLiteral("\n\n") + kesintiaktarimi::kSoru, kAktarimBasligi, ayrinti))
        return false;
    AktarimSonucu sonuc;
    try {
        sonuc = aktarimiYap(m_pdks.session(), plan);
    } catch (const AktarimYarida &hata) {
        const QString metin = kesintiaktarimi::kutuMetni(kesintiaktarimi::yaridaMetni(hata), &ayrinti);
        Messages::error(this, metin, ayrinti);
        return false;
    }
    const QString metin = kesintiaktarimi::kutuMetni(kesintiaktarimi::sonucMetni(sonuc), &ayrinti);
    Messages::information(this, metin, kAktarimBasligi, ayrinti);
    // Only a finished posting closes the dialog with Accepted.
    accept();
    return true;
}
