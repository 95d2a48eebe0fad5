/*
 * A date box that reads day-first dates. The validator marks text that oku() cannot read as
 * intermediate, and through fixup() has uyar() warn once per text. On editingFinished a readable
 * date is rewritten as dd.MM.yyyy. The trailing action opens a calendar popup built on first use.
 * oku() is static and takes today as a parameter, so filling in the month and year can be checked
 * for any day.
 */
#include "tarihkutusu.h"

#include "messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QValidator>

namespace {

const QString kBicim = QStringLiteral("dd.MM.yyyy");

// Text that is not (yet) a date is "intermediate": it may be typed on, but Enter and
// leaving the box ask for a fix, which is the message.
class TarihDogrulayici : public QValidator
{
public:
    explicit TarihDogrulayici(TarihKutusu *kutu)
        : QValidator(kutu)
        , m_kutu(kutu)
    {}
    State validate(QString &metin, int &) const override
    {
        // An empty box is acceptable, so clearing the text never triggers a warning.
        return metin.trimmed().isEmpty() || TarihKutusu::oku(metin) ? Acceptable : Intermediate;
    }
    void fixup(QString &) const override { m_kutu->uyar(); }

private:
    TarihKutusu *m_kutu;
};

// Draws the 16×16 calendar icon at run time, so no image file is needed.
QIcon takvimResmi()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0x40, 0x50, 0x70));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(0x4A, 0x78, 0xC0));
    for (int y = 8; y <= 12; y += 2) {
        for (int x = 3; x <= 11; x += 3)
            g.fillRect(x, y, 2, 1, QColor(0x40, 0x50, 0x70));
    }
    return QIcon(p);
}

} // namespace

TarihKutusu::TarihKutusu(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new TarihDogrulayici(this));
    setPlaceholderText(QStringLiteral("gg.aa.yyyy"));
    auto *takvim = addAction(takvimResmi(), QLineEdit::TrailingPosition);
    takvim->setToolTip(QStringLiteral("Takvimden seç"));
    connect(takvim, &QAction::triggered, this, &TarihKutusu::takvimiAc);
    // A date typed in any of its forms is shown back in the one form once taken.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<QDate> t = oku(text()))
            setText(t->toString(kBicim));
    });
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
}

std::optional<QDate> TarihKutusu::oku(const QString &metin, const QDate &bugun)
{
    static const QRegularExpression noktali(
        QStringLiteral("^(\\d{1,2})(?:[./](\\d{1,2})(?:[./](\\d{2}|\\d{4})?)?)?[./]?$"));
    static const QRegularExpression bitisik(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})?$"));
    const QString t = metin.trimmed();
    // The undotted form is tried first: "131226" gives 13.12.2026 and "1312" gives 13.12 of this
    // year. The dotted form follows, where "13", "13." and "5/6" also match and dots and slashes
    // may be mixed.
    QRegularExpressionMatch m = bitisik.match(t);
    if (!m.hasMatch())
        m = noktali.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int gun = m.captured(1).toInt();
    const int ay = m.captured(2).isEmpty() ? bugun.month() : m.captured(2).toInt();
    int yil = bugun.year();
    // A two-digit year is taken as 20xx: "26" gives 2026 and "99" gives 2099.
    if (m.captured(3).size() == 2)
        yil = 2000 + m.captured(3).toInt();
    else if (m.captured(3).size() == 4)
        yil = m.captured(3).toInt();
    // QDate does not roll an impossible day over, so "31.02.2024" or a day of 0 gives nothing. A
    // four-digit year such as "0999" is refused by the check below.
    const QDate d(yil, ay, gun);
    if (!d.isValid() || yil < 1000)
        return std::nullopt;
    return d;
}

QDate TarihKutusu::tarih() const
{
    return oku(text()).value_or(QDate());
}

void TarihKutusu::setTarih(const QDate &tarih)
{
    setText(tarih.isValid() ? tarih.toString(kBicim) : QString());
    // Clearing the remembered text means a bad text typed later is warned about again, even if it
    // matches one refused before.
    m_uyarilan.clear();
}

bool TarihKutusu::denetle()
{
    if (bos() || oku(text()))
        return true;
    uyar();
    setFocus();
    selectAll();
    return false;
}

void TarihKutusu::uyar()
{
    // Warns only for text that is neither empty nor a date and differs from the last text warned
    // about. This keeps Enter followed by leaving the box from showing the same message twice.
    if (bos() || oku(text()) || text() == m_uyarilan)
        return;
    m_uyarilan = text();
    Messages::warning(this, QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gün, ay ve yıl sırasıyla "
                                           "13.12.2026 biçiminde yazınız.")
                                .arg(text().trimmed()));
}

void TarihKutusu::takvimiAc()
{
    if (!m_takvim) {
        m_takvim = new QCalendarWidget(this);
        m_takvim->setWindowFlags(Qt::Popup);
        m_takvim->setGridVisible(true);
        // A pick goes through setTarih() and then emits editingFinished itself, so listeners treat
        // a calendar pick like finished typing.
        connect(m_takvim, &QCalendarWidget::clicked, this, [this](const QDate &d) {
            setTarih(d);
            m_takvim->hide();
            Q_EMIT tarihSecildi(d);
            Q_EMIT editingFinished();
        });
    }
    // The calendar of an empty box opens on today.
    const QDate d = tarih().isValid() ? tarih() : QDate::currentDate();
    m_takvim->setSelectedDate(d);
    m_takvim->adjustSize();
    // The popup opens just below the box, at its left edge.
    m_takvim->move(mapToGlobal(QPoint(0, height())));
    m_takvim->show();
    m_takvim->setFocus();
}
