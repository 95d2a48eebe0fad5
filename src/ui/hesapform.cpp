#include "hesapform.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Thesapform::Thesapform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_metin(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_iptalDugmesi(new QPushButton(QStringLiteral("İptal"), this))
{
    setObjectName(QStringLiteral("Thesapform"));
    setFixedSize(415, 110);
    setModal(false);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    auto *duzen = new QVBoxLayout(this);
    duzen->addStretch();
    m_metin->setAlignment(Qt::AlignCenter);
    duzen->addWidget(m_metin);
    duzen->addWidget(m_bar);
    auto *alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(m_iptalDugmesi);
    duzen->addLayout(alt);
    duzen->addStretch();
    connect(m_iptalDugmesi, &QPushButton::clicked, this, [this] { m_iptal = true; });
}

void Thesapform::baslat(const QString &baslik, int toplam, bool iptalEdilebilir)
{
    setWindowTitle(baslik);
    m_iptal = false;
    m_calisiyor = true;
    m_iptalEdilebilir = iptalEdilebilir;
    m_metin->setText(baslik);
    m_metin->setVisible(toplam < 0);
    m_bar->setVisible(toplam >= 0);
    m_bar->setRange(0, qMax(toplam, 0));
    m_bar->setValue(0);
    m_iptalDugmesi->setVisible(iptalEdilebilir);
    m_iptalDugmesi->setEnabled(true);
    if (QWidget *p = parentWidget())
        move(p->window()->frameGeometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents();
}

void Thesapform::bekle(const QString &baslik)
{
    hide();
    setWindowModality(Qt::ApplicationModal);
    baslat(baslik, -1);
}

void Thesapform::ilerle(int konum)
{
    m_bar->setValue(konum);
    // The run goes on the window thread; this is where the window repaints and where a
    // click on "İptal" is taken.
    QCoreApplication::processEvents();
}

void Thesapform::bitir()
{
    m_calisiyor = false;
    hide();
    setWindowModality(Qt::NonModal);
}

void Thesapform::reject()
{
    // The close box during a run that can stop asks it to stop rather than hiding a run
    // still going.
    if (m_calisiyor && m_iptalEdilebilir) {
        m_iptal = true;
        return;
    }
    QDialog::reject();
}
