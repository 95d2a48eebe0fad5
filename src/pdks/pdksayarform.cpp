/*
 * Lets the user edit the payroll connection and, once connected, choose the payroll field and
 * posting day; it also runs the personnel synchronisation over the same connection. Each showing
 * refills the fields from the settings and locks the field and day choices. "Bağlan" connects with
 * what was typed, fills the field list from `kodlar_bordro` and unlocks them. Saving, and closing
 * while they are unlocked, hands the typed connection and the choices to pdksAyarlariniYaz and
 * stores the settings; closing then drops the connection and locks the choices again.
 */
#include "pdksayarform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "hesapform.h"
#include "inifile.h"
#include "kesintiaktarimi.h"
#include "messages.h"
#include "personelesitleme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kEsitleniyor = QStringLiteral("Personeller PDKS ile eşitleniyor...");
const QString kEsitlemeBasligi = QStringLiteral("PDKS Eşitle");
} // namespace

// Every control is created with the dialog as parent, so Qt deletes them with it.
Tpdksayarform::Tpdksayarform(Tdatalar &datalar, IniFile &ini, Thesapform *hesapform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_datalar(datalar)
    , m_ini(ini)
    , m_hesapform(hesapform)
    , m_sunucu(new QLineEdit(this))
    , m_kullanici(new QLineEdit(this))
    , m_parola(new QLineEdit(this))
    , m_veritabani(new QLineEdit(this))
    , m_bordro(new QComboBox(this))
    , m_gun(new QSpinBox(this))
    , m_baglan(new QPushButton(QStringLiteral("Bağlan"), this))
    , m_kaydet(new QPushButton(QStringLiteral("Ayarları Kaydet"), this))
    , m_kapat(new QPushButton(QStringLiteral("Kapat"), this))
    , m_durum(new QLabel(this))
{
    setObjectName(QStringLiteral("Tpdksayarform"));
    setWindowTitle(QStringLiteral("PDKS Bağlantı Ayarları"));
    m_parola->setEchoMode(QLineEdit::Password);
    m_gun->setRange(1, 31);
    m_bordro->setMinimumContentsLength(28);
    m_durum->setWordWrap(true);

    auto *veritabani = new QGroupBox(QStringLiteral("PDKS veritabanı ayarları"), this);
    auto *vf = new QFormLayout(veritabani);
    vf->addRow(QStringLiteral("    Sunucu"), m_sunucu);
    vf->addRow(QStringLiteral("    Kullanıcı Adı"), m_kullanici);
    vf->addRow(QStringLiteral("    Parola"), m_parola);
    vf->addRow(QStringLiteral("    Veritbanı"), m_veritabani);
    auto *baglanSatiri = new QHBoxLayout;
    baglanSatiri->addStretch();
    baglanSatiri->addWidget(m_baglan);
    vf->addRow(baglanSatiri);
    vf->addRow(m_durum);

    auto *bordro = new QGroupBox(QStringLiteral("Kesintileri Aktarılacağı Bordro Alanı Seçimi"), this);
    auto *bf = new QFormLayout(bordro);
    bf->addRow(QStringLiteral("    Bordro Alanı"), m_bordro);
    bf->addRow(QStringLiteral("    Aktarılacak Gün"), m_gun);

    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(m_kaydet);
    dugmeler->addWidget(m_kapat);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(veritabani);
    duzen->addWidget(bordro);
    duzen->addLayout(dugmeler);
    duzen->setSizeConstraint(QLayout::SetFixedSize);

    Command::connect(m_baglan, this, [this] { BitBtn1Click(); });
    Command::connect(m_kaydet, this, [this] { BitBtn2Click(); });
    // accept ends in done(), so "Kapat" saves too when a connection was made.
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
}

void Tpdksayarform::showEvent(QShowEvent *event)
{
    // Runs on every showing, not only the first, so edits left unsaved from an earlier showing are
    // replaced by the settings.
    FormShow();
    QDialog::showEvent(event);
}

void Tpdksayarform::FormShow()
{
    const Ayarlar &a = m_datalar.ayarlar();
    // Locked until a connection succeeds; yaz and done take the enabled state as the sign that the
    // field and day were chosen from payroll.
    m_bordro->setEnabled(false);
    m_gun->setEnabled(false);
    m_sunucu->setText(a.pdks.server);
    m_kullanici->setText(a.pdks.user);
    m_parola->setText(a.pdks.password);
    m_veritabani->setText(a.pdks.database);
    // Until payroll is reached its fields are unknown: the choice shows the number.
    m_bordro->clear();
    // A setting that is no whole number, such as "abc", shows as "199" with data 199.
    const int bordro = kesintiaktarimi::bordroAlani(a.bordroAlani);
    m_bordro->addItem(QString::number(bordro), bordro);
    // The day as the transfer takes it (a day above 31 is the 30th).
    m_gun->setValue(kesintiaktarimi::aktarilacakGun(a.aktarilacakGun));
    m_durum->clear();
    m_durum->hide();
}

ConnectionParams Tpdksayarform::girilenBaglanti() const
{
    // The port is not in the window: the file's stays.
    ConnectionParams p = m_datalar.ayarlar().pdks;
    p.server = m_sunucu->text();
    p.user = m_kullanici->text();
    p.password = m_parola->text();
    p.database = m_veritabani->text();
    return p;
}

void Tpdksayarform::BitBtn1Click()
{
    m_bordro->setEnabled(false);
    m_gun->setEnabled(false);
    const ConnectionParams p = girilenBaglanti();
    if (!m_baglanti.baglan(p)) {
        // No message box: the line beside the button says why.
        m_durum->setText(QStringLiteral("Bağlantı kurulamadı: %1").arg(m_baglanti.hata()));
        m_durum->show();
        return;
    }
    // Read before the list is cleared so that bordroSec can select the same field among the
    // fetched ones.
    const int secili = m_bordro->currentData().toInt();
    // When the select throws, the old list has not been cleared yet, and the choices stay locked.
    const SqlRows alanlar = m_baglanti.session().select(QStringLiteral("select * from kodlar_bordro"));
    m_bordro->clear();
    // Column positions are looked up once by name; each item shows `aciklama` and carries `id` as
    // its data.
    const int id = alanlar.column(QStringLiteral("id"));
    const int aciklama = alanlar.column(QStringLiteral("aciklama"));
    for (int i = 0; i < alanlar.size(); ++i)
        m_bordro->addItem(alanlar.value(i, aciklama).toString(), alanlar.value(i, id).toInt());
    bordroSec(secili);
    // Reached only after the list was filled, so an unlocked choice always holds payroll's fields
    // or the kept number.
    m_bordro->setEnabled(true);
    m_gun->setEnabled(true);
    m_durum->setText(QStringLiteral("Bağlandı: %1").arg(p.describe()));
    m_durum->show();
}

void Tpdksayarform::bordroSec(int id)
{
    // findData searches the ids stored as item data, not the shown text.
    const int i = m_bordro->findData(id);
    if (i >= 0) {
        m_bordro->setCurrentIndex(i);
        return;
    }
    // A field payroll does not have (any more) stays visible as its number, so that
    // saving does not silently pick another one.
    m_bordro->insertItem(0, QString::number(id), id);
    m_bordro->setCurrentIndex(0);
}

void Tpdksayarform::BitBtn2Click()
{
    yaz();
}

void Tpdksayarform::yaz()
{
    const ConnectionParams p = girilenBaglanti();
    Ayarlar a = m_datalar.ayarlar();
    // The fourth argument says whether the field and day come from a connected choice. The combo's
    // data is an int id, and the spin box is limited to 1–31.
    if (!pdksAyarlariniYaz(m_ini, a, p, m_bordro->isEnabled(), m_bordro->currentData().toInt(), m_gun->value()))
        Messages::error(this, QStringLiteral("Ayarlar dosyası yazılamadı: %1").arg(m_ini.path()));
    // The settings are stored in memory whatever the write returned, so the program uses the new
    // values even when the file could not be written.
    m_datalar.setAyarlar(a);
}

void Tpdksayarform::done(int result)
{
    // Leaving after a connection keeps what was chosen.
    if (m_bordro->isEnabled())
        Command::run(this, [this] { yaz(); });
    // Every close drops the connection, whether anything was saved or not.
    m_baglanti.kes();
    m_bordro->setEnabled(false);
    m_gun->setEnabled(false);
    QDialog::done(result);
}

bool Tpdksayarform::personelesitle(QWidget *pencere)
{
    // Connects with the saved settings, not with what is typed in the dialog.
    if (!m_baglanti.baglan(m_datalar.ayarlar().pdks)) {
        Messages::warning(pencere, PdksBaglantisi::kBaglantiYok);
        return false;
    }
    // Whatever way the run ends: the progress window closes, the connection goes and
    // the personnel list shows the cards as they are now (those added before a
    // failure too).
    auto son = [this] {
        // Without a progress window there is nothing to close; the progress callback below then
        // does nothing either.
        if (m_hesapform)
            m_hesapform->bitir();
        m_baglanti.kes();
        // The refresh happens only when the personnel table exists.
        if (DataSet *kartlar = m_datalar.personeltable())
            Command::run(this, [kartlar] { kartlar->refresh(); });
    };
    EsitlemeSonucu sonuc;
    try {
        personelleriEsitle(m_datalar.isci(), m_baglanti.session(), sonuc, [this](int yapilan, int toplam) {
            if (!m_hesapform)
                return;
            // The first call (done 0) carries the count and opens the progress; each later call
            // reports how many are done.
            if (yapilan == 0)
                m_hesapform->baslat(kEsitleniyor, toplam);
            else
                m_hesapform->ilerle(yapilan);
        });
    } catch (...) {
        // Tidies up before rethrowing, so the caller gets the DbError with the progress closed and
        // the connection gone.
        son();
        throw;
    }
    son();
    // Cards added without group or wage, and those refused, are told: nothing comes in
    // silently.
    if (!sonuc.eklenenler.isEmpty() || !sonuc.reddedilenler.isEmpty() || !sonuc.eksikler.isEmpty()) {
        QString ayrinti;
        // A long account shows its summary, with the whole account in `ayrinti`; a short one is
        // shown whole.
        const QString metin = kesintiaktarimi::kutuMetni(esitlemeMetni(sonuc), &ayrinti);
        Messages::information(pencere, metin, kEsitlemeBasligi, ayrinti);
    }
    // True even when the run found nothing to report.
    return true;
}
