#include "sayikutusu.h"

#include "messages.h"

#include <QValidator>

namespace {

// Text the column cannot hold is "intermediate": it may be typed on, but Enter and
// leaving the field ask for a fix, which is the message.
class SayiDogrulayici : public QValidator
{
public:
    explicit SayiDogrulayici(SayiKutusu *kutu)
        : QValidator(kutu)
        , m_kutu(kutu)
    {}
    State validate(QString &metin, int &) const override
    {
        return m_kutu->oku(metin).isValid() ? Acceptable : Intermediate;
    }
    void fixup(QString &) const override { m_kutu->uyar(); }

private:
    SayiKutusu *m_kutu;
};

} // namespace

SayiKutusu::SayiKutusu(const ColumnLimit &limit, const QString &etiket, QWidget *parent)
    : QLineEdit(parent)
    , m_limit(limit)
    , m_etiket(etiket)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new SayiDogrulayici(this));
}

void SayiKutusu::setDeger(const QVariant &deger)
{
    setText(m_limit.text(deger));
    m_uyarilan.clear();
}

QVariant SayiKutusu::deger(QString *neden) const
{
    return oku(text(), neden);
}

QVariant SayiKutusu::oku(const QString &metin, QString *neden) const
{
    QString n;
    const QVariant d = m_limit.accept(metin, m_etiket, &n);
    if (neden)
        *neden = n;
    // An empty field is no value, which is valid; a refused text gives nothing.
    if (!n.isEmpty())
        return {};
    return d.isValid() ? d : QVariant(QMetaType(QMetaType::Double));
}

void SayiKutusu::uyar()
{
    QString neden;
    if (deger(&neden).isValid() || text() == m_uyarilan)
        return;
    m_uyarilan = text();
    Messages::warning(this, neden);
}

bool SayiKutusu::denetle()
{
    if (deger().isValid())
        return true;
    uyar();
    setFocus();
    selectAll();
    return false;
}
