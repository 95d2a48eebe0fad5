/*
 * A fixed-size dialog of four buttons: three run whatever function setKomutlar last stored for
 * them, and "Kapat" accepts the dialog. When no function was stored for a button, its click does
 * nothing.
 */
#include "araclarform.h"

#include "command.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

Taraclarform::Taraclarform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_kesinti(new QPushButton(QStringLiteral("Kesintileri PDKS'ye Gönder"), this))
    , m_esitle(new QPushButton(QStringLiteral("Personel Eşitle"), this))
    , m_ayarlar(new QPushButton(QStringLiteral("PDKS bağlantı Ayarları"), this))
    , m_kapat(new QPushButton(QStringLiteral("Kapat"), this))
{
    setObjectName(QStringLiteral("Taraclarform"));
    setWindowTitle(QStringLiteral("Araçlar"));
    auto *kutu = new QGroupBox(QStringLiteral("Araçlar"), this);
    auto *kl = new QVBoxLayout(kutu);
    kl->addWidget(m_kesinti);
    kl->addWidget(m_esitle);
    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(kutu);
    duzen->addWidget(m_ayarlar);
    duzen->addSpacing(8);
    duzen->addWidget(m_kapat);
    // Auto-default is off on every button, so pressing Enter in the dialog fires none of the
    // commands.
    for (QPushButton *b : {m_kesinti, m_esitle, m_ayarlar, m_kapat}) {
        b->setMinimumSize(240, 30);
        b->setAutoDefault(false);
    }
    duzen->setSizeConstraint(QLayout::SetFixedSize);

    // The member pointer picks the Komutlar field, and that field is read at each click rather
    // than when connecting, so functions handed over after construction still take effect; an
    // empty one is skipped.
    auto baglan = [this](QPushButton *b, std::function<void()> Komutlar::*komut) {
        Command::connect(b, this, [this, komut] {
            if (const auto &f = m_komutlar.*komut)
                f();
        });
    };
    baglan(m_kesinti, &Komutlar::kesintiAktar);
    baglan(m_esitle, &Komutlar::personelEsitle);
    baglan(m_ayarlar, &Komutlar::pdksAyarlari);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
}
